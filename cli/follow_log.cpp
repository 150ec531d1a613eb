#include "follow_log.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "exit_status.h"
#include "live_output.h"
#include "messages.h"
#include "row_writer.h"
#include "station/log_follower.h"
#include "stop_signals.h"

namespace orva {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// While catching up on a long log: rows are written out and the stop signals
// looked at after this many lines.
constexpr long kStepLines = 2048;
// After a stop signal: what the log still holds is decoded for at most
// kStopDrain, the last rows are written for at most kStopOutput.
constexpr milliseconds kStopDrain{300};
constexpr milliseconds kStopOutput{300};
constexpr std::size_t kRowBatch = 256 * 1024;

class RowObserver final : public StderrObserver {
 public:
  RowObserver(std::FILE* err, RowWriter& rows) : StderrObserver(err), rows_(rows) {}
  // Only made here: they are written once the line is in the side files.
  void ReportLine(long long number, std::string_view line) override { rows_.SetLine(number, line); }
  void ReportStored(int frame, const TelemetryRecord& record) override { rows_.Row(frame, record); }
  // A rotated log's files are read in turn: the log column names each.
  void ReadingFile(std::string_view path) override { rows_.SetLog(path); }

 private:
  RowWriter& rows_;
};

// The command line's face on a LogFollower: rows on stdout, messages on
// stderr, the stop signals.
class FollowRun {
 public:
  FollowRun(const DecodeOptions& options, std::FILE* out, std::FILE* err)
      : err_(err),
        output_(out, stop_),
        state_(std::make_unique<DecoderState>()),
        rows_(out, options.format, options.columns),
        observer_(err, rows_),
        follower_(options.log, Settings(options), *state_, observer_) {
    rows_.HoldRows();
    rows_.SetLog(options.log);
    rows_.SetZone(options.zone);
    if (options.fromStart) follower_.StartAfresh();
  }

  int Run();

 private:
  static RunSettings Settings(const DecodeOptions& options) {
    RunSettings settings = options.settings;
    settings.numberPastLimit = true;
    return settings;
  }

  // Rows of lines that the follower has put in the side files go out.
  void Emit(std::optional<Clock::time_point> deadline = {});
  void Wait(int timeoutMs);
  void Drain(bool toTheEnd);
  void TakeSignals();
  void OutputFailed(int error);
  int ReportOutputFailure();

  std::FILE* err_;
  StopSignals stop_;
  LiveOutput output_;
  std::unique_ptr<DecoderState> state_;
  RowWriter rows_;
  RowObserver observer_;
  LogFollower follower_;
  int outputError_ = 0;
  bool outputGivenUp_ = false;
  Clock::time_point stopAt_{};
};

int FollowRun::Run() {
  for (;;) {
    const LogFollower::Status status = follower_.Step(kStepLines);
    if (status == LogFollower::Status::Opened) break;
    if (status == LogFollower::Status::Ended) return kExitUsage;
    Wait(follower_.waitMs());
    if (stop_.stopped() || outputError_ != 0) return outputError_ != 0 ? ReportOutputFailure() : 0;
  }
  rows_.Header();
  Emit();

  while (!stop_.stopped() && outputError_ == 0) {
    const LogFollower::Status status = follower_.Step(kStepLines);
    Emit();
    if (status == LogFollower::Status::Ended) break;
    if (status == LogFollower::Status::More) {
      TakeSignals();
      continue;
    }
    if (stop_.stopped() || outputError_ != 0) break;
    Wait(follower_.waitMs());
  }

  if (!follower_.readFailed()) {
    Drain(outputError_ != 0 || (stop_.stopped() && stop_.signal() == SIGHUP));
  }
  const RunResult result = follower_.Finish();
  if (outputError_ != 0) return ReportOutputFailure();
  if (result.readFailed) return kExitUsage;
  return result.sideFileFailed ? kExitSideFile : 0;
}

void FollowRun::Emit(std::optional<Clock::time_point> deadline) {
  if (outputError_ != 0 || outputGivenUp_) {
    rows_.buffer().clear();  // nobody will read them
    return;
  }
  if (rows_.buffer().empty()) return;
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

void FollowRun::Wait(int timeoutMs) {
  const int stdoutFd = output_.watchFd();
  pollfd fds[3] = {{stop_.fd(), POLLIN, 0}, {follower_.fd(), POLLIN, 0}, {stdoutFd, 0, 0}};
  const int ready = ::poll(fds, 3, timeoutMs);
  if (ready <= 0) return;
  if (fds[0].revents & POLLIN) {
    TakeSignals();
    if (stop_.stopped()) return;
  }
  if (fds[1].revents & POLLIN) follower_.DrainNotes();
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
  auto outputDeadline = [&] {
    return toTheEnd ? Clock::now() + kStopOutput : stopAt_ + kStopDrain + kStopOutput;
  };
  bool cut = false;
  while (follower_.ReadSome(kStepLines)) {
    if (!toTheEnd && Clock::now() > stopAt_ + kStopDrain) {
      cut = true;
      break;
    }
    if (rows_.buffer().size() >= kRowBatch) Emit(outputDeadline());
  }
  if (!cut) follower_.TakeHeldLine();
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
