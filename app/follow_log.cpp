/*
 * Decodes a log continuously, writing each stored report as a row flushed at once. Each pass reads
 * every available line, checks whether the log was truncated or replaced at its path, then waits
 * in poll on a signalfd for SIGINT and SIGTERM and on inotify, waking at least once a second. It
 * ends on a stop signal, a failed write or a read error, then finishes the session and maps its
 * result to an exit status.
 */
#include "follow_log.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "decoder/line_reader.h"

namespace orva {
namespace {

// Without inotify, or as a safety net for changes it does not report (a log
// replaced by rotation), the log is looked at this often.
constexpr int kCalmPollMs = 1000;

// Setting outputFailed is what ends the follow loop after the current line.
class RowObserver final : public StderrObserver {
 public:
  RowObserver(std::FILE* err, RowWriter& rows) : StderrObserver(err), rows_(rows) {}
  void ReportLine(long long number, std::string_view line) override { rows_.SetLine(number, line); }
  void ReportStored(int frame, const TelemetryRecord& record) override {
    rows_.Row(frame, record);
    if (!rows_.Flush()) outputFailed = true;
  }
  bool outputFailed = false;

 private:
  RowWriter& rows_;
};

// Owns one descriptor, closed on reset or destruction; copying is deleted so no descriptor is
// closed twice.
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

// SIGINT and SIGTERM arrive as readable data instead of interrupting the
// program, so the run always ends through its normal path.
class StopSignals {
 public:
  // Blocking the signals first keeps them queued for the signalfd; the destructor restores the
  // previous mask.
  StopSignals() {
    sigemptyset(&mask_);
    sigaddset(&mask_, SIGINT);
    sigaddset(&mask_, SIGTERM);
    sigprocmask(SIG_BLOCK, &mask_, &previous_);
    fd_.reset(signalfd(-1, &mask_, SFD_CLOEXEC | SFD_NONBLOCK));
  }
  ~StopSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  int fd() const { return fd_.get(); }

 private:
  sigset_t mask_{};
  sigset_t previous_{};
  Fd fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int FollowLog(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  StopSignals stop;
  auto state = std::make_unique<DecoderState>();
  RowWriter rows(out, options.format, options.columns);
  rows.SetLog(options.log);
  RowObserver observer(err, rows);
  RunSettings settings = options.settings;
  settings.numberPastLimit = true;
  DecodeSession session(options.log, settings, *state, observer);
  if (!session.Open()) return 2;
  rows.Header();
  if (!rows.Flush()) observer.outputFailed = true;

  // A duplicate, so replacing the log later closes only this descriptor and not the session's.
  Fd log(::dup(session.logDescriptor()));
  Fd inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  int watch = -1;
  // A watch follows the file, not the name, so it is renewed on the path after each replacement;
  // without inotify only the timeout wakes the loop.
  auto watchLog = [&] {
    if (inotify.get() < 0) return;
    if (watch >= 0) inotify_rm_watch(inotify.get(), watch);
    watch = inotify_add_watch(inotify.get(), options.log.c_str(),
                              IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
  };
  watchLog();

  auto reader = std::make_unique<LineReader>(log.get());
  reader->HoldPartialLastLine(true);
  bool stopped = false;
  while (!stopped && !observer.outputFailed) {
    reader->Resume();
    std::string_view line;
    while (reader->Next(line)) {
      session.Line(line);
      if (observer.outputFailed) break;
    }
    if (reader->error() != 0) {
      session.ReadFailed(reader->error());
      break;
    }

    struct stat now {};
    struct stat atPath {};
    // A size below the read position means truncation: read to 5000 bytes with the file now 200
    // long, reading restarts at 0 with a new reader and without waiting.
    const off_t position = ::lseek(log.get(), 0, SEEK_CUR);
    if (::fstat(log.get(), &now) == 0 && now.st_size < position) {
      observer.Message("orva-decode: " + options.log +
                       " was truncated; reading it again from its beginning");
      ::lseek(log.get(), 0, SEEK_SET);
      reader = std::make_unique<LineReader>(log.get());
      reader->HoldPartialLastLine(true);
      continue;
    }
    // If the new file cannot be opened yet, the old one stays and the check runs again after the
    // next wait.
    if (::stat(options.log.c_str(), &atPath) == 0 && !SameFile(now, atPath)) {
      const int fresh = ::open(options.log.c_str(), O_RDONLY | O_CLOEXEC);
      if (fresh >= 0) {
        // Whatever the old file still had was read above; the new one is read
        // from its beginning.
        observer.Message("orva-decode: " + options.log +
                         " was replaced; reading the new file from its beginning");
        log.reset(fresh);
        reader = std::make_unique<LineReader>(log.get());
        reader->HoldPartialLastLine(true);
        watchLog();
        continue;
      }
    }

    pollfd fds[2] = {{stop.fd(), POLLIN, 0}, {inotify.get(), POLLIN, 0}};
    const int ready = ::poll(fds, inotify.get() >= 0 ? 2 : 1, kCalmPollMs);
    // Any poll error other than EINTR ends the follow.
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      // Taken off the queue here, or it would strike when the mask is restored.
      signalfd_siginfo info{};
      stopped = ::read(stop.fd(), &info, sizeof info) > 0;
    }
    if (inotify.get() >= 0 && (fds[1].revents & POLLIN)) {
      // The events are only drained until none is left; their content is not used, since the loop
      // rereads the log anyway.
      alignas(inotify_event) char events[4096];
      while (::read(inotify.get(), events, sizeof events) > 0) {
      }
    }
  }

  // Run even after a stop so the session completes; the follow exits 0 whether or not rows were
  // printed, 2 on failed output or reading, 3 for an incomplete side file.
  const RunResult result = session.Finish();
  if (observer.outputFailed) {
    std::fprintf(err, "orva-decode: cannot write the output: %s\n", std::strerror(errno));
    return 2;
  }
  if (result.readFailed) return 2;
  return result.sideFileFailed ? 3 : 0;
}

}  // namespace orva
