// orva-decode --follow started again: after a crash, a restart or rotations,
// the archive holds every accepted line exactly once and no row comes twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "cli/decode_command.h"
#include "follow_process.h"
#include "station/archive_state.h"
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

std::string Reports(int from, int to) {
  std::string bytes;
  for (int i = from; i <= to; ++i) bytes += ReportLine(i);
  return bytes;
}

void ExpectArchiveOf(const std::string& folder, const std::string& logBytes) {
  const SideFileBytes expected = OneShotSideFiles(logBytes);
  EXPECT_EQ(ReadFile(folder + "/pass.raw"), expected.raw);
  EXPECT_EQ(ReadFile(folder + "/pass.tlm"), expected.tlm);
}

// The sequence field of a default CSV row ("T#007,..." in its report cell).
std::string SequenceOf(const std::string& row) {
  const std::size_t at = row.find("T#");
  return at == std::string::npos ? row : row.substr(at + 2, 3);
}

// Reads `count` rows; each must carry the next of `sequences`.
void ExpectRows(FollowProcess& follow, int from, int to) {
  for (int i = from; i <= to; ++i) {
    const std::string row = follow.NextRow();
    char expected[8];
    std::snprintf(expected, sizeof expected, "%03d", i % 1000);
    EXPECT_EQ(SequenceOf(row), expected) << row;
    EXPECT_TRUE(row.starts_with(std::to_string(i) + ",")) << "frame numbers go on: " << row;
  }
}

// What happens to the log while no follower runs.
enum class WhileDown {
  Appended,
  Rotated,
  RotatedAndDeleted,
  CopiedAndTruncated,         // copytruncate: the copy pass.txt.1 holds line 7
  CopiedTruncatedCompressed,  // and the copy was compressed at once
  RewrittenInPlace,           // other lines copied over the log, longer than before
};

struct RestartCase {
  const char* name;
  WhileDown whileDown;
  const char* stderrHas;
  int firstSequence;  // of the rows after the restart (frames go on from 7)
};

void PrintTo(const RestartCase& c, std::ostream* os) {
  *os << c.name;
}

class FollowRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(FollowRestart, KillNineAndRestartLosesAndRepeatsNothing) {
  const RestartCase& c = GetParam();
  TempDir dir;
  const std::string log = dir / "pass.txt";
  std::string archived = Reports(1, 5);
  WriteFile(log, archived);
  {
    FollowProcess follow({"--follow", "--raw", "--tlm", log});
    EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
    ExpectRows(follow, 1, 5);
    Append(log, ReportLine(6));
    archived += ReportLine(6);
    ExpectRows(follow, 6, 6);
    EXPECT_EQ(follow.Stop(SIGKILL), -1);
  }

  // The receiver goes on while the follower is down.
  const std::string padding = "OTHER>APRS:a line of another station, longer than a report\r\n";
  if (c.whileDown == WhileDown::RewrittenInPlace) {
    // The same inode, more bytes than before, other bytes where it stopped.
    WriteFile(log,
              padding + padding + padding + padding + padding + padding + padding + Reports(7, 9));
    archived += Reports(7, 9);
  } else {
    Append(log, ReportLine(7));
  }
  if (c.whileDown == WhileDown::CopiedAndTruncated ||
      c.whileDown == WhileDown::CopiedTruncatedCompressed) {
    std::filesystem::copy_file(log, dir / "pass.txt.1");
    WriteFile(log, Reports(8, 9));
    if (c.whileDown == WhileDown::CopiedAndTruncated) {
      archived += Reports(7, 9);
    } else {
      ASSERT_EQ(std::system(("gzip " + dir / "pass.txt.1").c_str()), 0);
      archived += Reports(8, 9);
    }
  } else if (c.whileDown == WhileDown::RewrittenInPlace) {
  } else if (c.whileDown != WhileDown::Appended) {
    std::filesystem::rename(log, dir / "pass.txt.1");
    Append(dir / "pass.txt.1", ReportLine(8));
    WriteFile(log, ReportLine(9));
    archived += c.whileDown == WhileDown::Rotated ? Reports(7, 9) : ReportLine(9);
    if (c.whileDown == WhileDown::RotatedAndDeleted) std::filesystem::remove(dir / "pass.txt.1");
  } else {
    archived += ReportLine(7);
    Append(log, Reports(8, 9));
    archived += Reports(8, 9);
  }

