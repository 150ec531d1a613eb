/*
 * Runs a thread that keeps a KISS link to the TNC open and turns its frames into stamped lines.
 * The lines go into pending_, and from there into a non-blocking socket pair whose other end is
 * returned to the run. A pipe carries the stop: Stop, or a stop signal through
 * StdinStop::ForwardTo, writes one byte into it. This file never reads that byte, so the pipe
 * stays readable and every later poll or wait sees the stop. pending_ and the link belong to the
 * thread alone; frames_ and skipped_ are atomics because other threads read them.
 */
#include "tnc_feed.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>

#include "decoder/plural.h"
#include "messages.h"
#include "stdin_stop.h"
#include "tnc/ax25_frame.h"

namespace orva {
namespace {

// The retry pause doubles from 1000 ms and is capped: 1000, 2000, 4000, 8000, 16000, then 30000 ms
// each time.
constexpr int kFirstPauseMs = 1000;
constexpr int kLongestPauseMs = 30000;
constexpr int kConnectTimeoutMs = 10000;
// Lines wait here while the run is busy; the TNC's own buffers (and TCP's)
// hold the rest, so nothing is lost, only delayed.
constexpr std::size_t kMaxPending = 4 * 1024 * 1024;

std::string ReceiveStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  // The text is 20 characters with its trailing blank, well within the 32-byte buffer.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &utc);
  return text;
}

}  // namespace

TncFeed::TncFeed(TncTarget target, std::FILE* err) : target_(std::move(target)), err_(err) {}

TncFeed::~TncFeed() {
  Stop();
}

int TncFeed::Start() {
  int pair[2];
  int stop[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0 ||
      ::pipe2(stop, O_CLOEXEC) != 0) {
    PrintMessage(err_, std::string("cannot read from the TNC: ") + std::strerror(errno));
    return -1;
  }
  lines_.Reset(pair[0]);
  feed_.Reset(pair[1]);
  stopRead_.Reset(stop[0]);
  stopWrite_.Reset(stop[1]);
  ::fcntl(feed_.get(), F_SETFL, O_NONBLOCK);
  // The stop signals are the run's: they must interrupt its read, never this
  // thread's wait.
  sigset_t block;
  sigset_t previous;
  sigemptyset(&block);
  // A new thread inherits the creator's mask, so these signals are blocked in the thread only. The
  // caller's own mask comes back right after.
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&block, s);
  ::pthread_sigmask(SIG_BLOCK, &block, &previous);
  thread_ = std::thread([this] { Run(); });
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // From here on, a stop signal wakes the thread through the pipe rather than putting /dev/null
  // over the socket, so pending lines still reach the run.
  StdinStop::ForwardTo(stopWrite_.get());
  return lines_.get();
}

void TncFeed::Stop() {
  // Cleared first, so the handler no longer writes to this pipe, which closes when the object
  // goes.
  StdinStop::ForwardTo(-1);
  // A second Stop, as from the destructor after an explicit one, ends here.
  if (!thread_.joinable()) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(stopWrite_.get(), &byte, 1);
  thread_.join();
}

std::array<long long, kFrameSkipKinds> TncFeed::skipped() const {
  std::array<long long, kFrameSkipKinds> counts{};
  // Each counter is loaded on its own, so while the thread runs the counts can come from slightly
  // different moments.
  for (int i = 0; i < kFrameSkipKinds; ++i) counts[i] = skipped_[i];
  return counts;
}

std::string TncFeed::SkippedText() const {
  // Indexed by FrameSkip's value, so this order must match that enum. For counts {0,2,0,1,0},
  // parts is "2 oversized, 1 a bad address field", all is 3 and the verb is "were".
  static constexpr const char* kWhy[kFrameSkipKinds] = {"not data on port 0", "oversized",
                                                        "a broken KISS escape",
                                                        "a bad address field", "not a UI frame"};
  const std::array<long long, kFrameSkipKinds> counts = skipped();
  long long all = 0;
  std::string parts;
  for (int i = 0; i < kFrameSkipKinds; ++i) {
    if (counts[i] == 0) continue;
    all += counts[i];
    if (!parts.empty()) parts += ", ";
    parts += std::to_string(counts[i]) + " " + kWhy[i];
  }
  if (all == 0) return {};
  return Plural(all, "frame", "frames") + " from the TNC " + (all == 1 ? "was" : "were") +
         " skipped (" + parts + ")";
}

