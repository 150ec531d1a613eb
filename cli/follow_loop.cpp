#include "follow_loop.h"

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "exit_status.h"
#include "messages.h"
#include "station/log_follower.h"

namespace orva {
namespace {

using std::chrono::milliseconds;

// While catching up on a long log: rows are written out and the stop signals
// looked at after this many lines.
constexpr long kStepLines = 2048;
// After a stop signal: what the log still holds is decoded for at most
// kStopDrain, the last rows are written for at most kStopOutput.
constexpr milliseconds kStopDrain{300};
constexpr milliseconds kStopOutput{300};
constexpr std::size_t kRowBatch = 256 * 1024;

}  // namespace

FollowLoop::FollowLoop(std::FILE* out, std::FILE* err) : err_(err), output_(out, stop_) {}

int FollowLoop::Run(LogFollower& follower, std::string& rows, Client& client) {
  follower_ = &follower;
  rows_ = &rows;
  client_ = &client;
  for (;;) {
    const LogFollower::Status status = follower.Step(kStepLines);
    if (status == LogFollower::Status::Opened) break;
    if (status == LogFollower::Status::Ended) return kExitUsage;
    Wait(follower.waitMs());
    if (stop_.stopped() || outputError_ != 0) return outputError_ != 0 ? ReportOutputFailure() : 0;
  }
  client.Opened();
  Emit();

  while (!stop_.stopped() && outputError_ == 0) {
    const LogFollower::Status status = follower.Step(kStepLines);
    client.LinesRead();
    Emit();
    if (status == LogFollower::Status::Ended) break;
    if (status == LogFollower::Status::More) {
      TakeSignals();
      continue;
    }
    if (stop_.stopped() || outputError_ != 0) break;
    Wait(follower.waitMs());
  }

  if (!follower.readFailed()) {
    Drain(outputError_ != 0 || (stop_.stopped() && stop_.signal() == SIGHUP));
  }
  const int status = client.Finish(outputError_ != 0);
  return outputError_ != 0 ? ReportOutputFailure() : status;
}

void FollowLoop::Emit(std::optional<Clock::time_point> deadline) {
  if (outputError_ != 0 || outputGivenUp_) {
    rows_->clear();  // nobody will read them
    return;
  }
  if (rows_->empty()) return;
  switch (output_.Write(*rows_, deadline)) {
    case LiveOutput::Result::Failed:
      OutputFailed(output_.error());
      break;
    case LiveOutput::Result::Stopped:
      // The reader was not reading when the signal came: it gets no more.
      TakeSignals();
      outputGivenUp_ = true;
      rows_->clear();
      break;
    case LiveOutput::Result::TimedOut:
      // Stopping, and the reader takes nothing: the rest of the rows is dropped.
      outputGivenUp_ = true;
      rows_->clear();
      break;
    case LiveOutput::Result::Written:
      break;
  }
}

void FollowLoop::Wait(int timeoutMs) {
  const int stdoutFd = output_.watchFd();
  pollfd fds[3] = {{stop_.fd(), POLLIN, 0}, {follower_->fd(), POLLIN, 0}, {stdoutFd, 0, 0}};
  const int ready = ::poll(fds, 3, timeoutMs);
  if (ready <= 0) return;
  if (fds[0].revents & POLLIN) {
    TakeSignals();
    if (stop_.stopped()) return;
  }
  if (fds[1].revents & POLLIN) follower_->DrainNotes();
  // The reader of a pipe went away while the run was idle (a terminal that
  // hangs up also sends SIGHUP, which counts first).
  if (fds[2].revents & (POLLERR | POLLHUP)) {
    TakeSignals();
    OutputFailed(EPIPE);
  }
}

void FollowLoop::TakeSignals() {
  if (!stop_.Check() || stopAt_ != Clock::time_point{}) return;
  stopAt_ = Clock::now();
  if (stop_.signal() == SIGHUP) PrintMessage(err_, "hang-up; stopping");
}

// The run's end. What the log holds by now is decoded, and a last line without
// its line end counts as a line, as in a one-shot run, so the side files are
// those of a one-shot run of the log. After SIGINT or SIGTERM only for a short
// while (the user asked to stop); after an accident, to the end.
void FollowLoop::Drain(bool toTheEnd) {
  auto outputDeadline = [&] {
    return toTheEnd ? Clock::now() + kStopOutput : stopAt_ + kStopDrain + kStopOutput;
  };
  bool cut = false;
  while (follower_->ReadSome(kStepLines)) {
    if (!toTheEnd && Clock::now() > stopAt_ + kStopDrain) {
      cut = true;
      break;
    }
    if (rows_->size() >= kRowBatch) {
      client_->LinesRead();
      Emit(outputDeadline());
    }
  }
  if (!cut) follower_->TakeHeldLine();
  client_->LinesRead();
  Emit(outputDeadline());
}

int FollowLoop::ReportOutputFailure() {
  PrintMessage(err_, std::string("cannot write the output: ") + std::strerror(outputError_));
  return kExitOutputFailed;
}

void FollowLoop::OutputFailed(int error) {
  if (stop_.stopped()) {
    // Stopping anyway, perhaps because the terminal hung up: the rows that
    // cannot go out any more change nothing about how the run ends.
    outputGivenUp_ = true;
    rows_->clear();
  } else if (outputError_ == 0) {
    outputError_ = error != 0 ? error : EIO;
  }
}

}  // namespace orva
