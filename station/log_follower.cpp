#include "log_follower.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orva {
namespace {

using std::chrono::milliseconds;
using Clock = LogFollower::Clock;

// Without inotify, or as a safety net for changes it does not report, the log
// is looked at this often. Waking once a second costs no measurable time.
constexpr milliseconds kCalmPoll{1000};
// While lines arrive the side files go to the disk at most this often, and
// once more this long after the last line.
constexpr milliseconds kSyncInterval{3000};
// A renamed log is read on until it has not grown for kRotationQuiet after its
// successor appeared; one that still grows after kRotationGrace has a writer
// that kept it open, and is left only after kRotationGrace of quiet.
constexpr milliseconds kRotationQuiet{2000};
constexpr milliseconds kRotationGrace{10000};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A followed log must be a regular file: it is opened without waiting, and a
// pipe or a device in its place is refused.
RunSettings Following(RunSettings settings) {
  settings.regularLogOnly = true;
  return settings;
}

std::string Joined(const std::string& folder, const std::string& name, bool bare) {
  if (bare) return name;
  return folder + (folder.ends_with('/') ? "" : "/") + name;
}

int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kCalmPoll.count()));
}

}  // namespace

// A named pipe put in the log's place must not hold the run where no stop
// signal is heard.
int LogFollower::OpenRegular(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (struct stat info{}; ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<OutputFile> LogFollower::ArchiveFactory::Create(const std::string& path,
                                                                std::string* error) {
  return (afresh_ ? FreshArchiveFiles() : ArchiveFiles()).Create(path, error);
}

LogFollower::LogFollower(std::string log, RunSettings settings, DecoderState& state,
                         RunObserver& observer)
    : log_(std::move(log)),
      observer_(observer),
      archived_(settings.writeRaw || settings.writeTlm),
      archiveDir_(settings.archiveDir),
      namedAfter_(settings.archiveDir.empty()
                      ? SideFilesNamedAfter(log_, false, settings.sideDir)
                      : DailyFilesNamedAfter(settings.archiveDir, "archive")),
      files_(afresh_),
      session_(log_, Following(std::move(settings)), state, observer, files_),
      inotify_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}

LogFollower::~LogFollower() {
  reader_.reset();
}

LogFollower::Status LogFollower::Step(long maxLines) {
  if (unfollowable_ || readFailed_) return Status::Ended;
  if (!reader_) {
    if (!LogExists()) return Status::Waiting;
    if (!FollowableLog() || !Open()) {
      unfollowable_ = true;
      return Status::Ended;
    }
    return Status::Opened;
  }
  // A successor seen before reading: the lines still to come from the renamed
  // file carry its new name.
  if (struct stat current{}; ::fstat(logFd_.get(), &current) == 0) NoteSuccessor(current);
  // A log copied over or truncated and refilled since it was read to its end
  // may be as long as before or longer: the bytes before the position tell.
  if (caughtUp_ && Rewritten()) {
    observer_.Message(CurrentName() +
                      " was truncated or rewritten (the bytes before where reading stood changed); "
                      "reading "
                      "it again from its beginning");
    ReadAgain();
  }
  if (ReadSome(maxLines)) {
    caughtUp_ = false;
    SyncIfDue();
    return Status::More;
  }
  caughtUp_ = true;
  if (readFailed_) return Status::Ended;
  if (CheckLogFile()) return Status::More;
  SyncIfDue();
  return Status::Idle;
}

// A log that is not there yet is waited for, as a station may start the
// decoder before its receiver. Anything else wrong with it is left to the
// session to report.
bool LogFollower::LogExists() {
  // Non-blocking: a pipe is only looked at here (FollowableLog refuses it).
  const int fd = ::open(log_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd >= 0) ::close(fd);
  if (fd >= 0 || errno != ENOENT) return true;
  if (!notedMissing_) {
    observer_.Message(log_ + " does not exist yet; waiting for it to appear");
    notedMissing_ = true;
    Watch();
  } else if (folderWatch_ < 0) {
    Watch();  // the folder may have been created meanwhile
  }
  return false;
}

// A pipe or a device has no end to wait at and cannot be rotated: opening
// or reading it would block the run where no stop signal is heard.
bool LogFollower::FollowableLog() {
  struct stat info {};
  if (::stat(log_.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
    return true;  // the session says what is wrong, if anything
  }
  observer_.Message("--follow needs a log file, and " + log_ +
                    " is a pipe or a device; decode it without --follow");
  return false;
}

bool LogFollower::Open() {
  // Two followers of logs with the same file name, say, would mix their lines
  // in one archive: the second one does not start.
  if (const std::string held = HeldByAnother(); !held.empty()) {
    observer_.Message(held + " is being written by another run (it holds " +
                      SideFileLockPath(held) + "): a follower never shares its side files, so " +
                      log_ + " is not followed; give each log its own --side-dir");
    return false;
  }
  ArchiveStart start;
  const std::optional<ArchiveRecord> record =
      afresh_ || fromBeginning_ ? std::nullopt : PrepareResume(start);
  session_.ContinueArchive(start);
  if (!session_.Open()) return false;
  BecomeCurrent(session_.ReleaseLogDescriptor());
  session_.StartFile(log_, 0);
  if (record) TakeUp(*record);
  // The TLM header is on the disk from the start.
  session_.WriteSideFilesThrough();
  Watch();
  OpenState();
  lastSync_ = Clock::now() - kSyncInterval;
  return true;
}

std::string LogFollower::CurrentName() const {
  if (struct stat atPath{};
      ::stat(log_.c_str(), &atPath) == 0 && atPath.st_dev == device_ && atPath.st_ino == inode_) {
    return log_;
  }
  const std::string found = NameOf(device_, inode_);
  return found.empty() ? log_ : found;
}

void LogFollower::ReadAgain() {
  ::lseek(logFd_.get(), 0, SEEK_SET);
  StartReader();
  session_.StartFile(CurrentName(), 0);
}

bool LogFollower::Rewritten() const {
  if (tailEnd_ <= 0 || tail_.length == 0) return false;
  const LogTail now = ReadLogTail(logFd_.get(), tailEnd_);
  return now.length != tail_.length || now.sum != tail_.sum;
}

void LogFollower::NoteTail() {
  if (!reader_ || reader_->offset() == tailEnd_) return;
  tailEnd_ = reader_->offset();
  tail_ = ReadLogTail(logFd_.get(), tailEnd_);
}

void LogFollower::BecomeCurrent(int fd) {
  logFd_.Reset(fd);
  struct stat info {};
  ::fstat(logFd_.get(), &info);
  device_ = info.st_dev;
  inode_ = info.st_ino;
  growthKnown_ = false;
  writerStayed_ = false;
  StartReader();
}

std::string LogFollower::NameOf(dev_t device, ino_t inode) const {
  const std::string folder = FolderOf(log_);
  const bool bare = log_.find('/') == std::string::npos;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_dev == device && info.st_ino == inode) {
      found = Joined(folder, name, bare);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

void LogFollower::Watch() {
  if (!inotify_.valid()) return;
  if (fileWatch_ >= 0) inotify_rm_watch(inotify_.get(), fileWatch_);
  fileWatch_ = inotify_add_watch(inotify_.get(), log_.c_str(),
                                 IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
  // A successor of a rotated log, or a log that did not exist yet.
  if (folderWatch_ < 0) {
    folderWatch_ =
        inotify_add_watch(inotify_.get(), FolderOf(log_).c_str(), IN_CREATE | IN_MOVED_TO);
  }
}

void LogFollower::DrainNotes() {
  if (!inotify_.valid()) return;
  alignas(inotify_event) char events[4096];
  while (::read(inotify_.get(), events, sizeof events) > 0) {
  }
}

void LogFollower::StartReader() {
  reader_ = std::make_unique<LineReader>(logFd_.get());
  reader_->HoldPartialLastLine(true);
  tailEnd_ = -1;
  tail_ = {};
  caughtUp_ = false;
}

void LogFollower::Decode(std::string_view line, bool continues) {
  session_.Line(line, continues);
  ++linesSinceSync_;
}

bool LogFollower::ReadSome(long maxLines) {
  if (!reader_ || readFailed_) return false;
  reader_->Resume();
  std::string_view line;
  bool more = true;
  for (long n = 0; n < maxLines; ++n) {
    if (!reader_->Next(line)) {
      more = false;
      break;
    }
    Decode(line, reader_->lineContinues());
  }
  if (!more && reader_->error() != 0) {
    session_.ReadFailed(reader_->error());
    readFailed_ = true;
  }
  session_.WriteSideFilesThrough();
  NoteTail();
  RecordState(false);
  return more;
}

void LogFollower::TakeHeldLine() {
  std::string_view line;
  if (reader_ && !readFailed_ && reader_->TakeHeldLine(line)) Decode(line);
  session_.WriteSideFilesThrough();
  RecordState(false);
}

RunResult LogFollower::Finish() {
  session_.SyncSideFiles();
  RecordState(true);
  return session_.Finish();
}

int LogFollower::waitMs() const {
  int ms = static_cast<int>(kCalmPoll.count());
  if (switchAt_) ms = std::min(ms, MillisecondsUntil(*switchAt_));
  if (linesSinceSync_ > 0) ms = std::min(ms, MillisecondsUntil(lastSync_ + kSyncInterval));
  return ms;
}

void LogFollower::SyncIfDue() {
  if (linesSinceSync_ == 0) return;
  const Clock::time_point now = Clock::now();
  if (now - lastSync_ < kSyncInterval) return;
  session_.SyncSideFiles();
  // After the side files: the synced record never runs ahead of them.
  RecordState(true);
  lastSync_ = now;
  linesSinceSync_ = 0;
}

bool LogFollower::CheckLogFile() {
  switchAt_.reset();
  struct stat now {};
  if (::fstat(logFd_.get(), &now) != 0) return false;
  const off_t position = ::lseek(logFd_.get(), 0, SEEK_CUR);
  if (now.st_size < position) {
    observer_.Message(CurrentName() + " was truncated; reading it again from its beginning");
    ReadAgain();
    return true;
  }
  NoteSuccessor(now);
  if (successors_.empty()) return false;

  // The log was renamed away and a new one stands in its place. Its writer
  // may still be appending to the old file: read that on until it is quiet.
  const Clock::time_point time = Clock::now();
  if (!growthKnown_ || now.st_size != sizeWhenReplaced_) {
    if (growthKnown_ && !writerStayed_ && time > successors_.front().seenAt + kRotationGrace) {
      writerStayed_ = true;
      observer_.Message("Lines keep arriving in " + CurrentName() +
                        ", which was rotated away: " + "its writer never reopened " + log_ +
                        "; the old file is read on as long as it grows");
    }
    growthKnown_ = true;
    lastGrowth_ = time;
    sizeWhenReplaced_ = now.st_size;
  }
  // Always while it grows: a writer that keeps its old file open (a receiver
  // started as `receiver >> rx.log`) goes on writing there after a `create`
  // rotation. Such a writer may pause longer: then the quiet it takes is the
  // longer one.
  const Clock::time_point switchAt =
      lastGrowth_ + (writerStayed_ ? kRotationGrace : kRotationQuiet);
  if (time < switchAt) {
    switchAt_ = switchAt;
    return false;
  }
  if (position < now.st_size) return true;  // it grew after all: read that first
  // The old file is complete now: a last line without its line end is one.
  TakeHeldLine();
  Successor next = std::move(successors_.front());
  successors_.pop_front();
  reader_.reset();
  BecomeCurrent(
      next.fd.Release());  // closing the old file frees its disk space when it was deleted
  // The next file of the chain may have been renamed too by now.
  std::string name = log_;
  if (struct stat atPath{};
      ::stat(log_.c_str(), &atPath) != 0 || atPath.st_dev != device_ || atPath.st_ino != inode_) {
    if (std::string found = NameOf(device_, inode_); !found.empty()) name = found;
  }
  observer_.Message(log_ + " was replaced; the old file was read to its end, reading " +
                    (name == log_ ? std::string("the new file") : name) + " from its beginning");
  session_.StartFile(name, 0);
  RecordState(false);
  Watch();
  return true;
}

// A file in the log's place that is neither the one read now nor one already
// waiting is the next of the chain: it is opened at once, so that a further
// rotation does not put it out of reach before its turn.
void LogFollower::NoteSuccessor(const struct stat& current) {
  struct stat atPath {};
  if (::stat(log_.c_str(), &atPath) != 0 || !S_ISREG(atPath.st_mode)) return;
  if (atPath.st_dev == current.st_dev && atPath.st_ino == current.st_ino) return;
  for (const Successor& waiting : successors_) {
    if (waiting.device == atPath.st_dev && waiting.inode == atPath.st_ino) return;
  }
  const int fd = OpenRegular(log_);
  if (fd < 0) return;
  struct stat opened {};
  ::fstat(fd, &opened);
  const bool first = successors_.empty();
  successors_.push_back(Successor{UniqueFd(fd), opened.st_dev, opened.st_ino, Clock::now()});
  // The lines still to come from the renamed file are shown under its new name.
  if (first) {
    if (std::string name = NameOf(current.st_dev, current.st_ino); !name.empty()) {
      session_.StartFile(name, session_.fileLine());
    }
  }
}

}  // namespace orva
