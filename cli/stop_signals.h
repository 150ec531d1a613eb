#pragma once

#include <signal.h>

namespace orva {

// For a live run: SIGINT, SIGTERM and SIGHUP arrive as readable data on fd()
// instead of interrupting the program, so the run always ends through its
// normal path with complete side files; SIGPIPE is ignored, so a closed
// standard output shows as a failed write. Everything is restored on
// destruction.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable once a stop signal is waiting; -1 when the signals could not be
  // redirected (then they keep their usual effect).
  int fd() const { return fd_; }
  // Takes a waiting signal off the queue without blocking. True once any stop
  // signal has come.
  bool Check();
  bool stopped() const { return signal_ != 0; }
  int signal() const { return signal_; }

 private:
  sigset_t mask_{};
  sigset_t previous_{};
  struct sigaction previousPipe_ {};
  int fd_ = -1;
  int signal_ = 0;
};

}  // namespace orva
