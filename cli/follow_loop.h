#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "live_output.h"
#include "stop_signals.h"

namespace orva {

class LogFollower;

// What ORVA's follower and a station's follower share: the log read on as it
// grows, the rows written out live, the stop signals heard in every state, and
// how a stop, a hang-up or a reader that went away end the run.
class FollowLoop {
 public:
  // The follower's own part.
  class Client {
   public:
    virtual ~Client() = default;
    // The log is open: the header, or the side files opened.
    virtual void Opened() = 0;
    // Lines were read; their rows go out next, so what must be on the disk
    // before them is written now.
    virtual void LinesRead() {}
    // The log is read to its end (or the run cut short): the follower
    // finished, the side files closed. Returns the exit status unless the
    // rows could not be written (outputFailed), which the loop reports.
    virtual int Finish(bool outputFailed) = 0;
  };

  FollowLoop(std::FILE* out, std::FILE* err);

  // Follows until the log ends or a stop signal; returns the exit status.
  // `rows` is where the client's rows wait to go out.
  int Run(LogFollower& follower, std::string& rows, Client& client);

 private:
  using Clock = std::chrono::steady_clock;

  void Emit(std::optional<Clock::time_point> deadline = {});
  void Wait(int timeoutMs);
  void Drain(bool toTheEnd);
  void TakeSignals();
  void OutputFailed(int error);
  int ReportOutputFailure();

  std::FILE* err_;
  StopSignals stop_;
  LiveOutput output_;
  LogFollower* follower_ = nullptr;
  std::string* rows_ = nullptr;
  Client* client_ = nullptr;
  int outputError_ = 0;
  bool outputGivenUp_ = false;
  Clock::time_point stopAt_{};
};

}  // namespace orva
