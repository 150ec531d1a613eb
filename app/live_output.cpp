#include "live_output.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orva {
namespace {

// Once poll says a pipe has room, a write of at most PIPE_BUF bytes goes
// through without blocking; a bigger one could block until the reader comes.
constexpr std::size_t kChunk = PIPE_BUF;
// While waiting without a deadline, the wait is renewed this often, so that a
// signal whose descriptor could not be made is still no reason to hang.
constexpr int kWaitSliceMs = 1000;

}  // namespace

LiveOutput::LiveOutput(std::FILE* out, StopSignals& stop) : out_(out), stop_(stop) {
  fd_ = out_ ? ::fileno(out_) : -1;
  struct stat info {};
  regular_ = fd_ < 0 || (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode));
  if (fd_ >= 0) std::fflush(out_);
}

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
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {deadline ? -1 : stop_.fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return Result::Failed;
    }
    if ((fds[1].revents & POLLIN) && stop_.Check()) return Result::Stopped;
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
    if (!regular_) {
      result = WaitForRoom(deadline);
      if (result != Result::Written) break;
      size = std::min(size, kChunk);
    }
    const ssize_t n = ::write(fd_, bytes.data() + done, size);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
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