  FollowProcess again({"--follow", "--raw", "--tlm", log});
  EXPECT_TRUE(again.NextRow().starts_with("frame,"));
  // The lines of a deleted or compressed file are out of reach; the numbering
  // goes on.
  for (int sequence = c.firstSequence, frame = 7; sequence <= 9; ++sequence, ++frame) {
    const std::string row = again.NextRow();
    EXPECT_EQ(SequenceOf(row), "00" + std::to_string(sequence)) << row;
    EXPECT_TRUE(row.starts_with(std::to_string(frame) + ",")) << row;
  }
  Append(log, ReportLine(10));
  archived += ReportLine(10);
  const std::string row = again.NextRow();
  EXPECT_EQ(SequenceOf(row), "010") << row;
  EXPECT_EQ(again.Stop(SIGTERM), 0);
  EXPECT_EQ(again.Stdout(), "") << "no row comes twice";
  EXPECT_NE(again.Stderr().find(c.stderrHas), std::string::npos) << again.Stderr();
  ExpectArchiveOf(dir.path().string(), archived);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FollowRestart,
    ::testing::Values(
        RestartCase{"Appended", WhileDown::Appended, "Taking up", 7},
        RestartCase{"Rotated", WhileDown::Rotated, "Taking up", 7},
        RestartCase{"RotatedAndDeleted", WhileDown::RotatedAndDeleted, "no longer beside", 9},
        RestartCase{"CopiedAndTruncated", WhileDown::CopiedAndTruncated, "was copied to", 7},
        RestartCase{"CopiedTruncatedCompressed", WhileDown::CopiedTruncatedCompressed,
                    "pass.txt.1.gz is compressed, out of reach", 8},
        RestartCase{"RewrittenInPlace", WhileDown::RewrittenInPlace, "no rotated copy", 7}),
    [](const auto& info) { return std::string(info.param.name); });

// logrotate's own copytruncate while the follower is down, with and without
// compressing the copy: the copy's lines are taken up, or said to be out of
// reach.
TEST(FollowResume, LogrotateCopytruncateWhileDown) {
  if (std::system("command -v logrotate >/dev/null 2>&1 || test -x /usr/sbin/logrotate") != 0) {
    GTEST_SKIP() << "logrotate is not installed";
  }
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compress" : "plain");
    TempDir dir;
    const std::string log = dir / "pass.txt";
    WriteFile(log, Reports(1, 3));
    {
      FollowProcess follow({"--follow", "--raw", "--tlm", log});
      EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
      ExpectRows(follow, 1, 3);
      EXPECT_EQ(follow.Stop(SIGKILL), -1);
    }
    Append(log, Reports(4, 5));
    WriteFile(dir / "rotate.conf",
              log + " {\n  copytruncate\n  rotate 3\n" + (compress ? "  compress\n" : "") + "}\n");
    const std::string rotate =
        "PATH=$PATH:/usr/sbin logrotate -f -s " + dir / "rotate.state" + " " + dir / "rotate.conf";
    ASSERT_EQ(std::system(rotate.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(log + (compress ? ".1.gz" : ".1")));
    Append(log, ReportLine(6));

    FollowProcess again({"--follow", "--raw", "--tlm", log});
    EXPECT_TRUE(again.NextRow().starts_with("frame,"));
    const int first = compress ? 6 : 4;
    for (int sequence = first, frame = 4; sequence <= 6; ++sequence, ++frame) {
      const std::string row = again.NextRow();
      EXPECT_EQ(SequenceOf(row), "00" + std::to_string(sequence)) << row;
      EXPECT_TRUE(row.starts_with(std::to_string(frame) + ",")) << row;
    }
    EXPECT_EQ(again.Stop(SIGTERM), 0);
    EXPECT_NE(again.Stderr().find(compress ? "pass.txt.1.gz is compressed, out of reach"
                                           : "was copied to " + log + ".1"),
              std::string::npos)
        << again.Stderr();
    ExpectArchiveOf(dir.path().string(), compress ? Reports(1, 3) + ReportLine(6) : Reports(1, 6));
  }
}

