#include "log_follower.h"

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
// successor appeared, and never longer than kRotationGrace.
constexpr milliseconds kRotationQuiet{2000};
constexpr milliseconds kRotationGrace{10000};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kCalmPoll.count()));
}

}  // namespace

LogFollower::LogFollower(std::string log, RunSettings settings, DecoderState& state,
                         RunObserver& observer)
    : log_(std::move(log)),
      observer_(observer),
      session_(log_, Following(std::move(settings)), state, observer, ArchiveFiles()),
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
  if (ReadSome(maxLines)) {
    SyncIfDue();
    return Status::More;
  }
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
  if (!session_.Open()) return false;
  logFd_.Reset(session_.ReleaseLogDescriptor());
  // The TLM header is on the disk from the start.
  session_.WriteSideFilesThrough();
  Watch();
  StartReader();
  lastSync_ = Clock::now() - kSyncInterval;
  return true;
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
  return more;
}

void LogFollower::TakeHeldLine() {
  std::string_view line;
  if (reader_ && !readFailed_ && reader_->TakeHeldLine(line)) Decode(line);
  session_.WriteSideFilesThrough();
}

RunResult LogFollower::Finish() {
  session_.SyncSideFiles();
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
  lastSync_ = now;
  linesSinceSync_ = 0;
}

bool LogFollower::CheckLogFile() {
  switchAt_.reset();
  struct stat now {};
  struct stat atPath {};
  if (::fstat(logFd_.get(), &now) != 0) return false;
  const off_t position = ::lseek(logFd_.get(), 0, SEEK_CUR);
  if (now.st_size < position) {
    observer_.Message(log_ + " was truncated; reading it again from its beginning");
    ::lseek(logFd_.get(), 0, SEEK_SET);
    replacedAt_.reset();
    StartReader();
    return true;
  }
  if (::stat(log_.c_str(), &atPath) != 0 || SameFile(now, atPath)) {
    replacedAt_.reset();
    return false;
  }

  // The log was renamed away and a new one stands in its place. Its writer
  // may still be appending to the old file: read that on until it is quiet.
  const Clock::time_point time = Clock::now();
  if (!replacedAt_ || now.st_size != sizeWhenReplaced_) {
    if (!replacedAt_) replacedAt_ = time;
    lastGrowth_ = time;
    sizeWhenReplaced_ = now.st_size;
  }
  const Clock::time_point switchAt =
      std::min(lastGrowth_ + kRotationQuiet, *replacedAt_ + kRotationGrace);
  if (time < switchAt) {
    switchAt_ = switchAt;
    return false;
  }
  if (position < now.st_size) return true;  // it grew after all: read that first
  // Non-blocking: a named pipe put in the log's place must not hold the run
  // where no stop signal is heard; only a regular file is taken on.
  const int fresh = ::open(log_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fresh < 0) return false;
  if (struct stat info{}; ::fstat(fresh, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fresh);
    return false;
  }
  // The old file is complete now: a last line without its line end is one.
  TakeHeldLine();
  observer_.Message(log_ +
                    " was replaced; the old file was read to its end, reading the new file from "
                    "its beginning");
  reader_.reset();
  logFd_.Reset(fresh);  // closing the old file frees its disk space when it was deleted
  replacedAt_.reset();
  Watch();
  StartReader();
  return true;
}

}  // namespace orva