bool TncFeed::WaitFor(int fd, short events, int timeoutMs) {
  pollfd fds[2] = {{stopRead_.get(), POLLIN, 0}, {fd, events, 0}};
  // With fd -1, only the stop pipe is polled: a sleep that a stop cuts short. A timeout of 0
  // checks for the stop without waiting.
  while (::poll(fds, fd >= 0 ? 2 : 1, timeoutMs) < 0) {
    if (errno != EINTR) return false;
  }
  return (fds[0].revents & POLLIN) == 0;
}

bool TncFeed::Pause(int ms) {
  // A fixed deadline is used because each EINTR retry inside WaitFor starts the full timeout
  // again; the loop re-measures what is left.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return true;
    if (!WaitFor(-1, 0, static_cast<int>(left))) return false;
  }
}

// Hands on what the socket takes now; false once the run's end is gone.
bool TncFeed::HandOn() {
  while (!pending_.empty()) {
    const ssize_t n =
        ::send(feed_.get(), pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      pending_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    } else {
      return false;
    }
  }
  return true;
}

void TncFeed::Frame(std::string_view ax25) {
  std::string line = ReceiveStamp();
  if (const std::optional<FrameSkip> why = Ax25ToTnc2(ax25, line)) {
    // frames_ counts only frames that became lines; a skipped frame counts under its reason alone.
    ++skipped_[static_cast<int>(*why)];
    return;
  }
  line.push_back('\n');
  pending_ += line;
  ++frames_;
}

void TncFeed::Run() {
  RunLink();
  // Stopped: every line made of a frame received goes to the run, which
  // then meets the end of its input. A run that does not read for this long
  // is stuck or gone.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!pending_.empty() && std::chrono::steady_clock::now() < until) {
    pollfd out{feed_.get(), POLLOUT, 0};
    if (::poll(&out, 1, 100) < 0 && errno != EINTR) break;
    if (!HandOn()) break;
  }
  ::shutdown(feed_.get(), SHUT_WR);
}

void TncFeed::RunLink() {
  KissDecoder kiss([this](std::string_view ax25) { Frame(ax25); },
                   [this](FrameSkip why) { ++skipped_[static_cast<int>(why)]; });
  int pause = kFirstPauseMs;
  bool down = false;  // a lost link was reported, its return is not yet
  bool everUp = false;
  char buffer[8192];
  for (;;) {
    std::string why;
    UniqueFd link(OpenTncLink(target_, kConnectTimeoutMs, &why, stopRead_.get()));
    if (!link.valid()) {
      // A failed connect that coincides with a stop ends the thread instead of printing and
      // pausing.
      if (!WaitFor(-1, 0, 0)) return;  // the connecting was given up for the stop
      if (!down) {
        PrintMessage(err_, "cannot reach the TNC " + target_.name + ": " + why +
                               "; trying again, every 30 seconds at the longest");
        down = true;
      }
      if (!Pause(pause)) return;
      pause = std::min(pause * 2, kLongestPauseMs);
      continue;
    }
    // Said on the first connection, and after a reported loss; a failed retry that is not yet
    // reported prints nothing.
    if (down || !everUp) {
      PrintMessage(err_,
                   std::string(everUp ? "connected to the TNC again: " : "connected to the TNC ") +
                       target_.name);
    }
    down = false;
    everUp = true;
    pause = kFirstPauseMs;
    kiss.Reset();
    for (;;) {
      // POLLOUT is asked for only while lines wait, since a writable socket would otherwise wake
      // poll at once every time.
      const short wantOut = pending_.empty() ? 0 : POLLOUT;
      pollfd fds[3] = {{stopRead_.get(), POLLIN, 0},
                       {pending_.size() < kMaxPending ? link.get() : -1, POLLIN, 0},
                       {feed_.get(), wantOut, 0}};
      if (::poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents & POLLIN) return;
      if (fds[2].revents & (POLLERR | POLLHUP)) return;  // the run is gone
      if (fds[2].revents & POLLOUT) {
        if (!HandOn()) return;
      }
      // POLLHUP or POLLERR on the link leads to the read, which returns 0 or fails and so reaches
      // the reconnect path.
      if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = ::read(link.get(), buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        kiss.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (!HandOn()) return;
        continue;
      }
      why = n == 0 ? std::string("it closed the connection") : std::strerror(errno);
      PrintMessage(err_, "lost the TNC " + target_.name + ": " + why + "; connecting again");
      down = true;
      break;
    }
    // pause was reset to 1000 on connecting, so the first retry after a loss waits one second.
    if (!Pause(pause)) return;
  }
}

}  // namespace orva