// Killed while it catches up on a long log: whatever it had archived, the
// next run adds the rest once, and the rows of both runs never overlap.
TEST(FollowResume, AKillWhileCatchingUpLeavesNothingTwice) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  const std::string bytes = Reports(1, 30000);
  WriteFile(log, bytes);
  std::set<long long> frames;
  // A killed run may have written part of its last row: only whole rows count.
  auto take = [&frames](const std::string& rows) {
    std::istringstream in(rows.substr(0, rows.rfind('\n') + 1));
    std::string row;
    while (std::getline(in, row)) {
      if (row.starts_with("frame,") || row.empty()) continue;
      const long long frame = std::stoll(row.substr(0, row.find(',')));
      EXPECT_TRUE(frames.insert(frame).second) << "frame " << frame << " came twice";
    }
  };
  {
    FollowProcess follow({"--follow", "--raw", "--tlm", log});
    for (int i = 0; i < 2000; ++i) take(follow.NextRow() + "\n");
    EXPECT_EQ(follow.Stop(SIGKILL), -1);
    take(follow.Stdout());
  }
  FollowProcess again({"--follow", "--raw", "--tlm", log});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!frames.contains(30000) && std::chrono::steady_clock::now() < deadline) {
    const std::string row = again.NextRow();
    if (row == "<timeout>" || row == "<end>") break;
    take(row + "\n");
  }
  EXPECT_EQ(again.Stop(SIGTERM), 0);
  take(again.Stdout());
  EXPECT_TRUE(frames.contains(30000));
  EXPECT_NE(again.Stderr().find("Taking up"), std::string::npos) << again.Stderr();
  ExpectArchiveOf(dir.path().string(), bytes);
}

// One follower archiving the RAW file, another the TLM file of the same log,
// in turn: each takes up where its own archive stopped.
TEST(FollowResume, FollowersWithDifferentSideFilesKeepRecordsOfTheirOwn) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  WriteFile(log, Reports(1, 3));
  for (const char* kind : {"--raw", "--tlm"}) {
    FollowProcess follow({"--follow", kind, log});
    EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
    ExpectRows(follow, 1, 3);
    EXPECT_EQ(follow.Stop(SIGTERM), 0);
  }
  Append(log, ReportLine(4));
  for (const char* kind : {"--raw", "--tlm"}) {
    FollowProcess again({"--follow", kind, log});
    EXPECT_TRUE(again.NextRow().starts_with("frame,"));
    ExpectRows(again, 4, 4);
    EXPECT_EQ(again.Stop(SIGTERM), 0);
    EXPECT_EQ(again.Stdout(), "") << kind;
    EXPECT_NE(again.Stderr().find("Taking up"), std::string::npos) << again.Stderr();
  }
  EXPECT_TRUE(std::filesystem::exists(dir / ".pass.raw.follow"));
  EXPECT_TRUE(std::filesystem::exists(dir / ".pass.tlm.follow"));
  ExpectArchiveOf(dir.path().string(), Reports(1, 4));
}

TEST(FollowResume, FromStartReadsTheLogAgainAndKeepsTheOldFilesAside) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  WriteFile(log, Reports(1, 2));
  {
    FollowProcess follow({"--follow", "--raw", "--tlm", log});
    EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
    ExpectRows(follow, 1, 2);
    EXPECT_EQ(follow.Stop(SIGTERM), 0);
  }
  const std::string earlierRaw = ReadFile(dir / "pass.raw");
  Append(log, ReportLine(3));

  FollowProcess again({"--follow", "--from-start", "--raw", "--tlm", log});
  EXPECT_TRUE(again.NextRow().starts_with("frame,"));
  ExpectRows(again, 1, 3);
  EXPECT_EQ(again.Stop(SIGTERM), 0);
  ExpectArchiveOf(dir.path().string(), Reports(1, 3));
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("pass.raw.before-")) {
      ++aside;
      EXPECT_EQ(ReadFile(entry.path().string()), earlierRaw);
    }
  }
  EXPECT_EQ(aside, 1);
  EXPECT_NE(again.Stderr().find("was kept as"), std::string::npos) << again.Stderr();
}

