#pragma once

#include <csignal>

namespace orva {

// While standard input is decoded, SIGINT, SIGTERM and SIGHUP end the input
// rather than the process: the handler puts /dev/null in place of the
// session's copy of standard input, so the next read sees its end and the run
// finishes as usual. What had been read by then is decoded, its rows are
// printed and its side files are complete, where the default action would
// lose every buffered line of a receiver's feed.
class StdinStop {
 public:
  // fd: the descriptor the run reads standard input from (-1: only heard).
  // One may stand inside another; the inner one's end restores the outer.
  explicit StdinStop(int fd);
  ~StdinStop();
  StdinStop(const StdinStop&) = delete;
  StdinStop& operator=(const StdinStop&) = delete;

  // Whether a stop signal arrived while some StdinStop was in force.
  static bool stopped();
  // A feed that ends itself (a TNC's, which hands on every frame it has
  // received before it closes its end): a stop signal writes a byte to fd
  // instead of cutting the input off. -1 goes back to cutting it off.
  static void ForwardTo(int fd);

 private:
  struct sigaction old_[3];
  int previousNull_;
  int previousTarget_;
};

}  // namespace orva
