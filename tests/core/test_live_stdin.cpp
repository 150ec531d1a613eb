// A receiver's feed on standard input, decoded as it arrives: each row is out
// as soon as its line is, and its line is in the side files by then, so a
// killed run loses no line whose row was printed; the side files are an
// archive that later runs add to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "decoder/side_files.h"
#include "follow_process.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::FollowProcess;
using testing::ReadFile;
using testing::ReportLine;
using testing::TempDir;
using testing::WriteFile;

std::string Tlm(int sequence) {
  char line[80];
  std::snprintf(line, sizeof line, "T#%03d,%d,2,3,4,5,00000000\r\n", sequence % 1000,
                sequence % 256);
  return line;
}

std::string TlmHeader() {
  return TlmHeaderLine1() + "\r\n" + std::string(kTlmHeaderLine2) + "\r\n\r\n";
}

std::vector<std::string> SideDirArgs(const TempDir& dir, std::vector<std::string> input) {
  std::vector<std::string> args = {"--raw", "--tlm", "--side-dir", dir.path().string()};
  args.insert(args.end(), input.begin(), input.end());
  return args;
}

// The rows come while the feed is still open, and after SIGKILL every line
// whose row was read is in RAW and TLM, with no fdatasync needed for that.
TEST(LiveStdin, ARowIsOutAsItsLineArrivesAndSurvivesAKill) {
  const std::vector<std::vector<std::string>> inputs = {{"-"}, {"--follow", "-"}};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.front());
    TempDir dir;
    FollowProcess run(SideDirArgs(dir, input), true);
    EXPECT_TRUE(run.NextRow().starts_with("frame,status_bits,"));
    std::string raw;
    std::string tlm = TlmHeader();
    for (int i = 1; i <= 5; ++i) {
      const std::string other = "W1AW>APRS:hello " + std::to_string(i) + "\r\n";
      ASSERT_TRUE(run.WriteStdin(other + ReportLine(i)));
      EXPECT_TRUE(run.NextRow().starts_with(std::to_string(i) + ",00000000,")) << i;
      raw += ReportLine(i);
      tlm += Tlm(i);
    }
    EXPECT_EQ(run.Stop(SIGKILL), -1);
    EXPECT_EQ(ReadFile(dir / "stdin.raw"), raw);
    EXPECT_EQ(ReadFile(dir / "stdin.tlm"), tlm);
  }
}

// A reader of the rows that goes away (| head) ends the run with status 4
// and one message, not unannounced by SIGPIPE; the line whose row could not
// be shown is in the side files all the same.
TEST(LiveStdin, AReaderThatGoesAwayEndsTheRunWithAMessage) {
  TempDir dir;
  FollowProcess run(SideDirArgs(dir, {"-"}), true);
  EXPECT_TRUE(run.NextRow().starts_with("frame,"));
  ASSERT_TRUE(run.WriteStdin(ReportLine(1)));
  EXPECT_TRUE(run.NextRow().starts_with("1,"));
  run.CloseStdout();
  ASSERT_TRUE(run.WriteStdin(ReportLine(2)));
  EXPECT_EQ(run.Stop(0), 4);
  EXPECT_NE(run.Stderr().find("cannot write the output"), std::string::npos) << run.Stderr();
  EXPECT_EQ(ReadFile(dir / "stdin.raw"), ReportLine(1) + ReportLine(2));
}

