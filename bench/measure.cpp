// Runs one command and prints its wall time and peak resident memory, taken
// from the kernel's own accounting of the child (wait4), so that no shell or
// pipeline process is counted along with it.
//
// Usage: orva-bench-measure [--out FILE] [--err FILE] -- COMMAND [ARG]...
// Prints: "<seconds> <peak kB> <exit status>" on one line. The command's
// stdout and stderr go to the given files (default /dev/null).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

extern char** environ;

int main(int argc, char** argv) {
  const char* out = "/dev/null";
  const char* err = "/dev/null";
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 < argc && std::strcmp(argv[i], "--out") == 0) {
      out = argv[++i];
    } else if (i + 1 < argc && std::strcmp(argv[i], "--err") == 0) {
      err = argv[++i];
    } else {
      std::fprintf(stderr, "orva-bench-measure: unknown argument '%s'\n", argv[i]);
      return 2;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr,
                 "Usage: orva-bench-measure [--out FILE] [--err FILE] -- COMMAND [ARG]...\n");
    return 2;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err, O_WRONLY | O_CREAT | O_TRUNC, 0644);

  timespec start{};
  timespec stop{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  const int spawnError = posix_spawnp(&pid, argv[i], &actions, nullptr, argv + i, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    std::fprintf(stderr, "orva-bench-measure: cannot run %s: %s\n", argv[i],
                 std::strerror(spawnError));
    return 127;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "orva-bench-measure: wait4: %s\n", std::strerror(errno));
      return 2;
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &stop);

  const double seconds =
      static_cast<double>(stop.tv_sec - start.tv_sec) + (stop.tv_nsec - start.tv_nsec) * 1e-9;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
  return 0;
}
