#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/decode_command.h"
#include "test_support.h"

extern char** environ;

namespace orva {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string Stats(const std::string& format) {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buf, &size);
  std::FILE* err = std::tmpfile();
  const std::string log = std::string(ORVA_FIXTURES) + "/sequence_gaps.txt";
  const char* argv[] = {"orva-decode", "--stats", "--format", format.c_str(), log.c_str()};
  EXPECT_EQ(RunDecodeCommand(5, argv, out, err), 0);
  std::fclose(out);
  std::fclose(err);
  std::string text(buf, size);
  std::free(buf);
  return text;
}

TEST(Stats, CountsGapsDuplicatesWrapsAndFrameTypes) {
  const std::string json = Stats("jsonl");
  EXPECT_NE(json.find("\"lines_read\":11,\"lines_accepted\":10,\"reports\":10,"
                      "\"frames_by_type\":{\"00\":4,\"01\":1,\"10\":1,\"11\":3,\"other\":1}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"sequence\":{\"in_order\":3,\"missing\":98,\"missing_ranges\":"
                      "{\"count\":4,\"truncated\":false,\"list\":[[998,998],[0,0],[2,3],[6,99]]},"
                      "\"duplicates\":1,\"duplicate_numbers\":{\"count\":1,\"truncated\":false,"
                      "\"list\":[1]},\"wraps\":1,\"resets\":0,\"back_steps\":1,\"non_numeric\":1}"),
            std::string::npos)
      << json;
  EXPECT_NE(
      json.find("\"BUS Volts\":{\"unit\":\"V\",\"count\":3,\"not_finite\":0,\"min\":0.1,\"mean\":"
                "1.3666666666666665,\"max\":3}"),
      std::string::npos)
      << json;
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1);

  const std::string text = Stats("csv");
  EXPECT_NE(text.find("Reports:          10\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  missing:        98 (998, 000, 002-003, 006-099)\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  duplicates:     1 (001)\n"), std::string::npos) << text;
}

// orva-decode --follow as a child process, its rows read from a pipe.
class FollowProcess {
 public:
  explicit FollowProcess(const std::vector<std::string>& args) {
    int out[2];
    int err[2];
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> all = {ORVA_DECODE_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, ORVA_DECODE_BIN, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~FollowProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }

  // The next row; generous waiting, since a loaded machine may be slow.
  std::string NextRow() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (const std::size_t nl = pending_.find('\n'); nl != std::string::npos) {
        std::string row = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        return row;
      }
      if (std::chrono::steady_clock::now() > deadline) return "<timeout>";
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 200) > 0) {
        char buf[4096];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) return "<end>";
        pending_.append(buf, static_cast<std::size_t>(n));
      }
    }
  }

  int Stop(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Stderr() {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(err_, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    return text;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string pending_;
};

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes << std::flush;
}

TEST(Follow, DecodesAppendedLinesAndSurvivesTruncation) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  WriteFile(log, "ORVA-1 T#001,1,2,3,4,5,00000000\r\nORVA-1 T#002,1,2");
  FollowProcess follow({"--follow", "--format", "jsonl", "--raw", "--tlm", log});
  EXPECT_TRUE(follow.NextRow().starts_with("{\"frame\":1,\"status_bits\":\"00000000\""));

  Append(log, ",3,4,5,10000000\r\n");  // completes the half-written line
  EXPECT_TRUE(follow.NextRow().starts_with(
      "{\"frame\":2,\"status_bits\":\"10000000\",\"report\":\"T#002,1,2,3,4,5,10000000\""));

  Append(log, "OTHER x\r\nORVA-1 T#003,100,");
  Append(log, "2,3,4,5,01000000\r\n");
  EXPECT_TRUE(follow.NextRow().starts_with("{\"frame\":3,"));

  ::truncate(log.c_str(), 0);
  Append(log, "ORVA-1 T#009,1,2,3,4,5,11000000\n");
  EXPECT_TRUE(follow.NextRow().starts_with("{\"frame\":4,\"status_bits\":\"11000000\""));

  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  EXPECT_NE(follow.Stderr().find("truncated"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "pass.raw"),
            "ORVA-1 T#001,1,2,3,4,5,00000000\r\nORVA-1 T#002,1,2,3,4,5,10000000\r\n"
            "ORVA-1 T#003,100,2,3,4,5,01000000\r\nORVA-1 T#009,1,2,3,4,5,11000000\r\n");
  EXPECT_TRUE(ReadFile(dir / "pass.tlm")
                  .ends_with("T#003,100,2,3,4,5,01000000\r\n"
                             "T#009,1,2,3,4,5,11000000\r\n"));
}

TEST(Follow, NumbersFramesOnPastTheStoreAndEndsOnSigint) {
  TempDir dir;
  const std::string log = dir / "long.txt";
  std::string bytes;
  for (int i = 0; i < 2502; ++i) bytes += "ORVA-1 T#001,1,2,3,4,5,00000000\r\n";
  WriteFile(log, bytes);
  FollowProcess follow({"--follow", log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,status_bits,"));
  std::string last;
  for (int i = 0; i < 2502; ++i) last = follow.NextRow();
  EXPECT_TRUE(last.starts_with("2502,00000000,")) << last;
  EXPECT_EQ(follow.Stop(SIGINT), 0);
}

}  // namespace
}  // namespace orva
