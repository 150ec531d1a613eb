// Ordinary accidents around orva-decode's files: every file that was there
// before must be byte for byte as it was afterwards (or hold the run's whole
// result), and no run may hang.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "follow_process.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Limits {
  rlim_t fileSize = RLIM_INFINITY;
  rlim_t memory = RLIM_INFINITY;
  // Run as an ordinary user even when the tests run as root, so that a file
  // made read-only or owned by root is out of the run's reach.
  bool unprivileged = false;
};

// Standard output as a pipe whose reader has gone away (`| head` that is done).
const std::string kClosedReader = "|closed";

struct Child {
  int status = -1;  // the exit status; -1 when killed or timed out
  bool timedOut = false;
  std::string err;
};

// orva-decode in a process of its own under the given limits; standard output
// appended to `outPath` (never emptied first, so that what was in it shows).
// `whileRunning` is called with the pid after the start; the child is killed
// when it has not ended after 20 seconds.
Child RunUnderLimits(const TempDir& dir, std::vector<std::string> args, const std::string& outPath,
                     Limits limits = {}, const std::function<void(pid_t, int)>& whileRunning = {}) {
  args.insert(args.begin(), ORVA_DECODE_BIN);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string errPath = dir / "stderr.bytes";
  int feed[2];
  EXPECT_EQ(::pipe(feed), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int out = -1;
    if (outPath == kClosedReader) {
      int rows[2];
      if (::pipe(rows) != 0) ::_exit(126);
      ::close(rows[0]);
      out = rows[1];
    } else {
      out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(feed[0], 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(feed[1]);
    const rlimit fileSize{limits.fileSize, limits.fileSize};
    const rlimit memory{limits.memory, limits.memory};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    ::setrlimit(RLIMIT_AS, &memory);
    // Default dispositions, as a shell gives them.
    ::signal(SIGXFSZ, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    if (limits.unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(126);
    }
    ::execv(ORVA_DECODE_BIN, argv.data());
    ::_exit(127);
  }
  ::close(feed[0]);
  if (whileRunning) whileRunning(pid, feed[1]);
  ::close(feed[1]);
  Child child;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      child.timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  child.err = ReadFile(errPath);
  return child;
}

std::string Lines(int count, const std::string& line) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += line + "\r\n";
  return bytes;
}

const std::string kReport = "ORVA-1>APRS:T#001,1,2,3,4,5,00000000";
const std::string kEarlierRaw = "earlier RAW line\r\n";
const std::string kEarlierTlm = "earlier TLM file\r\n";

struct Accident {
  const char* name;
  // Puts the files in place; returns the arguments after orva-decode.
  std::function<std::vector<std::string>(const TempDir&)> setUp;
  int status;
  const char* message;  // part of what stderr says
  // What must be on the disk afterwards: a file's bytes, or a link's target
  // after "->", or "" for a file that must not exist.
  std::map<std::string, std::string> disk;
  std::string stdoutName = "stdout.bytes";
  Limits limits = {};
  std::function<void(pid_t, int)> whileRunning = {};
};

std::string Disk(const TempDir& dir, const std::string& name, const std::string& expected) {
  const std::string path = dir / name;
  if (expected.starts_with("->")) {
    std::error_code error;
    return "->" + std::filesystem::read_symlink(path, error).filename().string();
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "";
  return ReadFile(path);
}

class AccidentTest : public ::testing::TestWithParam<Accident> {};

TEST_P(AccidentTest, LeavesEveryEarlierFileAsItWas) {
  const Accident& accident = GetParam();
  TempDir dir;
  const std::vector<std::string> args = accident.setUp(dir);
  const std::string out =
      accident.stdoutName.starts_with("/") || accident.stdoutName == kClosedReader
          ? accident.stdoutName
          : dir / accident.stdoutName;
  const Child child = RunUnderLimits(dir, args, out, accident.limits, accident.whileRunning);
  EXPECT_FALSE(child.timedOut);
  EXPECT_EQ(child.status, accident.status) << child.err;
  EXPECT_NE(child.err.find(accident.message), std::string::npos) << child.err;
  for (const auto& [name, expected] : accident.disk) {
    const std::string shown = Disk(dir, name, expected);
    EXPECT_EQ(shown.size(), expected.size()) << name;
    EXPECT_TRUE(shown == expected) << name << " holds " << shown.substr(0, 200);
  }
  // Nothing half-done is left behind by a run that ended by itself (a file
  // the accident put there stays).
  if (child.status >= 0) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.starts_with(".") && !accident.disk.contains(name)) << entry.path();
    }
  }
}

