// The follower's record of where its archive stopped: which record fits the
// side files, taking up the log there (also in a renamed file or in the copy
// copytruncate left), and keeping the record as lines are archived.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "log_follower.h"

namespace orva {
namespace {

long long SizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

// Whether another run holds the lock of a side file now.
bool LockedByAnother(const std::string& path) {
  const int fd = ::open(SideFileLockPath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

}  // namespace

// Which record of the state fits the side files as they are: the latest one,
// or the one taken at the last sync when the side files lost bytes since (a
// power cut). The side files may hold lines after it; they are compared with
// the log's lines rather than written twice.
std::optional<ArchiveRecord> LogFollower::PrepareResume(ArchiveStart& start) {
  if (!archived_) return std::nullopt;
  const std::string statePath = StatePath();
  // Daily files: those of the record's day, or else today's.
  auto filesOf = [this](const std::string& day) {
    if (archiveDir_.empty()) return namedAfter_;
    const RunSettings& settings = session_.settings();
    return DailyFilesNamedAfter(
        archiveDir_, !day.empty() ? day
                                  : UtcDay(settings.clock ? settings.clock()
                                                          : std::chrono::system_clock::now()));
  };
  const long long raw = SizeOf(RawPathFor(filesOf({})));
  const long long tlm = SizeOf(TlmPathFor(filesOf({})));
  const std::string kept =
      "the side files are kept, and only the lines they do not already hold are added.\n";
  ArchiveState state;
  std::string why;
  const StateRead read = ReadArchiveState(statePath, state, &why);
  if (read == StateRead::Missing) {
    if (raw > 0 || tlm > 0) {
      observer_.Notice("There is no record (" + statePath +
                       ") of where an earlier follower stopped: " + kept);
    }
    return std::nullopt;
  }
  if (read == StateRead::Corrupt) {
    observer_.Notice("The follower's record " + statePath + " cannot be used (" + why +
                     "): " + kept);
    return std::nullopt;
  }
  const RunSettings& settings = session_.settings();
  // Whether the side files (those of the record's day) hold at least what the
  // record says they do. Nullopt when another run writes them now: the record
  // is theirs, and this run goes on without them.
  auto fits = [&](const ArchiveRecord& record) -> std::optional<bool> {
    const std::string files = filesOf(record.day);
    if ((settings.writeRaw && LockedByAnother(RawPathFor(files))) ||
        (settings.writeTlm && LockedByAnother(TlmPathFor(files)))) {
      return std::nullopt;
    }
    const long long rawSize = SizeOf(RawPathFor(files));
    const long long tlmSize = SizeOf(TlmPathFor(files));
    return !(settings.writeRaw && (record.raw < 0 || record.raw > rawSize)) &&
           !(settings.writeTlm && (record.tlm < 0 || record.tlm > tlmSize));
  };
  // Daily files of an earlier day that are gone (compressed, as everyone does,
  // or moved away) are not needed to take up the log: that day's later lines
  // go to new files of its name, if any; the follower starts in today's.
  auto gone = [&](const ArchiveRecord& record) {
    if (archiveDir_.empty() || record.day.empty()) return false;
    const std::string files = filesOf(record.day);
    struct stat info {};
    return ::stat(RawPathFor(files).c_str(), &info) != 0 && errno == ENOENT &&
           ::stat(TlmPathFor(files).c_str(), &info) != 0 && errno == ENOENT;
  };
  for (const std::optional<ArchiveRecord>& record : {state.latest, state.synced}) {
    if (!record) continue;
    const std::optional<bool> fit = fits(*record);
    if (!fit) return std::nullopt;
    if (!*fit && gone(*record)) {
      observer_.Notice("The daily files of " + record->day + " are no longer in " + archiveDir_ +
                       " (compressed or moved): the log is taken up where the record says all "
                       "the same.\n");
      start = {true, 0, 0, {}};
      return record;
    }
    if (!*fit) continue;
    start = {true, static_cast<std::size_t>(std::max(0LL, record->raw)),
             static_cast<std::size_t>(std::max(0LL, record->tlm)), record->day};
    // Until this run's first sync, a power cut would leave the side files as
    // the last sync found them: that record stays the synced one.
    if (state.synced && fits(*state.synced).value_or(false)) takenUpSynced_ = state.synced;
    return record;
  }
  observer_.Notice("The follower's record " + statePath +
                   " does not fit the side files (they are shorter than it says, or one was not "
                   "written then): " +
                   kept);
  return std::nullopt;
}

// The log is taken up where the record says: in the file it names, which a
// rotation since may have renamed, and after its last line archived.
void LogFollower::TakeUp(const ArchiveRecord& record) {
  struct stat current {};
  ::fstat(logFd_.get(), &current);
  std::string name = log_;
  if (current.st_dev != record.device || current.st_ino != record.inode) {
    name = NameOf(record.device, record.inode);
    const int fd = name.empty() ? -1 : OpenRegular(name);
    if (fd < 0) {
      observer_.Notice("The file the archive stopped in is no longer beside " + log_ +
                       "; reading " + log_ + " from its beginning.\n");
      session_.ContinueNumbering(record.frame);
      return;
    }
    // The log was rotated meanwhile: the old file first, then the log.
    successors_.push_back(
        Successor{std::move(logFd_), current.st_dev, current.st_ino, Clock::now()});
    reader_.reset();
    BecomeCurrent(fd);
  }
  struct stat info {};
  const bool longEnough = ::fstat(logFd_.get(), &info) == 0 && info.st_size >= record.offset;
  const bool same = longEnough && TailMatches(logFd_.get(), record);
  if (same && StartAt(record, name)) {
    observer_.Notice("Taking up " + name + " after its line " + std::to_string(record.line) +
                     FrameText(record) + ", where the archive stopped" +
                     (name != log_ ? "; then " + log_ + " from its beginning" : "") + ".\n");
  } else if (name != log_ || !TakeUpCopy(record)) {
    ::lseek(logFd_.get(), 0, SEEK_SET);
    StartReader();
    session_.StartFile(name, 0);
    if (name != log_) {
      observer_.Notice(name + (longEnough ? " was rewritten" : " is shorter") +
                       " since the archive stopped in it; reading it again from its beginning.\n");
    }
  }
  session_.ContinueNumbering(record.frame);
}

bool LogFollower::StartAt(const ArchiveRecord& record, const std::string& name) {
  if (::lseek(logFd_.get(), static_cast<off_t>(record.offset), SEEK_SET) != record.offset) {
    return false;
  }
  reader_->StartAt(record.offset, record.afterCr);
  session_.StartFile(name, record.line);
  return true;
}

// The log is shorter than where the archive stopped, or holds other bytes
// there: `copytruncate` copied it to LOG.1 and emptied it while no follower
// ran. The copy holds the lines that came meanwhile: it is taken up where the
// archive stopped, then the log from its beginning. False (having said which
// lines may be missing) when no copy holds the archive's last bytes.
bool LogFollower::TakeUpCopy(const ArchiveRecord& record) {
  const std::string copy = log_ + ".1";
  if (const int fd = OpenRegular(copy); fd >= 0) {
    struct stat info {};
    UniqueFd copyFd(fd);
    if (::fstat(fd, &info) == 0 && info.st_size >= record.offset && TailMatches(fd, record)) {
      struct stat current {};
      ::fstat(logFd_.get(), &current);
      successors_.push_back(
          Successor{std::move(logFd_), current.st_dev, current.st_ino, Clock::now()});
      reader_.reset();
      BecomeCurrent(copyFd.Release());
      if (StartAt(record, copy)) {
        observer_.Notice(log_ + " was copied to " + copy +
                         " and emptied since the archive stopped: taking up " + copy +
                         " after its line " + std::to_string(record.line) + FrameText(record) +
                         ", then " + log_ + " from its beginning.\n");
        return true;
      }
      BecomeCurrent(successors_.back().fd.Release());
      successors_.pop_back();
      return false;
    }
  }
  struct stat gz {};
  const bool compressed = ::stat((copy + ".gz").c_str(), &gz) == 0;
  observer_.Notice(log_ + " no longer holds the line " + std::to_string(record.line) +
                   " where the archive stopped (rotated or rewritten meanwhile), and " +
                   (compressed ? copy + ".gz is compressed, out of reach"
                               : "no rotated copy " + copy + " holds it") +
                   ": lines received after that line and before " + log_ +
                   "'s first may be missing from the archive; reading " + log_ +
                   " from its beginning.\n");
  return false;
}

std::string LogFollower::FrameText(const ArchiveRecord& record) {
  return record.frame > 0 ? " (frame " + std::to_string(record.frame) + ")" : "";
}

std::string LogFollower::HeldByAnother() const {
  if (!archived_) return {};
  const RunSettings& settings = session_.settings();
  const std::string files =
      archiveDir_.empty()
          ? namedAfter_
          : DailyFilesNamedAfter(
                archiveDir_,
                UtcDay(settings.clock ? settings.clock() : std::chrono::system_clock::now()));
  if (settings.writeRaw && LockedByAnother(RawPathFor(files))) return RawPathFor(files);
  if (settings.writeTlm && LockedByAnother(TlmPathFor(files))) return TlmPathFor(files);
  return {};
}

std::string LogFollower::StatePath() const {
  const RunSettings& settings = session_.settings();
  return ArchiveStatePath(namedAfter_, settings.writeRaw || !archiveDir_.empty(),
                          settings.writeTlm || !archiveDir_.empty());
}

void LogFollower::OpenState() {
  if (!session_.archiveOpen()) return;
  std::string why;
  if (!stateFile_.Open(StatePath(), &why)) {
    observer_.Message("Cannot write the follower's record " + stateFile_.path() + ": " + why +
                      "; a follower started again will not know where this one stopped.\n");
    return;
  }
  archiveState_ = {};
  archiveState_.synced = takenUpSynced_;
  RecordState(true);
}

// Only when the side files hold exactly the lines decoded: a record never
// claims a line the archive does not have.
void LogFollower::RecordState(bool sync) {
  if (!stateFile_.valid() || !reader_ || !session_.archiveSettled()) return;
  const ArchiveStart position = session_.archivePosition();
  const RunSettings& settings = session_.settings();
  ArchiveRecord record{device_,
                       inode_,
                       reader_->offset(),
                       reader_->afterCr(),
                       session_.fileLine(),
                       session_.lastFrame(),
                       settings.writeRaw ? static_cast<long long>(position.raw) : -1,
                       settings.writeTlm ? static_cast<long long>(position.tlm) : -1,
                       position.day};
  NoteTail();
  if (tailEnd_ == record.offset) {
    record.tailLength = tail_.length;
    record.tailSum = tail_.sum;
  }
  archiveState_.latest = record;
  if (sync) archiveState_.synced = record;
  stateFile_.Write(archiveState_, sync);
}

}  // namespace orva
