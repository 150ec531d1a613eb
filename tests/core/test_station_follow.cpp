#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "follow_process.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::Append;
using testing::FollowProcess;
using testing::TempDir;
using testing::WriteFile;

constexpr const char* kRowStart = "{\"frame\":";

TEST(StationFollow, EachRowUsesTheDefinitionsReceivedBeforeIt) {
  TempDir dir;
  const std::string log = dir / "aprs.txt";
  // The EQNS before --since still calibrates; the report before it gives no
  // row; the last line is still being written.
  WriteFile(log,
            "2024-06-01 09:00:00 N0SET>APRS::W1ABC-11 :EQNS.0,2,0\n"
            "2024-06-01 09:00:05 W1ABC-11>APRS:T#001,10\n"
            "2024-06-01 09:59:00 DL2QX-9>APRS:T#500,1,2,3,4,5\n"
            "2024-06-01 10:00:00 W1ABC-11>APRS:T#002,10\n"
            "2024-06-01 10:00:05 W1ABC-11>APRS:T#0");
  FollowProcess follow({"--station", "w1abc-11", "--follow", "--format", "jsonl", "--since",
                        "2024-06-01T10:00", "--raw", "--tlm", log});
  EXPECT_EQ(follow.NextRow(),
            "{\"frame\":1,\"line\":4,\"time\":\"2024-06-01 10:00:00\",\"station\":\"W1ABC-11\","
            "\"sequence\":\"002\",\"analog\":[10],\"values\":{\"A1\":20},"
            "\"definitions\":{\"EQNS\":1},\"notes\":[\"values-short\"]}");

  Append(log, "03,7\n2024-06-01 10:00:10 W1ABC-11>APRS::W1ABC-11 :PARM.Vbat\n");
  EXPECT_TRUE(follow.NextRow().starts_with(
      "{\"frame\":2,\"line\":5,\"time\":\"2024-06-01 10:00:05\",\"station\":\"W1ABC-11\","
      "\"sequence\":\"003\",\"analog\":[7],\"values\":{\"A1\":14},"));
  Append(log, "2024-06-01 10:00:20 W1ABC-11>APRS:T#004,21\n");
  EXPECT_TRUE(follow.NextRow().starts_with(
      "{\"frame\":3,\"line\":7,\"time\":\"2024-06-01 10:00:20\",\"station\":\"W1ABC-11\","
      "\"sequence\":\"004\",\"analog\":[21],\"values\":{\"Vbat\":42},"
      "\"definitions\":{\"PARM\":6,\"EQNS\":1}"));

  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  // The row-less ORVA run the follower reads the log with has nothing to say.
  EXPECT_EQ(follow.Stderr(), "");
  EXPECT_EQ(follow.Stdout().find(kRowStart), std::string::npos);
  // The station's lines of the range, as a run over the log without --follow
  // writes them.
  EXPECT_EQ(testing::ReadFile(dir / "aprs.raw"),
            "2024-06-01 10:00:00 W1ABC-11>APRS:T#002,10\r\n"
            "2024-06-01 10:00:05 W1ABC-11>APRS:T#003,7\r\n"
            "2024-06-01 10:00:10 W1ABC-11>APRS::W1ABC-11 :PARM.Vbat\r\n"
            "2024-06-01 10:00:20 W1ABC-11>APRS:T#004,21\r\n");
  EXPECT_TRUE(
      testing::ReadFile(dir / "aprs.tlm").ends_with("\r\n\r\nT#002,10\r\nT#003,7\r\nT#004,21\r\n"));
}

TEST(StationFollow, TheCsvHeaderComesWithTheFirstRowAndAMissingLogIsWaitedFor) {
  TempDir dir;
  const std::string log = dir / "later.txt";
  FollowProcess follow({"--station", "W1ABC-11", "--follow", "--columns", "frame,A1,B1", log});
  EXPECT_TRUE(follow.WaitForStderr("does not exist yet"));
  WriteFile(log, "W1ABC-11>APRS::W1ABC-11 :PARM.Vbat,,,,,Heater\nK1XX>APRS:T#001,1\n");
  Append(log, "W1ABC-11>APRS:T#001,1,2,3,4,5,1\n");
  EXPECT_EQ(follow.NextRow(), "frame,Vbat,Heater");
  EXPECT_EQ(follow.NextRow(), "1,1,1");
  EXPECT_EQ(follow.Stop(SIGINT), 0);
}

// After a rotation the line numbers count in the file each line is read
// from, as ORVA's rows do.
TEST(StationFollow, LineNumbersCountInEachFileOfARotation) {
  TempDir dir;
  const std::string log = dir / "aprs.txt";
  WriteFile(log, "K1XX>APRS:hello\nW1ABC-11>APRS:T#001,1\n");
  FollowProcess follow({"--station", "W1ABC-11", "--follow", "--format", "jsonl", log});
  EXPECT_TRUE(follow.NextRow().starts_with("{\"frame\":1,\"line\":2,"));
  std::filesystem::rename(log, dir / "aprs.txt.1");
  WriteFile(log, "W1ABC-11>APRS:T#003,3\n");
  Append(dir / "aprs.txt.1", "W1ABC-11>APRS:T#002,2\n");
  EXPECT_TRUE(follow.NextRow().starts_with("{\"frame\":2,\"line\":3,"));
  EXPECT_TRUE(follow.NextRow().starts_with("{\"frame\":3,\"line\":1,"));
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
}

// A station's follower asked to start afresh (--from-start) sets the earlier
// side files aside and says where they went; without it, it takes up its
// archive as ORVA's follower does.
TEST(StationFollow, TheEarlierArchiveIsSetAsideAndNamed) {
  TempDir dir;
  const std::string log = dir / "aprs.txt";
  WriteFile(log, "W1ABC-11>APRS:T#001,1\n");
  WriteFile(dir / "aprs.raw", "earlier\r\n");
  FollowProcess follow({"--station", "W1ABC-11", "--follow", "--from-start", "--raw", log});
  EXPECT_TRUE(follow.NextRow().starts_with("frame,"));
  EXPECT_TRUE(follow.WaitForStderr("aprs.raw.before-"));
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  EXPECT_EQ(testing::ReadFile(dir / "aprs.raw"), "W1ABC-11>APRS:T#001,1\r\n");
}

}  // namespace
}  // namespace orva