std::vector<std::string> WithEarlierSideFiles(const TempDir& dir, const std::string& log) {
  WriteFile(dir / "pass.txt", log);
  WriteFile(dir / "pass.raw", kEarlierRaw);
  WriteFile(dir / "pass.tlm", kEarlierTlm);
  return {"--raw", "--tlm", dir / "pass.txt"};
}

// A folder an unprivileged run may write in, holding a file it may not write.
std::vector<std::string> WithUnwritable(const TempDir& dir, const std::string& name,
                                        const std::string& bytes) {
  WriteFile(dir / "pass.txt", Lines(3, kReport));
  WriteFile(dir / name, bytes);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  ::chmod((dir / name).c_str(), name.ends_with(".lock") ? 0000 : 0444);
  return {"--raw", dir / "pass.txt"};
}

// Every one-shot mode whose reader of the rows has gone away: the rows stop,
// the side files are completed, one message, status 4.
Accident ClosedReader(const char* name, std::vector<std::string> mode) {
  return Accident{name,
                  [mode](const TempDir& dir) {
                    std::vector<std::string> args = WithEarlierSideFiles(dir, Lines(5000, kReport));
                    args.insert(args.begin(), mode.begin(), mode.end());
                    return args;
                  },
                  4,
                  "cannot write the output",
                  {{"pass.raw", Lines(5000, kReport)}},
                  kClosedReader};
}

