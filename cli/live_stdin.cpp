#include "live_stdin.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

namespace orva {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// As for a followed log: a power cut costs at most the lines of this long.
constexpr milliseconds kSyncInterval{3000};

}  // namespace

bool IsLiveFeed(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || ::isatty(fd) == 1;
}

void ReadLiveFeed(DecodeSession& session, LineReader& reader, const std::function<bool()>& show) {
  const int fd = session.logDescriptor();
  struct sigaction ignore {};
  struct sigaction previousPipe {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipe);
  long long unsynced = 0;
  Clock::time_point lastSync = Clock::now() - kSyncInterval;
  bool ended = false;
  reader.BeforeRead([&] {
    session.WriteSideFilesThrough();
    if (!ended && !show()) {
      // Nobody reads the rows any more: the next read meets the end of the
      // input, and the run ends with what it has.
      ended = true;
      const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (null >= 0) {
        ::dup2(null, fd);
        ::close(null);
      }
    }
    if (unsynced == 0) return;
    const auto left =
        std::chrono::duration_cast<milliseconds>(lastSync + kSyncInterval - Clock::now()).count();
    if (left > 0) {
      // More input within the interval keeps the disk for later; a quiet
      // feed (or a stop signal, which ends the input) syncs now.
      pollfd wait{fd, POLLIN, 0};
      if (::poll(&wait, 1, static_cast<int>(std::min<long long>(left, kSyncInterval.count()))) >
          0) {
        return;
      }
    }
    session.SyncSideFiles();
    lastSync = Clock::now();
    unsynced = 0;
  });
  std::string_view line;
  while (reader.Next(line)) {
    session.Line(line, reader.lineContinues());
    ++unsynced;
  }
  reader.BeforeRead({});
  if (reader.error() != 0) session.ReadFailed(reader.error());
  session.WriteSideFilesThrough();
  session.SyncSideFiles();
  ::sigaction(SIGPIPE, &previousPipe, nullptr);
}

}  // namespace orva
