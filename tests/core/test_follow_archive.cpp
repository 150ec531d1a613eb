// orva-decode --follow as a station's archive: what its side files hold after
// a crash, a hang-up, a closed pipe, a rotation or a second run.
#include <gtest/gtest.h>

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "cli/decode_command.h"
#include "decoder/side_files.h"
#include "follow_process.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::Append;
using testing::FollowProcess;
using testing::OneShotSideFiles;
using testing::ReadFile;
using testing::ReportLine;
using testing::SideFileBytes;
using testing::TempDir;
using testing::WriteFile;

void ExpectOneShotArchive(const TempDir& dir, const std::string& logBytes) {
  const SideFileBytes expected = OneShotSideFiles(logBytes);
  EXPECT_EQ(ReadFile(dir / "pass.raw"), expected.raw);
  EXPECT_EQ(ReadFile(dir / "pass.tlm"), expected.tlm);
}

// Descriptors of the child that still point at deleted files.
std::vector<std::string> DeletedFilesOpen(pid_t pid) {
  std::vector<std::string> deleted;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds)) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(entry.path().c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string name(target, static_cast<std::size_t>(n));
    if (name.ends_with(" (deleted)")) deleted.push_back(name);
  }
  return deleted;
}

TEST(FollowArchive, SigkillLeavesEveryLineOfThePrintedRowsInTheSideFiles) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  WriteFile(log, "");
  FollowProcess follow({"--follow", "--raw", "--tlm", log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,status_bits,"));
  // The header is on the disk before any line arrives.
  EXPECT_EQ(ReadFile(dir / "pass.tlm"),
            TlmHeaderLine1() + "\r\n" + std::string(kTlmHeaderLine2) + "\r\n\r\n");

  std::string bytes =
      "ORVA-1>APRS:beacon without a report\r\nOTHER>APRS:T#100,1,2,3,4,5,00000000\r\n";
  for (int i = 1; i <= 3; ++i) bytes += ReportLine(i);
  Append(log, bytes);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(follow.NextRow().starts_with(std::to_string(i) + ","));
  for (int i = 4; i <= 6; ++i) {
    Append(log, ReportLine(i));
    bytes += ReportLine(i);
    EXPECT_TRUE(follow.NextRow().starts_with(std::to_string(i) + ","));
  }

  EXPECT_EQ(follow.Stop(SIGKILL), -1);
  ExpectOneShotArchive(dir, bytes);
}

// How a run ends, and what it must say and return.
struct EndCase {
  const char* name;
  int signal;        // sent after the rows were read; 0 for none
  bool closeStdout;  // the reader of the rows goes away first
  int status;
  const char* stderrHas;  // "" when nothing in particular
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class FollowEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(FollowEnd, LeavesTheArchiveOfAOneShotRun) {
  const EndCase& c = GetParam();
  TempDir dir;
  const std::string log = dir / "pass.txt";
  // The last line has no line end yet: it is decoded at the end all the same.
  const std::string bytes = ReportLine(1) + ReportLine(2) + "ORVA-1>APRS:T#003,7,2,3,4,5,01000000";
  WriteFile(log, bytes);
  FollowProcess follow({"--follow", "--raw", "--tlm", log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
  EXPECT_TRUE(follow.NextRow().starts_with("1,"));
  EXPECT_TRUE(follow.NextRow().starts_with("2,"));
  if (c.closeStdout) follow.CloseStdout();

  EXPECT_EQ(follow.Stop(c.signal), c.status);
  if (!c.closeStdout) {
    EXPECT_TRUE(follow.NextRow().starts_with("3,01000000,")) << "held line";
  }
  EXPECT_NE(follow.Stderr().find(c.stderrHas), std::string::npos) << follow.Stderr();
  ExpectOneShotArchive(dir, bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, FollowEnd,
                         ::testing::Values(EndCase{"Sigint", SIGINT, false, 0, ""},
                                           EndCase{"Sigterm", SIGTERM, false, 0, ""},
                                           EndCase{"Hangup", SIGHUP, false, 0, "hang-up"},
                                           EndCase{"ClosedStdout", 0, true, 4,
                                                   "cannot write the output: Broken pipe"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FollowArchive, AReaderThatGoesAwayWhileRowsPourOutStillGetsAWholeArchive) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  std::string bytes;
  for (int i = 1; i <= 20000; ++i) bytes += ReportLine(i);
  WriteFile(log, bytes);
  FollowProcess follow({"--follow", "--raw", "--tlm", log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
  follow.CloseStdout();
  EXPECT_EQ(follow.Stop(0), 4);
  ExpectOneShotArchive(dir, bytes);
}

TEST(FollowArchive, SigtermEndsARunWhoseReaderStalled) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  std::string bytes;
  for (int i = 1; i <= 20000; ++i) bytes += ReportLine(i);
  WriteFile(log, bytes);
  // Nobody reads the rows: the pipe fills and stays full.
  FollowProcess follow({"--follow", "--raw", log});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadFile(dir / "pass.raw").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  const std::string raw = ReadFile(dir / "pass.raw");
  EXPECT_TRUE(raw.ends_with("\r\n"));
  EXPECT_TRUE(OneShotSideFiles(bytes).raw.starts_with(raw));
}

TEST(FollowArchive, ReadsARenamedLogToItsEndAndLetsItGo) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  const std::string old = dir / "pass.txt.1";
  WriteFile(log, ReportLine(1));
  FollowProcess follow({"--follow", "--raw", "--tlm", log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
  EXPECT_TRUE(follow.NextRow().starts_with("1,"));

  // Rename-and-create rotation; the writer still appends to the old file a
  // little after the new one appeared.
  std::filesystem::rename(log, old);
  Append(old, ReportLine(2));
  WriteFile(log, ReportLine(4));
  Append(old, ReportLine(3));
  Append(old, ReportLine(30).substr(0, 20));
  Append(old, ReportLine(30).substr(20));
  for (const int sequence : {2, 3, 30, 4}) {
    const std::string row = follow.NextRow();
    EXPECT_NE(row.find("T#" + ReportLine(sequence).substr(14, 3)), std::string::npos) << row;
  }

  std::filesystem::remove(old);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!DeletedFilesOpen(follow.pid()).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(DeletedFilesOpen(follow.pid()), std::vector<std::string>{});

  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  EXPECT_NE(follow.Stderr().find("was replaced"), std::string::npos);
  ExpectOneShotArchive(
      dir, ReportLine(1) + ReportLine(2) + ReportLine(3) + ReportLine(30) + ReportLine(4));
}

// Two receivers' logs of the same file name, their followers given one folder
// for their side files (as a service would be without a folder per instance):
// the second is refused at its start, the first one's archive holds only its
// own lines.
TEST(FollowArchive, FollowersOfSameNamedLogsNeverShareAnArchive) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  std::filesystem::create_directories(dir / "state");
  WriteFile(dir / "a/pass.txt", ReportLine(1));
  WriteFile(dir / "b/pass.txt", ReportLine(2));
  FollowProcess first(
      {"--follow", "--raw", "--tlm", "--side-dir", dir / "state", dir / "a/pass.txt"});
  EXPECT_TRUE(first.NextRow().starts_with("frame,"));
  EXPECT_TRUE(first.NextRow().starts_with("1,"));
  FollowProcess second(
      {"--follow", "--raw", "--tlm", "--side-dir", dir / "state", dir / "b/pass.txt"});
  EXPECT_EQ(second.Stop(0), 2);
  EXPECT_NE(second.Stderr().find("is being written by another run"), std::string::npos)
      << second.Stderr();
  EXPECT_EQ(first.Stop(SIGTERM), 0);
  EXPECT_EQ(ReadFile(dir / "state/pass.raw"), OneShotSideFiles(ReportLine(1)).raw);
}

// A log rewritten in place while followed (`cp other.log pass.txt`: the same
// file, emptied and filled again past where reading stood): the new file is
// read from its beginning, its line numbers its own.
TEST(FollowArchive, ALogRewrittenInPlaceIsReadAgainFromItsBeginning) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  std::string first;
  for (int i = 1; i <= 10; ++i) first += ReportLine(i);
  WriteFile(log, first);
  FollowProcess follow({"--follow", "--raw", "--tlm", "--columns", "frame,line,sequence", log});
  EXPECT_EQ(follow.NextRow(), "frame,line,sequence");
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(follow.NextRow(), std::to_string(i) + "," + std::to_string(i) + ",0" +
                                    (i < 10 ? "0" : "") + std::to_string(i));
  std::string second;
  for (int i = 101; i <= 130; ++i) second += ReportLine(i);
  ::truncate(log.c_str(), 0);
  Append(log, second);
  for (int i = 101; i <= 130; ++i) {
    EXPECT_EQ(follow.NextRow(),
              std::to_string(i - 90) + "," + std::to_string(i - 100) + "," + std::to_string(i));
  }
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  EXPECT_NE(follow.Stderr().find("reading it again from its beginning"), std::string::npos)
      << follow.Stderr();
  ExpectOneShotArchive(dir, first + second);
}

// A receiver started as `receiver >> pass.txt` keeps writing into its old
// file after a `create` rotation: the follower reads it on as long as it
// grows, past the usual limit, and says why.
TEST(FollowArchive, AWriterThatKeepsTheOldFileLosesNothing) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  WriteFile(log, ReportLine(1));
  FollowProcess follow({"--follow", "--raw", "--tlm", log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
  EXPECT_TRUE(follow.NextRow().starts_with("1,"));
  std::filesystem::rename(log, dir / "pass.txt.1");
  WriteFile(log, "");
  std::string bytes = ReportLine(1);
  for (int i = 2; i <= 14; ++i) {
    Append(dir / "pass.txt.1", ReportLine(i));
    bytes += ReportLine(i);
    EXPECT_TRUE(follow.NextRow().starts_with(std::to_string(i) + ","));
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  EXPECT_TRUE(follow.WaitForStderr("which was rotated away: its writer never reopened"));
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  ExpectOneShotArchive(dir, bytes);
}

TEST(FollowArchive, WaitsForALogThatDoesNotExistYet) {
  TempDir dir;
  const std::string log = dir / "later/pass.txt";
  FollowProcess follow({"--follow", "--format", "jsonl", "--tlm", log});
  EXPECT_TRUE(follow.WaitForStderr("does not exist yet"));
  std::filesystem::create_directory(dir / "later");
  WriteFile(log, ReportLine(7));
  EXPECT_TRUE(follow.NextRow().starts_with("{\"frame\":1,"));
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  EXPECT_EQ(ReadFile(dir / "later/pass.tlm"), OneShotSideFiles(ReportLine(7)).tlm);
}

TEST(FollowArchive, AFolderIsStillAnError) {
  TempDir dir;
  FollowProcess follow({"--follow", dir.path().string()});
  EXPECT_EQ(follow.Stop(0), 2);
  EXPECT_NE(follow.Stderr().find("Is a directory"), std::string::npos);
}

TEST(FollowArchive, ASecondRunLeavesTheSideFilesOfTheFirstAlone) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  const std::string bytes = ReportLine(1) + ReportLine(2);
  WriteFile(log, bytes);
  FollowProcess follow({"--follow", "--raw", "--tlm", log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
  EXPECT_TRUE(follow.NextRow().starts_with("1,"));
  EXPECT_TRUE(follow.NextRow().starts_with("2,"));

  // A one-shot run of the same log, and a second live one.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const char* argv[] = {"orva-decode", "--raw", "--tlm", log.c_str()};
  EXPECT_EQ(RunDecodeCommand(4, argv, out, err), 3);
  std::rewind(err);
  char text[4096] = {};
  const std::string messages(text, std::fread(text, 1, sizeof text - 1, err));
  std::fclose(out);
  std::fclose(err);
  EXPECT_NE(messages.find(dir / "pass.raw" + " was not written: another run is writing it"),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find(dir / "pass.tlm" + " was not written: another run is writing it"),
            std::string::npos)
      << messages;

  // A second follower of the same side files does not start at all.
  FollowProcess second({"--follow", "--raw", log});
  EXPECT_EQ(second.Stop(0), 2);
  EXPECT_NE(second.Stderr().find(dir / "pass.raw" + " is being written by another run (it holds " +
                                 dir / ".pass.raw.lock"),
            std::string::npos)
      << second.Stderr();
  EXPECT_EQ(second.Stdout(), "");

  Append(log, ReportLine(3));
  EXPECT_TRUE(follow.NextRow().starts_with("3,"));
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  ExpectOneShotArchive(dir, bytes + ReportLine(3));
}

// A named pipe has no end to wait at: opening or reading it would block the
// run where no stop signal is heard. It is refused at once, a writer or not.
TEST(FollowArchive, APipeIsRefusedInsteadOfBlockingTheRun) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  FollowProcess follow({"--follow", "--raw", log});
  EXPECT_TRUE(follow.WaitForStderr("--follow needs a log file"));
  EXPECT_EQ(follow.Stop(0), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "pass.raw"));
}

// A named pipe in a side file's place would hold the follower in its opening,
// deaf to every stop signal: it is refused, and the run goes on and stops.
TEST(FollowArchive, ASideFileThatIsAPipeIsRefusedAndTheRunStillStops) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  WriteFile(log, ReportLine(1));
  ASSERT_EQ(::mkfifo((dir / "pass.raw").c_str(), 0600), 0);
  FollowProcess follow({"--follow", "--raw", "--tlm", log});
  EXPECT_TRUE(follow.WaitForStderr("it is a named pipe, not a regular file"));
  EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
  EXPECT_TRUE(follow.NextRow().starts_with("1,"));
  EXPECT_EQ(follow.Stop(SIGTERM), 3);
  EXPECT_TRUE(ReadFile(dir / "pass.tlm").ends_with("T#001,1,2,3,4,5,00000000\r\n"));
}

// A receiver's feed on standard input: a stop signal ends the input, not the
// run, so what had arrived is decoded, printed and archived.
TEST(FollowArchive, AStopSignalEndsStandardInputOnTheNormalPath) {
  const std::string feed =
      ReportLine(1) + ReportLine(2) + "ORVA-2>APRS:T#009,1,2,3,4,5,00000000\r\n" + ReportLine(3);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    FollowProcess run({"--raw", "--tlm", "--side-dir", dir.path().string(), "-"}, true);
    ASSERT_TRUE(run.WriteStdin(feed));
    EXPECT_EQ(run.Stop(signal), 0);
    const std::string rows = run.Stdout();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4) << rows;  // the header and 3 rows
    EXPECT_NE(rows.find("\n3,"), std::string::npos) << rows;
    const SideFileBytes expected = OneShotSideFiles(feed);
    EXPECT_EQ(ReadFile(dir / "stdin.raw"), expected.raw);
    EXPECT_EQ(ReadFile(dir / "stdin.tlm"), expected.tlm);
    EXPECT_NE(run.Stderr().find("stopped by a signal"), std::string::npos);
  }
}

}  // namespace
}  // namespace orva
