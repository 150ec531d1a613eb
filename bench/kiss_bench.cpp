// A KISS TNC as direwolf's KISSPORT is one, for orva-decode --kiss: listens on
// a free port of 127.0.0.1, starts the command with "--kiss 127.0.0.1:PORT"
// added, and hands it AX.25 UI frames of ORVA-1's reports. First frames one
// at a time, each timed from its sending to its row on the command's stdout;
// then a burst at a steady rate, every row counted, and how long after the
// last frame its row came. The command prints one header line first (CSV).
//
// Usage: orva-bench-kiss [--frames N] [--burst N] [--rate PER_SECOND] -- COMMAND [ARG]...
// Prints: "<median ms> <max ms> <rows timed> <burst frames> <burst rows> <lag ms> <exit status>".

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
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

std::string Address(const char* call, int ssid, bool last) {
  std::string a;
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < std::strlen(call) ? call[i] : ' ';
    a.push_back(static_cast<char>(c << 1));
  }
  a.push_back(static_cast<char>(0x60 | (ssid << 1) | (last ? 1 : 0)));
  return a;
}

// ORVA-1>APRS,ARISS:T#nnn,... as a KISS data frame (no byte needs escaping).
std::string Frame(long n) {
  char info[64];
  std::snprintf(info, sizeof info, "T#%03ld,%ld,2,3,4,5,00000000", n % 1000, n % 256);
  std::string frame("\xC0", 1);
  frame.push_back('\0');
  frame += Address("APRS", 0, false) + Address("ORVA", 1, false) + Address("ARISS", 0, true);
  frame += "\x03\xF0";
  frame += info;
  frame.push_back('\xC0');
  return frame;
}

// Counts the whole lines that came within timeoutMs.
long ReadRows(int fd, std::string& pending, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return 0;
  char buffer[65536];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return -1;
  pending.append(buffer, static_cast<std::size_t>(n));
  long rows = 0;
  for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
    pending.erase(0, nl + 1);
    ++rows;
  }
  return rows;
}

bool WaitRows(int fd, std::string& pending, long wanted, double seconds, long& seen) {
  const double deadline = Now() + seconds;
  while (seen < wanted && Now() < deadline) {
    const long rows = ReadRows(fd, pending, 50);
    if (rows < 0) return false;
    seen += rows;
  }
  return seen >= wanted;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 200;
  long burst = 30000;
  long rate = 10000;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 < argc && std::strcmp(argv[i], "--frames") == 0) {
      frames = std::atol(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--burst") == 0) {
      burst = std::atol(argv[++i]);
    } else if (i + 1 < argc && std::strcmp(argv[i], "--rate") == 0) {
      rate = std::atol(argv[++i]);
    } else {
      std::fprintf(stderr, "orva-bench-kiss: unknown argument '%s'\n", argv[i]);
      return 2;
    }
  }
  if (i >= argc || frames < 1 || rate < 1) {
    std::fprintf(stderr,
                 "Usage: orva-bench-kiss [--frames N] [--burst N] [--rate R] -- COMMAND...\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);

  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(server, 1) != 0 ||
      ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::fprintf(stderr, "orva-bench-kiss: cannot listen: %s\n", std::strerror(errno));
    return 2;
  }
  const std::string target = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  std::vector<char*> command(argv + i, argv + argc);
  std::string kiss = "--kiss";
  command.push_back(kiss.data());
  command.push_back(const_cast<char*>(target.c_str()));
  command.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return 2;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawnError = posix_spawnp(&pid, command[0], &actions, nullptr, command.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawnError != 0) {
    std::fprintf(stderr, "orva-bench-kiss: cannot run %s: %s\n", command[0],
                 std::strerror(spawnError));
    return 127;
  }
  pollfd accepting{server, POLLIN, 0};
  const int tnc = ::poll(&accepting, 1, 10000) > 0 ? ::accept4(server, nullptr, nullptr, 0) : -1;

  std::string pending;
  std::vector<double> latencies;
  long burstRows = 0;
  double lagMs = -1;
  long seen = 0;
  if (tnc >= 0 && WaitRows(out[0], pending, 0, 0, seen)) {
    long n = 0;
    for (; n < frames; ++n) {
      const double sent = Now();
      if (!SendAll(tnc, Frame(n + 1))) break;
      long row = 0;
      // The first row comes after the CSV header.
      if (!WaitRows(out[0], pending, n == 0 ? 2 : 1, 10, row)) break;
      latencies.push_back((Now() - sent) * 1000);
      ::usleep(5000);
    }
    // The burst: frames at a steady rate, sent a millisecond's worth at a time.
    const double start = Now();
    const long perMs = std::max(1L, rate / 1000);
    long sentFrames = 0;
    while (sentFrames < burst) {
      std::string chunk;
      for (long k = 0; k < perMs && sentFrames < burst; ++k) chunk += Frame(n + ++sentFrames);
      if (!SendAll(tnc, chunk)) break;
      const long rows = ReadRows(out[0], pending, 0);
      if (rows > 0) burstRows += rows;
      const double due = start + static_cast<double>(sentFrames) / static_cast<double>(rate);
      while (Now() < due) {
        const long more = ReadRows(out[0], pending, 1);
        if (more > 0) burstRows += more;
      }
    }
    const double lastSent = Now();
    WaitRows(out[0], pending, burst, 10, burstRows);
    if (burstRows >= burst) lagMs = (Now() - lastSent) * 1000;
  }
  ::kill(pid, SIGTERM);
  if (tnc >= 0) ::close(tnc);
  while (ReadRows(out[0], pending, 2000) > 0) {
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
  std::printf("%.3f %.3f %zu %ld %ld %.1f %d\n", median, worst, latencies.size(), burst, burstRows,
              lagMs, code);
  return 0;
}
