#include "follow_log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "decoder/line_reader.h"
#include "exit_status.h"
#include "live_output.h"
#include "messages.h"
#include "row_writer.h"
#include "stop_signals.h"

namespace orva {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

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
// While catching up on a long log: rows are written out and the stop signals
// looked at after this many lines or this many bytes of rows.
constexpr long kCheckLines = 16384;
constexpr std::size_t kRowBatch = 256 * 1024;
// After a stop signal: what the log still holds is decoded for at most
// kStopDrain, the last rows are written for at most kStopOutput.
constexpr milliseconds kStopDrain{300};
constexpr milliseconds kStopOutput{300};

class RowObserver final : public StderrObserver {
 public:
  RowObserver(std::FILE* err, RowWriter& rows) : StderrObserver(err), rows_(rows) {}
  // Only made here: they are written once the line is in the side files.
  void ReportLine(long long number, std::string_view line) override { rows_.SetLine(number, line); }
  void ReportStored(int frame, const TelemetryRecord& record) override { rows_.Row(frame, record); }

 private:
  RowWriter& rows_;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kCalmPoll.count()));
}

class FollowRun {
 public:
  FollowRun(const DecodeOptions& options, std::FILE* out, std::FILE* err)
      : options_(options),
        err_(err),
        output_(out, stop_),
        state_(std::make_unique<DecoderState>()),
        rows_(out, options.format, options.columns),
        observer_(err, rows_),
        session_(options.log, Settings(options), *state_, observer_),
        inotify_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    rows_.HoldRows();
    rows_.SetLog(options.log);
  }

  int Run();

 private:
  static RunSettings Settings(const DecodeOptions& options) {
    RunSettings settings = options.settings;
    settings.numberPastLimit = true;
    return settings;
  }

  bool WaitForLog();
  bool FollowableLog();
  void Watch();
  void StartReader();
  // Decodes what the log holds now; false when the run must end.
  bool ReadAvailable();
  void Decode(std::string_view line);
  // Side files first, then the rows: a row on the screen means its line is
  // safe in the side files.
  void Emit(std::optional<Clock::time_point> deadline = {});
  void SyncIfDue();
  // After reading to the end: a truncated or replaced log. True when reading
  // should start again at once.
  bool CheckLogFile(int& waitMs);
  void Wait(int timeoutMs);
  void Drain(bool toTheEnd);
  void TakeSignals();
  void OutputFailed(int error);
  int ReportOutputFailure();

  const DecodeOptions& options_;
  std::FILE* err_;
  StopSignals stop_;
  LiveOutput output_;
  std::unique_ptr<DecoderState> state_;
  RowWriter rows_;
  RowObserver observer_;
  DecodeSession session_;
  Fd log_;
  Fd inotify_;
  int fileWatch_ = -1;
  int folderWatch_ = -1;
  std::unique_ptr<LineReader> reader_;
  bool readFailed_ = false;
  int outputError_ = 0;
  bool outputGivenUp_ = false;
  Clock::time_point stopAt_{};
  Clock::time_point lastSync_{};
  long long linesSinceSync_ = 0;
  std::optional<Clock::time_point> replacedAt_;  // when the log's successor was first seen
  Clock::time_point lastGrowth_{};
  off_t sizeWhenReplaced_ = 0;
};

int FollowRun::Run() {
  if (!WaitForLog()) return outputError_ != 0 ? ReportOutputFailure() : 0;
  if (!FollowableLog()) return kExitUsage;
  if (!session_.Open()) return kExitUsage;
  log_.reset(session_.ReleaseLogDescriptor());
  // The TLM header is on the disk from the start.
  session_.WriteSideFilesThrough();
  rows_.Header();
  Emit();
  Watch();
  StartReader();
  lastSync_ = Clock::now() - kSyncInterval;

  while (!stop_.stopped() && outputError_ == 0) {
    if (!ReadAvailable()) break;
    // About to wait: everything read so far goes to the side files, then out.
    session_.WriteSideFilesThrough();
    Emit();
    if (stop_.stopped() || outputError_ != 0) break;
    int waitMs = static_cast<int>(kCalmPoll.count());
    if (CheckLogFile(waitMs)) continue;
    SyncIfDue();
    if (linesSinceSync_ > 0)
      waitMs = std::min(waitMs, MillisecondsUntil(lastSync_ + kSyncInterval));
    Wait(waitMs);
  }

  if (!readFailed_) {
    Drain(outputError_ != 0 || (stop_.stopped() && stop_.signal() == SIGHUP));
  }
  session_.SyncSideFiles();
  const RunResult result = session_.Finish();
  if (outputError_ != 0) return ReportOutputFailure();
  if (result.readFailed) return kExitUsage;
  return result.sideFileFailed ? kExitSideFile : 0;
}

