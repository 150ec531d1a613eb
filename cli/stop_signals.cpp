/*
 * Blocks SIGINT, SIGTERM and SIGHUP and takes them as reads from a non-blocking signalfd. If the
 * signalfd cannot be made, the old mask comes back so the signals act as usual. SIGPIPE is ignored
 * while the object lives. Check drains whatever is queued and keeps the first signal's number.
 */
#include "stop_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace orva {

StopSignals::StopSignals() {
  sigemptyset(&mask_);
  sigaddset(&mask_, SIGINT);
  sigaddset(&mask_, SIGTERM);
  sigaddset(&mask_, SIGHUP);
  sigprocmask(SIG_BLOCK, &mask_, &previous_);
  fd_ = signalfd(-1, &mask_, SFD_CLOEXEC | SFD_NONBLOCK);
  // A blocked signal nobody reads would make the run impossible to stop.
  if (fd_ < 0) sigprocmask(SIG_SETMASK, &previous_, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

StopSignals::~StopSignals() {
  // Runs even when fd_ < 0, because SIGPIPE was ignored either way.
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  if (fd_ >= 0) {
    ::close(fd_);
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
}

bool StopSignals::Check() {
  if (fd_ < 0) return stopped();
  signalfd_siginfo info{};
  while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    // Only the first signal is kept; later ones are read off the queue and dropped.
    if (signal_ == 0) signal_ = static_cast<int>(info.ssi_signo);
  }
  return stopped();
}

}  // namespace orva