// A stop signal while the reader of the rows has stopped reading (a paused
// pager) ends the run as a stop, not as a failed output, and at once: the
// reader gets no more rows, and every line read is in the side files.
TEST(LiveStdin, AStopWhileTheReaderPausesEndsTheRunAsStopped) {
  TempDir dir;
  FollowProcess run(SideDirArgs(dir, {"-"}), true);
  EXPECT_TRUE(run.NextRow().starts_with("frame,"));
  // Rows that nobody reads fill the pipe, until the run waits for room and
  // leaves its input unread.
  std::string fed;
  int sequence = 0;
  bool waiting = false;
  while (!waiting && sequence < 5000) {
    std::string batch;
    for (int i = 0; i < 100; ++i) batch += ReportLine(++sequence);
    ASSERT_TRUE(run.FeedStdin(batch));
    fed += batch;
    waiting = run.StdinStaysUnread(std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(waiting);
  EXPECT_EQ(run.Stop(SIGTERM), 0);
  const std::string err = run.Stderr();
  EXPECT_NE(err.find("stopped by a signal"), std::string::npos) << err;
  EXPECT_EQ(err.find("cannot write the output"), std::string::npos) << err;
  const std::string raw = ReadFile(dir / "stdin.raw");
  EXPECT_FALSE(raw.empty());
  EXPECT_TRUE(fed.starts_with(raw));
  EXPECT_TRUE(raw.ends_with("\r\n"));
}

// Side files already there hold an earlier feed: they are added to, never
// emptied, and the TLM header is not written a second time. An earlier run
// killed in the middle of a line left a fragment, which keeps its bytes and
// gets a line end of its own.
TEST(LiveStdin, EarlierSideFilesAreAddedTo) {
  struct Case {
    const char* name;
    std::string earlierRaw;
    std::string earlierTlm;  // "" : no file
    std::string raw;
    std::string tlm;
  };
  const std::string header = TlmHeader();
  const Case cases[] = {
      {"none", "", "", ReportLine(1) + ReportLine(2), header + Tlm(1) + Tlm(2)},
      {"whole lines", ReportLine(7), header + Tlm(7), ReportLine(7) + ReportLine(1) + ReportLine(2),
       header + Tlm(7) + Tlm(1) + Tlm(2)},
      {"cut in a line", ReportLine(7) + "ORVA-1>AP", header + Tlm(7) + "T#0",
       ReportLine(7) + "ORVA-1>AP\r\n" + ReportLine(1) + ReportLine(2),
       header + Tlm(7) + "T#0\r\n" + Tlm(1) + Tlm(2)},
      {"cut after CR", ReportLine(7) + "ORVA-1>AP\r", header + Tlm(7) + "T#0\r",
       ReportLine(7) + "ORVA-1>AP\r\n" + ReportLine(1) + ReportLine(2),
       header + Tlm(7) + "T#0\r\n" + Tlm(1) + Tlm(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.earlierRaw.empty()) WriteFile(dir / "stdin.raw", c.earlierRaw);
    if (!c.earlierTlm.empty()) WriteFile(dir / "stdin.tlm", c.earlierTlm);
    FollowProcess run(SideDirArgs(dir, {"-"}), true);
    ASSERT_TRUE(run.WriteStdin(ReportLine(1) + "W1AW>APRS:hello\r\n" + ReportLine(2)));
    run.CloseStdin();
    EXPECT_EQ(run.Stop(0), 0);
    EXPECT_EQ(ReadFile(dir / "stdin.raw"), c.raw);
    EXPECT_EQ(ReadFile(dir / "stdin.tlm"), c.tlm);
    EXPECT_FALSE(std::filesystem::exists(dir / ".stdin.raw.lock"));
  }
}

// A line too long to hold is written piece by piece before it is known to be
// accepted; one that is not is cut out of the file again, and only it: the
// earlier archive before it stays whole.
TEST(LiveStdin, ALongLineLeftOutLeavesTheEarlierArchiveWhole) {
  TempDir dir;
  WriteFile(dir / "stdin.raw", ReportLine(7));
  FollowProcess run(SideDirArgs(dir, {"-"}), true);
  ASSERT_TRUE(
      run.WriteStdin(ReportLine(1) + std::string(3 * 1024 * 1024, 'x') + "\r\n" + ReportLine(2)));
  run.CloseStdin();
  EXPECT_EQ(run.Stop(0), 0);
  EXPECT_TRUE(ReadFile(dir / "stdin.raw") == ReportLine(7) + ReportLine(1) + ReportLine(2));
}

// A feed has no end at which to say what was not listed: every frame is
// printed, numbered on past the 2,500 a log file lists.
TEST(LiveStdin, FramesAreNumberedOnPastTheListLimit) {
  TempDir dir;
  FollowProcess run({"--columns", "frame,sequence", "-"}, true);
  std::string feed;
  for (int i = 1; i <= 2502; ++i) feed += ReportLine(i);
  ASSERT_TRUE(run.WriteStdin(feed));
  run.CloseStdin();
  EXPECT_EQ(run.Stop(0), 0);
  const std::string rows = run.Stdout();
  EXPECT_NE(rows.find("\n2502,502\n"), std::string::npos);
  EXPECT_EQ(run.Stderr().find("limit"), std::string::npos) << run.Stderr();
}

// Standard input that is a file is no feed: it is decoded as a one-shot run,
// which replaces the side files when it accepts a line and leaves them as they
// were when it accepts none.
TEST(LiveStdin, AFileOnStandardInputIsDecodedOnce) {
  struct Case {
    const char* name;
    std::string input;  // "" : /dev/null
    int status;
    std::string raw;
  };
  const Case cases[] = {
      {"regular file", ReportLine(1), 0, ReportLine(1)},
      {"/dev/null", "", 1, ReportLine(7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "stdin.raw", ReportLine(7));
    WriteFile(dir / "input", c.input);
    const int input = ::open(c.input.empty() ? "/dev/null" : (dir / "input").c_str(), O_RDONLY);
    ASSERT_GE(input, 0);
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_EQ(::dup2(input, STDIN_FILENO), STDIN_FILENO);
    ::close(input);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const std::string side = dir.path().string();
    const char* argv[] = {"orva-decode", "--raw", "--side-dir", side.c_str(), "-"};
    const int status = RunDecodeCommand(5, argv, out, err);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ReadFile(dir / "stdin.raw"), c.raw);
  }
}

}  // namespace
}  // namespace orva
