#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "decoder/unique_fd.h"
#include "stop_signals.h"

namespace orva {

// Standard output of a live run. A reader that stops reading (a stalled pipe,
// a paused terminal) never blocks the run for good: while waiting for room,
// the stop signals are still heard.
class LiveOutput {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Result { Written, Stopped, TimedOut, Failed };

  LiveOutput(std::FILE* out, StopSignals& stop);
  // For a run whose stop signals have handlers of their own, which interrupt
  // the wait: `stopped` says whether one came.
  LiveOutput(std::FILE* out, bool (*stopped)());
  ~LiveOutput();
  LiveOutput(const LiveOutput&) = delete;
  LiveOutput& operator=(const LiveOutput&) = delete;

  // Writes `bytes` and erases from it what was written. Without a deadline it
  // waits for the reader until a stop signal comes (Stopped); with one, it
  // gives up when the deadline passes (TimedOut). Failed: error() says why.
  Result Write(std::string& bytes, std::optional<Clock::time_point> deadline = {});
  int error() const { return error_; }
  // A descriptor whose error or hang-up while idle means the reader has gone;
  // -1 when there is none to watch (a regular file).
  int watchFd() const { return regular_ ? -1 : fd_; }

 private:
  // Waits until fd_ takes bytes; Written when it does.
  Result WaitForRoom(std::optional<Clock::time_point> deadline);

  std::FILE* out_;
  StopSignals* stop_ = nullptr;
  bool (*stopped_)() = nullptr;
  int fd_ = -1;
  UniqueFd own_;  // fd_'s file opened anew, non-blocking; none when that failed
  bool regular_ = true;
  int error_ = 0;
};

}  // namespace orva