// A pipe or a device has no end to wait at and cannot be rotated: opening
// or reading it would block the run where no stop signal is heard.
bool FollowRun::FollowableLog() {
  struct stat info {};
  if (::stat(options_.log.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
    return true;  // the session says what is wrong, if anything
  }
  observer_.Message("--follow needs a log file, and " + options_.log +
                    " is a pipe or a device; decode it without --follow");
  return false;
}

// A log that is not there yet is waited for, as a station may start the
// decoder before its receiver. Anything else wrong with it is left to the
// session to report.
bool FollowRun::WaitForLog() {
  bool noted = false;
  for (;;) {
    // Non-blocking: a pipe is only looked at here (FollowableLog refuses it).
    const int fd = ::open(options_.log.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) ::close(fd);
    if (fd >= 0 || errno != ENOENT) return true;
    if (!noted) {
      observer_.Message(options_.log + " does not exist yet; waiting for it to appear");
      noted = true;
      Watch();
    }
    Wait(static_cast<int>(kCalmPoll.count()));
    if (stop_.stopped() || outputError_ != 0) return false;
    // The folder may have been created meanwhile.
    if (folderWatch_ < 0) Watch();
  }
}

void FollowRun::Watch() {
  if (inotify_.get() < 0) return;
  if (fileWatch_ >= 0) inotify_rm_watch(inotify_.get(), fileWatch_);
  fileWatch_ = inotify_add_watch(inotify_.get(), options_.log.c_str(),
                                 IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
  // A successor of a rotated log, or a log that did not exist yet.
  if (folderWatch_ < 0) {
    folderWatch_ =
        inotify_add_watch(inotify_.get(), FolderOf(options_.log).c_str(), IN_CREATE | IN_MOVED_TO);
  }
}

void FollowRun::StartReader() {
  reader_ = std::make_unique<LineReader>(log_.get());
  reader_->HoldPartialLastLine(true);
}

void FollowRun::Decode(std::string_view line) {
  session_.Line(line);
  ++linesSinceSync_;
}

bool FollowRun::ReadAvailable() {
  reader_->Resume();
  std::string_view line;
  long count = 0;
  while (reader_->Next(line)) {
    Decode(line);
    if (++count % kCheckLines == 0 || rows_.buffer().size() >= kRowBatch) {
      Emit();
      TakeSignals();
      if (stop_.stopped() || outputError_ != 0) return false;
      SyncIfDue();
    }
  }
  if (reader_->error() != 0) {
    session_.ReadFailed(reader_->error());
    readFailed_ = true;
    return false;
  }
  return true;
}

void FollowRun::Emit(std::optional<Clock::time_point> deadline) {
  if (outputError_ != 0 || outputGivenUp_) {
    rows_.buffer().clear();  // nobody will read them
    return;
  }
  if (rows_.buffer().empty()) return;
  session_.WriteSideFilesThrough();
  switch (output_.Write(rows_.buffer(), deadline)) {
    case LiveOutput::Result::Failed:
      OutputFailed(output_.error());
      break;
    case LiveOutput::Result::Stopped:
      // The reader was not reading when the signal came: it gets no more.
      TakeSignals();
      outputGivenUp_ = true;
      rows_.buffer().clear();
      break;
    case LiveOutput::Result::TimedOut:
      // Stopping, and the reader takes nothing: the rest of the rows is dropped.
      outputGivenUp_ = true;
      rows_.buffer().clear();
      break;
    case LiveOutput::Result::Written:
      break;
  }
}

void FollowRun::SyncIfDue() {
  if (linesSinceSync_ == 0) return;
  const Clock::time_point now = Clock::now();
  if (now - lastSync_ < kSyncInterval) return;
  session_.SyncSideFiles();
  lastSync_ = now;
  linesSinceSync_ = 0;
}

bool FollowRun::CheckLogFile(int& waitMs) {
  struct stat now {};
  struct stat atPath {};
  if (::fstat(log_.get(), &now) != 0) return false;
  const off_t position = ::lseek(log_.get(), 0, SEEK_CUR);
  if (now.st_size < position) {
    observer_.Message(options_.log + " was truncated; reading it again from its beginning");
    ::lseek(log_.get(), 0, SEEK_SET);
    replacedAt_.reset();
    StartReader();
    return true;
  }
  if (::stat(options_.log.c_str(), &atPath) != 0 || SameFile(now, atPath)) {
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
    waitMs = std::min(waitMs, MillisecondsUntil(switchAt));
    return false;
  }
  if (position < now.st_size) return true;  // it grew after all: read that first
  const int fresh = ::open(options_.log.c_str(), O_RDONLY | O_CLOEXEC);
  if (fresh < 0) return false;
  // The old file is complete now: a last line without its line end is one.
  std::string_view line;
  if (reader_->TakeHeldLine(line)) Decode(line);
  observer_.Message(options_.log +
                    " was replaced; the old file was read to its end, reading the new file from "
                    "its beginning");
  reader_.reset();
  log_.reset(fresh);  // frees the old file's disk space when it was deleted
  replacedAt_.reset();
  Watch();
  StartReader();
  return true;
}

void FollowRun::Wait(int timeoutMs) {
  const int stdoutFd = output_.watchFd();
  pollfd fds[3] = {{stop_.fd(), POLLIN, 0}, {inotify_.get(), POLLIN, 0}, {stdoutFd, 0, 0}};
  const int ready = ::poll(fds, 3, timeoutMs);
  if (ready <= 0) return;
  if (fds[0].revents & POLLIN) {
    TakeSignals();
    if (stop_.stopped()) return;
  }
  if (fds[1].revents & POLLIN) {
    alignas(inotify_event) char events[4096];
    while (::read(inotify_.get(), events, sizeof events) > 0) {
    }
  }
  // The reader of a pipe went away while the run was idle (a terminal that
  // hangs up also sends SIGHUP, which counts first).
  if (fds[2].revents & (POLLERR | POLLHUP)) {
    TakeSignals();
    OutputFailed(EPIPE);
  }
}

void FollowRun::TakeSignals() {
  if (!stop_.Check() || stopAt_ != Clock::time_point{}) return;
  stopAt_ = Clock::now();
  if (stop_.signal() == SIGHUP) observer_.Message("hang-up; stopping");
}

// The run's end. What the log holds by now is decoded, and a last line without
// its line end counts as a line, as in a one-shot run, so the side files are
// those of a one-shot run of the log. After SIGINT or SIGTERM only for a short
// while (the user asked to stop); after an accident, to the end.
void FollowRun::Drain(bool toTheEnd) {
  if (!reader_) return;
  reader_->Resume();
  auto outputDeadline = [&] {
    return toTheEnd ? Clock::now() + kStopOutput : stopAt_ + kStopDrain + kStopOutput;
  };
  std::string_view line;
  long count = 0;
  bool cut = false;
  while (reader_->Next(line)) {
    Decode(line);
    if (++count % kCheckLines != 0) continue;
    if (!toTheEnd && Clock::now() > stopAt_ + kStopDrain) {
      cut = true;
      break;
    }
    if (rows_.buffer().size() >= kRowBatch) Emit(outputDeadline());
  }
  if (reader_->error() != 0) {
    session_.ReadFailed(reader_->error());
    readFailed_ = true;
  } else if (!cut && reader_->TakeHeldLine(line)) {
    Decode(line);
  }
  session_.WriteSideFilesThrough();
  Emit(outputDeadline());
}

int FollowRun::ReportOutputFailure() {
  PrintMessage(err_, std::string("cannot write the output: ") + std::strerror(outputError_));
  return kExitOutputFailed;
}

void FollowRun::OutputFailed(int error) {
  if (stop_.stopped()) {
    // Stopping anyway, perhaps because the terminal hung up: the rows that
    // cannot go out any more change nothing about how the run ends.
    outputGivenUp_ = true;
    rows_.buffer().clear();
  } else if (outputError_ == 0) {
    outputError_ = error != 0 ? error : EIO;
  }
}

}  // namespace

int FollowLog(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  FollowRun run(options, out, err);
  return run.Run();
}

}  // namespace orva