// A record that is missing, damaged or does not fit the side files is never a
// reason to empty them: the follower compares them with the log and adds only
// what they do not hold.
TEST(FollowResume, AnUnusableRecordNeitherEmptiesNorDoublesTheArchive) {
  const char* const damages[] = {"", "garbage\n", "orva-decode follow state 1\nlatest dev=1\n"};
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    TempDir dir;
    const std::string log = dir / "pass.txt";
    WriteFile(log, Reports(1, 3));
    {
      FollowProcess follow({"--follow", "--raw", "--tlm", log});
      EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
      ExpectRows(follow, 1, 3);
      EXPECT_EQ(follow.Stop(SIGKILL), -1);
    }
    const std::string state = dir / ".pass.follow";
    ASSERT_TRUE(std::filesystem::exists(state));
    if (*damage == '\0') {
      std::filesystem::remove(state);
    } else {
      WriteFile(state, damage);
    }
    Append(log, ReportLine(4));
    FollowProcess again({"--follow", "--raw", "--tlm", log});
    EXPECT_TRUE(again.NextRow().starts_with("frame,"));
    ExpectRows(again, 1, 4);  // without a record every row is shown again
    EXPECT_EQ(again.Stop(SIGTERM), 0);
    EXPECT_NE(again.Stderr().find("only the lines they do not already hold are added"),
              std::string::npos)
        << again.Stderr();
    ExpectArchiveOf(dir.path().string(), Reports(1, 4));
  }
}

// Whether the process holds the file at `path` open; waits for it a while.
bool HoldsOpen(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      if (std::filesystem::read_symlink(entry.path(), error) == path) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Two rotations within the time the follower waits for a renamed file's
// writer, the second once the follower has seen the first: every file is
// read in turn.
TEST(FollowRotation, TwoRotationsInQuickSuccessionSkipNoFile) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  WriteFile(log, Reports(1, 2));
  FollowProcess follow({"--follow", "--raw", "--tlm", log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
  ExpectRows(follow, 1, 2);

  std::filesystem::rename(log, dir / "pass.txt.1");
  WriteFile(log, Reports(3, 4));
  // The follower has seen the new file once it holds it open.
  EXPECT_TRUE(HoldsOpen(follow.pid(), log));
  std::filesystem::rename(dir / "pass.txt.1", dir / "pass.txt.2");
  std::filesystem::rename(log, dir / "pass.txt.1");
  Append(dir / "pass.txt.1", ReportLine(5));
  WriteFile(log, Reports(6, 7));

  ExpectRows(follow, 3, 7);
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  ExpectArchiveOf(dir.path().string(), Reports(1, 7));
}

// The line column is the line's number in the file it was read from, and the
// log column that file's name.
TEST(FollowRotation, TheLineColumnCountsInEachFile) {
  TempDir dir;
  const std::string log = dir / "pass.txt";
  WriteFile(log, "OTHER>APRS:hello\r\n" + Reports(1, 2));
  FollowProcess follow({"--follow", "--columns", "log,line,frame", log});
  EXPECT_EQ(follow.NextRow(), "log,line,frame");
  EXPECT_EQ(follow.NextRow(), log + ",2,1");
  EXPECT_EQ(follow.NextRow(), log + ",3,2");

  std::filesystem::rename(log, dir / "pass.txt.1");
  WriteFile(log, ReportLine(4));
  Append(dir / "pass.txt.1", ReportLine(3));
  EXPECT_EQ(follow.NextRow(), dir / "pass.txt.1" + ",4,3");
  EXPECT_EQ(follow.NextRow(), log + ",1,4");
  Append(log, "OTHER>APRS:hello\r\n" + ReportLine(5));
  EXPECT_EQ(follow.NextRow(), log + ",3,5");
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
}

// A side folder on a small file system that fills and then frees: the rows go
// on, the lines wait, and once there is room the archive is whole again.
TEST(FollowFullDisk, TheArchiveStopsAndResumesWithoutLosingALine) {
  TempDir dir;
  const std::string side = dir / "side";
  std::filesystem::create_directory(side);
  if (::mount("tmpfs", side.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{side};
  const std::string log = dir / "pass.txt";
  WriteFile(log, Reports(1, 2));
  FollowProcess follow({"--follow", "--raw", "--tlm", "--side-dir", side, log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
  ExpectRows(follow, 1, 2);

  // Fill the file system to its last byte.
  {
    std::FILE* filler = std::fopen((side + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }
  Append(log, Reports(3, 200));
  ExpectRows(follow, 3, 200);
  EXPECT_TRUE(follow.WaitForStderr("archive " + side + "/pass.raw stopped: No space left"));

  std::filesystem::remove(side + "/filler");
  Append(log, ReportLine(201));
  ExpectRows(follow, 201, 201);
  EXPECT_TRUE(
      follow.WaitForStderr("pass.raw resumed: the held lines were written, and no line "
                           "was lost"));
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  ExpectArchiveOf(side, Reports(1, 201));
}

}  // namespace
}  // namespace orva
