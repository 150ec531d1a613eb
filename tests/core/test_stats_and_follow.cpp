/*
 * Runs orva-decode with --stats in this process on fixture logs, its output caught in a memory
 * stream, and as a --follow child through FollowProcess on logs the test writes, grows mid-line
 * and truncates. It checks each row as it arrives, the messages, and the .raw and .tlm side files
 * left beside the log.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cli/decode_command.h"
#include "follow_process.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::Append;
using testing::FollowProcess;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// argc 5 is the count of argv's entries; messages go to a temporary file that is dropped.
std::string Stats(const std::string& format) {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buf, &size);
  std::FILE* err = std::tmpfile();
  const std::string log = std::string(ORVA_FIXTURES) + "/sequence_gaps.txt";
  const char* argv[] = {"orva-decode", "--stats", "--format", format.c_str(), log.c_str()};
  EXPECT_EQ(RunDecodeCommand(5, argv, out, err), 0);
  // open_memstream fills buf and size only on flush or close, so out is closed before they are
  // read; the caller then frees buf.
  std::fclose(out);
  std::fclose(err);
  std::string text(buf, size);
  std::free(buf);
  return text;
}

// Of eleven lines ten are reports; missing 1047 is 1 + 1 + 2 + 94 + 949, the last gap being 101 to
// 999, then 000, then 001 to 049.
TEST(Stats, CountsGapsDuplicatesWrapsAndFrameTypes) {
  const std::string json = Stats("jsonl");
  EXPECT_NE(
      json.find("\"lines_read\":11,\"lines_accepted\":10,\"reports\":10,\"lines_out_of_range\":0,"
                "\"left_out\":{\"lines\":0,\"reports\":0},\"pass_gap_seconds\":600,"
                "\"sources\":[{\"source\":\"ORVA-1\",\"reports\":10,"
                "\"frames_by_type\":{\"00\":4,\"01\":1,\"10\":1,\"11\":3,\"other\":1}"),
      std::string::npos)
      << json;
  // 999 to 001 is a short wrap that lost 000; 100 to 050 is a long jump, a gap.
  EXPECT_NE(json.find("\"sequence\":{\"first_time\":null,\"last_time\":null,\"first_sequence\":997,"
                      "\"last_sequence\":51,\"reports\":10,\"in_order\":3,\"missing\":1047,"
                      "\"reordered\":0,\"duplicates\":1,\"resets\":0,\"wraps\":2,"
                      "\"non_numeric\":1,\"gaps\":[{\"first\":998,\"last\":998,\"count\":1,"
                      "\"time\":null},{\"first\":0,\"last\":0,\"count\":1,\"time\":null},"
                      "{\"first\":2,\"last\":3,\"count\":2,\"time\":null},{\"first\":6,"
                      "\"last\":99,\"count\":94,\"time\":null},{\"first\":101,\"last\":49,"
                      "\"count\":949,\"time\":null}],\"duplicate_list\":[{\"number\":1,"
                      "\"time\":null}],\"reset_list\":[]}"),
            std::string::npos)
      << json;
  // Three readings with min 0.1, max 3 and mean 4.1 / 3, so the middle one is 1.
  EXPECT_NE(
      json.find("\"BUS Volts\":{\"unit\":\"V\",\"count\":3,\"not_finite\":0,\"min\":0.1,\"mean\":"
                "1.36666666666667,\"max\":3}"),
      std::string::npos)
      << json;
  // jsonl puts the whole summary on one line.
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1);

  // With csv the summary comes as text, gaps as three-digit ranges, one running across the wrap.
  const std::string text = Stats("csv");
  EXPECT_NE(text.find("Reports:          10\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  missing:        1047 (998, 000, 002-003, 006-099, 101-049)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  duplicates:     1 (001)\n"), std::string::npos) << text;
}

TEST(Stats, TheShippedExampleLosesNoFrame) {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buf, &size);
  std::FILE* err = std::tmpfile();
  const std::string log = std::string(ORVA_EXAMPLES) + "/orva-pass.txt";
  const char* argv[] = {"orva-decode", "--stats", "--satellite", "ORVA", log.c_str()};
  EXPECT_EQ(RunDecodeCommand(5, argv, out, err), 0);
  std::fclose(out);
  std::fclose(err);
  const std::string text(buf, size);
  std::free(buf);
  EXPECT_NE(text.find("Source:           ORVA-1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Source:           ORVA-2\n"), std::string::npos) << text;
  // Counts the sources reading missing 0, each search starting past the previous hit.
  std::size_t zeros = 0;
  for (std::size_t at = text.find("  missing:        0\n"); at != std::string::npos;
       at = text.find("  missing:        0\n", at + 1)) {
    ++zeros;
  }
  EXPECT_EQ(zeros, 2u) << text;
  // The first resets line found is the one reading 0.
  EXPECT_EQ(text.find("  resets:         0\n"), text.find("  resets:"));
  EXPECT_NE(text.find("Left out:         1 line (1 report) naming ORVA, not sent by it\n"),
            std::string::npos)
      << text;
}

// A half-written last line gives no row until its end arrives, a report split over two appends
// gives one row, and another source's line none. After truncation the follower says so and numbers
// on from frame 4.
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
  // This report ends in LF alone, yet .raw stores it with CR LF like every line.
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

// 2502 copies of one report are numbered 1 to 2502; the first row read is the CSV header, and
// SIGINT ends the follower with status 0.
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
