// Runs one command with its stdout read through a pipe, as a live decoder's
// reader would, and prints its wall time and peak resident memory. With
// --rows N the command is a follower that never ends by itself: once N lines
// have come out it is watched idle for a while (the CPU time it takes then, in
// clock ticks, from /proc), then sent SIGTERM (SIGKILL with --signal KILL, as
// a crash would end it).
//
// Usage: orva-bench-follow [--rows N] [--idle SECONDS] [--signal KILL] -- COMMAND [ARG]...
// Prints: "<seconds> <peak kB> <exit status> <idle ticks> <seconds to row N>
// <lines seen>" on one line; the seconds run from the start to the command's
// end, the idle wait left out; the time to row N from the start to the
// moment its line end came out.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// utime + stime of a process, in clock ticks.
long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0;
  long long stime = 0;
  // Fields from the state on: utime is the 12th, stime the 13th.
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i == 12) utime = std::atoll(field.c_str());
    if (i == 13) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

}  // namespace

int main(int argc, char** argv) {
  long long rows = -1;
  double idle = 3;
  int signal = SIGTERM;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 < argc && std::strcmp(argv[i], "--rows") == 0) {
      rows = std::atoll(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--idle") == 0) {
      idle = std::atof(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--signal") == 0) {
      signal = std::strcmp(argv[++i], "KILL") == 0 ? SIGKILL : SIGTERM;
    } else {
      std::fprintf(stderr, "orva-bench-follow: unknown argument '%s'\n", argv[i]);
      return 2;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr,
                 "Usage: orva-bench-follow [--rows N] [--idle SECONDS] [--signal KILL] -- "
                 "COMMAND...\n");
    return 2;
  }

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return 2;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const double start = Now();
  pid_t pid = 0;
  const int spawnError = posix_spawnp(&pid, argv[i], &actions, nullptr, argv + i, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawnError != 0) {
    std::fprintf(stderr, "orva-bench-follow: cannot run %s: %s\n", argv[i],
                 std::strerror(spawnError));
    return 127;
  }

  static char buffer[1 << 16];
  long long seen = 0;
  double idleSeconds = 0;
  long long idleTicks = 0;
  double rowsAt = -1;
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    seen += std::count(buffer, buffer + n, '\n');
    if (rows >= 0 && seen >= rows) {
      const double caughtUp = Now();
      rowsAt = caughtUp - start;
      const long long before = CpuTicks(pid);
      ::usleep(static_cast<useconds_t>(idle * 1e6));
      idleTicks = CpuTicks(pid) - before;
      idleSeconds = Now() - caughtUp;
      ::kill(pid, signal);
      rows = -1;
    }
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 2;
  }
  const double seconds = Now() - start - idleSeconds;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d %lld %.6f %lld\n", seconds, usage.ru_maxrss, code, idleTicks, rowsAt,
              seen);
  return 0;
}
