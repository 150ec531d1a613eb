/*
 * Makes SIGINT, SIGTERM and SIGHUP end the reading of standard input instead of the process. The
 * handler either writes one byte to a forwarding descriptor or puts /dev/null over the input
 * descriptor with dup2. It touches only the namespace-scope sig_atomic_t values. Each StdinStop
 * saves the previous values and restores them when it ends, so nested ones unwind in order.
 */
#include "stdin_stop.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orva {
namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Never cleared, so stopped() stays true after every StdinStop has ended.
volatile std::sig_atomic_t gStopped = 0;
volatile std::sig_atomic_t gNull = -1;
volatile std::sig_atomic_t gTarget = -1;
volatile std::sig_atomic_t gForward = -1;

extern "C" void OnStopSignal(int) {
  // The handler may interrupt code that is about to test errno after a failed read; restoring it
  // keeps that test intact.
  const int saved = errno;
  gStopped = 1;
  // Forwarding wins over cutting off, so a TNC feed can still deliver what it holds.
  if (gForward >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(gForward, &byte, 1);
  } else if (gNull >= 0 && gTarget >= 0) {
    ::dup2(gNull, gTarget);
  }
  errno = saved;
}

}  // namespace

StdinStop::StdinStop(int fd) : previousNull_(gNull), previousTarget_(gTarget) {
  // If the open fails, gNull is -1 and the handler only records the stop.
  gNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  gTarget = fd;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that waits for the feed must return, so that the
  // reader reads again, from /dev/null.
  action.sa_flags = 0;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &old_[i]);
}

StdinStop::~StdinStop() {
  // Handlers go back before gNull is closed, so this handler can no longer dup2 from a closed
  // descriptor.
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
  gTarget = previousTarget_;
  if (gNull >= 0) ::close(gNull);
  gNull = previousNull_;
}

bool StdinStop::stopped() {
  return gStopped != 0;
}

void StdinStop::ForwardTo(int fd) {
  gForward = fd;
}

}  // namespace orva