INSTANTIATE_TEST_SUITE_P(
    Table, AccidentTest,
    ::testing::Values(
        Accident{"symlink",
                 [](const TempDir& dir) {
                   WriteFile(dir / "pass.txt", Lines(3, kReport));
                   WriteFile(dir / "precious", "precious\r\n");
                   std::filesystem::create_symlink(dir / "precious", dir / "pass.raw");
                   return std::vector<std::string>{"--raw", dir / "pass.txt"};
                 },
                 3,
                 "it is a symbolic link, which a run never writes through",
                 {{"precious", "precious\r\n"}, {"pass.raw", "->precious"}}},
        Accident{"dangling_symlink",
                 [](const TempDir& dir) {
                   WriteFile(dir / "pass.txt", Lines(3, kReport));
                   std::filesystem::create_symlink(dir / "elsewhere", dir / "pass.raw");
                   return std::vector<std::string>{"--raw", dir / "pass.txt"};
                 },
                 3,
                 "symbolic link",
                 {{"elsewhere", ""}}},
        Accident{"fifo_side_file",
                 [](const TempDir& dir) {
                   WriteFile(dir / "pass.txt", Lines(3, kReport));
                   ::mkfifo((dir / "pass.tlm").c_str(), 0600);
                   return std::vector<std::string>{"--tlm", "--raw", dir / "pass.txt"};
                 },
                 3,
                 "it is a named pipe, not a regular file",
                 {{"pass.raw", Lines(3, kReport)}}},
        Accident{"stdout_into_a_side_file",
                 [](const TempDir& dir) {
                   WriteFile(dir / "a.txt", Lines(3, kReport));
                   WriteFile(dir / "a.raw", kEarlierRaw);
                   return std::vector<std::string>{"--raw", dir / "a.txt"};
                 },
                 2,
                 "standard output and the RAW file",
                 {{"a.raw", kEarlierRaw}},
                 "a.raw"},
        Accident{"hard_linked_log",
                 [](const TempDir& dir) {
                   WriteFile(dir / "a.txt", Lines(3, kReport));
                   WriteFile(dir / "a.raw", kEarlierRaw);
                   std::filesystem::create_hard_link(dir / "a.raw", dir / "b.txt");
                   return std::vector<std::string>{"--raw", dir / "a.txt", dir / "b.txt"};
                 },
                 2,
                 "are the same file",
                 {{"a.raw", kEarlierRaw}, {"b.txt", kEarlierRaw}, {"b.raw", ""}}},
        Accident{"file_size_limit",
                 [](const TempDir& dir) { return WithEarlierSideFiles(dir, Lines(2000, kReport)); },
                 3,
                 "File too large (the file-size limit was reached)",
                 {{"pass.raw", kEarlierRaw}, {"pass.tlm", kEarlierTlm}},
                 "/dev/null",
                 {20000}},
        Accident{"accepts_nothing",
                 [](const TempDir& dir) {
                   return WithEarlierSideFiles(dir, Lines(5, "OTHER>APRS:hello"));
                 },
                 1,
                 "no side file was written",
                 {{"pass.raw", kEarlierRaw}, {"pass.tlm", kEarlierTlm}}},
        // A pipe named by its path is read as a log like any other (standard
        // input as "-" is fed live, into an archive that is added to).
        Accident{"killed_run",
                 [](const TempDir& dir) {
                   WriteFile(dir / "stdin.raw", kEarlierRaw);
                   WriteFile(dir / "stdin.tlm", kEarlierTlm);
                   return std::vector<std::string>{"--raw", "--tlm", "--side-dir", dir.path(),
                                                   "/dev/stdin"};
                 },
                 -1,
                 "",
                 {{"stdin.raw", kEarlierRaw}, {"stdin.tlm", kEarlierTlm}},
                 "stdout.bytes",
                 {},
                 [](pid_t pid, int feed) {
                   const std::string bytes = Lines(50000, kReport);
                   EXPECT_EQ(::write(feed, bytes.data(), bytes.size()),
                             static_cast<ssize_t>(bytes.size()));
                   std::this_thread::sleep_for(std::chrono::milliseconds(200));
                   ::kill(pid, SIGKILL);
                 }},
        Accident{"raw_file_linked_to_the_tlm_file",
                 [](const TempDir& dir) {
                   std::filesystem::create_symlink("pass.tlm", dir / "pass.raw");
                   return WithEarlierSideFiles(dir, Lines(3, kReport));
                 },
                 2,
                 "pass.raw are the same file",
                 {{"pass.raw", "->pass.tlm"}, {"pass.tlm", kEarlierTlm}}},
        Accident{"raw_file_a_hard_link_of_the_tlm_file",
                 [](const TempDir& dir) {
                   WriteFile(dir / "pass.txt", Lines(3, kReport));
                   WriteFile(dir / "pass.tlm", kEarlierTlm);
                   std::filesystem::create_hard_link(dir / "pass.tlm", dir / "pass.raw");
                   return std::vector<std::string>{"--raw", "--tlm", dir / "pass.txt"};
                 },
                 2,
                 "the TLM file",
                 {{"pass.raw", kEarlierTlm}, {"pass.tlm", kEarlierTlm}}},
        Accident{"read_only_side_file",
                 [](const TempDir& dir) { return WithUnwritable(dir, "pass.raw", kEarlierRaw); },
                 3,
                 "pass.raw: Permission denied (the file is not writable",
                 {{"pass.raw", kEarlierRaw}},
                 "stdout.bytes",
                 {RLIM_INFINITY, RLIM_INFINITY, true}},
        Accident{"lock_file_of_another_user",
                 [](const TempDir& dir) { return WithUnwritable(dir, ".pass.raw.lock", ""); },
                 3,
                 "/.pass.raw.lock cannot be opened: Permission denied",
                 {{".pass.raw.lock", ""}, {"pass.raw", ""}},
                 "stdout.bytes",
                 {RLIM_INFINITY, RLIM_INFINITY, true}},
        ClosedReader("closed_reader_csv", {}),
        ClosedReader("closed_reader_jsonl", {"--format", "jsonl"}),
        ClosedReader("closed_reader_all_frames", {"--all-frames"}),
        ClosedReader("closed_reader_show_all", {"--show-all"}),
        ClosedReader("closed_reader_stats", {"--stats"}),
        ClosedReader("closed_reader_station", {"--station", "ORVA-1"}),
        Accident{"pipe_log_without_side_dir",
                 [](const TempDir& dir) {
                   ::mkfifo((dir / "feed").c_str(), 0600);
                   return std::vector<std::string>{"--raw", dir / "feed"};
                 },
                 2,
                 "--raw and --tlm need --side-dir DIR for",
                 {{"feed.raw", ""}}}),
    [](const ::testing::TestParamInfo<Accident>& info) { return std::string(info.param.name); });

