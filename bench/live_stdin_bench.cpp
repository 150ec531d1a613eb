// Feeds a command's standard input through a pipe one packet line at a time,
// as a receiver does, and measures for each line the time from its write into
// the pipe to its row on the command's stdout. The command prints one header
// line first (CSV), which is waited for before the first line is written.
//
// Usage: orva-bench-live [--lines N] [--gap MS] -- COMMAND [ARG]...
// Prints: "<median ms> <max ms> <rows seen> <exit status>" on one line.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Reads from fd until `pending` holds a whole line, which it takes off; false
// when the command ended or gave nothing within 10 s.
bool NextLine(int fd, std::string& pending) {
  const double deadline = Now() + 10;
  for (;;) {
    if (const std::size_t nl = pending.find('\n'); nl != std::string::npos) {
      pending.erase(0, nl + 1);
      return true;
    }
    const int left = static_cast<int>((deadline - Now()) * 1000);
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  long lines = 200;
  long gapMs = 5;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 < argc && std::strcmp(argv[i], "--lines") == 0) {
      lines = std::atol(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--gap") == 0) {
      gapMs = std::atol(argv[++i]);
    } else {
      std::fprintf(stderr, "orva-bench-live: unknown argument '%s'\n", argv[i]);
      return 2;
    }
  }
  if (i >= argc || lines < 1) {
    std::fprintf(stderr, "Usage: orva-bench-live [--lines N] [--gap MS] -- COMMAND...\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);

  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return 2;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawnError = posix_spawnp(&pid, argv[i], &actions, nullptr, argv + i, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawnError != 0) {
    std::fprintf(stderr, "orva-bench-live: cannot run %s: %s\n", argv[i],
                 std::strerror(spawnError));
    return 127;
  }

  std::string pending;
  std::vector<double> latencies;
  if (NextLine(out[0], pending)) {  // the header
    for (long n = 1; n <= lines; ++n) {
      char line[80];
      const int size =
          std::snprintf(line, sizeof line, "ORVA-1>APRS,ARISS:T#%03ld,%ld,2,3,4,5,00000000\r\n",
                        n % 1000, n % 256);
      const double written = Now();
      if (::write(in[1], line, static_cast<std::size_t>(size)) != size) break;
      if (!NextLine(out[0], pending)) break;
      latencies.push_back((Now() - written) * 1000);
      ::usleep(static_cast<useconds_t>(gapMs * 1000));
    }
  }
  ::close(in[1]);
  while (NextLine(out[0], pending)) {
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 2;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  double median = -1;
  double worst = -1;
  if (!latencies.empty()) {
    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    median = sorted[(sorted.size() - 1) / 2];
    worst = sorted.back();
  }
  std::printf("%.3f %.3f %zu %d\n", median, worst, latencies.size(), code);
  return 0;
}
