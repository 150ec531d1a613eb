#include "live_output.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace orva {
namespace {

// Without a description of its own: once poll says a pipe has room, a write of
// at most PIPE_BUF bytes goes through without blocking; a bigger one could
// block until the reader comes.
constexpr std::size_t kChunk = PIPE_BUF;
// While waiting without a deadline, the wait is renewed this often, so that a
// signal whose descriptor could not be made is still no reason to hang.
constexpr int kWaitSliceMs = 1000;

}  // namespace

LiveOutput::LiveOutput(std::FILE* out, StopSignals& stop) : LiveOutput(out, nullptr) {
  stop_ = &stop;
}

LiveOutput::LiveOutput(std::FILE* out, bool (*stopped)()) : out_(out), stopped_(stopped) {
  fd_ = out_ ? ::fileno(out_) : -1;
  struct stat info {};
  regular_ = fd_ < 0 || (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode));
  if (fd_ >= 0) std::fflush(out_);
  // Standard output that was closed is held by /dev/null opened for reading
  // only: opened anew it would take the rows without a word. Left as it is,
  // the first write fails as a one-shot run's does.
  const int flags = fd_ >= 0 ? ::fcntl(fd_, F_GETFL) : -1;
  const bool writable = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
  if (!regular_ && writable) {
    // A pipe or terminal opened anew is a description of this program's own,
    // so it can be non-blocking without surprising whoever shares the
    // original (the shell, the other commands of a pipeline). Sockets cannot
    // be opened so; they get the short writes below.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    own_.Reset(::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
}

LiveOutput::~LiveOutput() = default;

LiveOutput::Result LiveOutput::WaitForRoom(std::optional<Clock::time_point> deadline) {
  for (;;) {
    int timeout = kWaitSliceMs;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return Result::TimedOut;
      timeout = static_cast<int>(std::min<long long>(left, kWaitSliceMs));
    }
    // After a stop, only the deadline counts: the last rows get their chance.
    pollfd fds[2] = {{own_.valid() ? own_.get() : fd_, POLLOUT, 0},
                     {deadline || !stop_ ? -1 : stop_->fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR) {
      error_ = errno;
      return Result::Failed;
    }
    if (!deadline && stopped_ && stopped_()) return Result::Stopped;
    if (ready < 0) continue;
    if ((fds[1].revents & POLLIN) && stop_->Check()) return Result::Stopped;
    // An error or hang-up is left to the write, which says what it is.
    if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) return Result::Written;
  }
}

LiveOutput::Result LiveOutput::Write(std::string& bytes,
                                     std::optional<Clock::time_point> deadline) {
  if (fd_ < 0) {
    std::fwrite(bytes.data(), 1, bytes.size(), out_);
    bytes.clear();
    if (std::fflush(out_) == 0 && !std::ferror(out_)) return Result::Written;
    error_ = errno != 0 ? errno : EIO;
    return Result::Failed;
  }
  std::size_t done = 0;
  Result result = Result::Written;
  while (done < bytes.size()) {
    std::size_t size = bytes.size() - done;
    if (!regular_ && !own_.valid()) {
      result = WaitForRoom(deadline);
      if (result != Result::Written) break;
      size = std::min(size, kChunk);
    }
    const ssize_t n = ::write(own_.valid() ? own_.get() : fd_, bytes.data() + done, size);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      result = WaitForRoom(deadline);
      if (result != Result::Written) break;
    } else {
      error_ = n < 0 ? errno : EIO;
      result = Result::Failed;
      break;
    }
  }
  bytes.erase(0, done);
  return result;
}

}  // namespace orva