// A log cut short or put aside while a one-shot run reads it: the rows read
// so far mix two files, so the earlier side files stay and the run says so.
TEST(Accidents, LogChangedUnderTheRunKeepsTheEarlierSideFiles) {
  const std::vector<std::pair<std::string, std::function<void(const TempDir&)>>> changes = {
      {"shrank", [](const TempDir& dir) { ::truncate((dir / "pass.txt").c_str(), 0); }},
      {"was replaced",
       [](const TempDir& dir) {
         WriteFile(dir / "other.txt", Lines(3, kReport));
         std::filesystem::rename(dir / "other.txt", dir / "pass.txt");
       }},
  };
  for (const auto& [message, change] : changes) {
    SCOPED_TRACE(message);
    TempDir dir;
    const std::vector<std::string> args = WithEarlierSideFiles(dir, Lines(200000, kReport));
    testing::FollowProcess run(args);
    // The run waits for the reader of its rows, half-way through the log.
    ASSERT_TRUE(run.WaitForFullStdout());
    change(dir);
    run.Stdout();
    EXPECT_EQ(run.Stop(0), 3);
    EXPECT_NE(run.Stderr().find("The log " + (dir / "pass.txt") + " " + message), std::string::npos)
        << run.Stderr();
    EXPECT_EQ(ReadFile(dir / "pass.raw"), kEarlierRaw);
    EXPECT_EQ(ReadFile(dir / "pass.tlm"), kEarlierTlm);
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Out of memory, at whatever point of the run: the run completes, or it ends
// with the earlier side files exactly as they were (the smallest limits stop
// the program before it starts, the next ones in a std::bad_alloc). A line of
// 24 MB without a line end needs no more memory than a short one.
TEST(Accidents, OutOfMemoryLeavesTheEarlierSideFiles) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer reserves more address space than any limit here";
  TempDir dir;
  const std::string log = kReport + std::string(24 << 20, 'x');
  std::vector<std::string> args = WithEarlierSideFiles(dir, log);
  bool outOfMemorySeen = false;
  for (rlim_t mb = 4; mb <= 32; mb += 2) {
    SCOPED_TRACE(mb);
    WriteFile(dir / "pass.raw", kEarlierRaw);
    WriteFile(dir / "pass.tlm", kEarlierTlm);
    const Child child = RunUnderLimits(dir, args, dir / "stdout.bytes", {RLIM_INFINITY, mb << 20});
    EXPECT_FALSE(child.timedOut);
    if (child.status == 0) {
      EXPECT_EQ(std::filesystem::file_size(dir / "pass.raw"), log.size() + 2);
      continue;
    }
    if (child.status == 3) {
      outOfMemorySeen = true;
      EXPECT_NE(child.err.find("out of memory"), std::string::npos) << child.err;
    }
    EXPECT_EQ(ReadFile(dir / "pass.raw"), kEarlierRaw);
    EXPECT_EQ(ReadFile(dir / "pass.tlm"), kEarlierTlm);
    EXPECT_LT(mb, 32u) << "a 24 MB line took more than 32 MB: " << child.err;
  }
  EXPECT_TRUE(outOfMemorySeen);
}

}  // namespace
}  // namespace orva
