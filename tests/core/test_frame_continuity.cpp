#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "station/frame_continuity.h"

namespace orva {
namespace {

// One frame as a word: "042" is ORVA-1's report 042 received 10 s after the
// one before; "042@700" is received 700 s after it; "R:042" comes from
// another station (relayed), "2:042" from ORVA-2, "-:042" from a line without
// a packet header; "042@-" has no time.
std::vector<FrameStamp> Frames(const std::string& words) {
  std::vector<FrameStamp> frames;
  std::istringstream in(words);
  std::string word;
  long long seconds = 1'796'000'000;
  while (in >> word) {
    FrameStamp frame;
    frame.source = "ORVA-1";
    if (word.size() > 2 && word[1] == ':') {
      frame.source = word[0] == 'R' ? "DL1ABC" : word[0] == '2' ? "ORVA-2" : "";
      word = word.substr(2);
    }
    long long step = 10;
    bool timed = true;
    if (const auto at = word.find('@'); at != std::string::npos) {
      const std::string after = word.substr(at + 1);
      if (after == "-") {
        timed = false;
      } else {
        step = std::stoll(after);
      }
      word = word.substr(0, at);
    }
    frame.sequence = word;
    if (timed) {
      seconds += step;
      frame.time = UtcTime{seconds, 0, 0};
    }
    frames.push_back(frame);
  }
  return frames;
}

struct Case {
  const char* name;
  const char* designator;
  const char* frames;
  std::vector<int> segments;
};

class ReceptionSegmentsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReceptionSegmentsTest, BreaksOnlyWhereFramesWereLost) {
  const Case& c = GetParam();
  EXPECT_EQ(ReceptionSegments(Frames(c.frames), c.designator), c.segments) << c.frames;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ReceptionSegmentsTest,
    ::testing::Values(
        Case{"InOrder", "ORVA-1", "001 002 003 004 005", {0, 0, 0, 0, 0}},
        // A channel sent in every fourth frame lies in one stretch as long
        // as no frame in between was lost.
        Case{"EveryFrameOfAFourFrameCycle",
             "ORVA-1",
             "010 011 012 013 014 015 016 017 018",
             {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        Case{"Gap", "ORVA-1", "001 002 005 006", {0, 0, 1, 1}},
        Case{"TwoGaps", "ORVA-1", "001 003 004 009", {0, 1, 1, 2}},
        Case{"LateReportFillsItsGap", "ORVA-1", "100 101 103 102 104", {0, 0, 0, 0, 0}},
        Case{"LateReportFillsPartOfItsGap", "ORVA-1", "100 101 104 102 105", {0, 0, 1, 1, 1}},
        Case{"Duplicate", "ORVA-1", "001 002 002 003", {0, 0, 0, 0}},
        Case{"Wrap", "ORVA-1", "998 999 000 001", {0, 0, 0, 0}},
        Case{"ShortWrapLosesTwo", "ORVA-1", "995 996 997 000", {0, 0, 0, 1}},
        Case{"Reset", "ORVA-1", "105 106 107 000 001", {0, 0, 0, 1, 1}},
        // A step back to 000 within reach of late reports is one of them.
        Case{"ShortStepBackIsNoReset", "ORVA-1", "005 006 007 000 008", {0, 0, 0, 0, 0}},
        Case{"Silence", "ORVA-1", "001 002 003@700 004", {0, 0, 1, 1}},
        Case{"ShortPauseIsNoSilence", "ORVA-1", "001 002 003@590 004", {0, 0, 0, 0}},
        Case{"SilenceWithReset", "ORVA-1", "105 106 000@900 001", {0, 0, 1, 1}},
        Case{"NoTimesIsOnePass", "ORVA-1", "001@- 002@- 004@-", {0, 0, 1}},
        Case{"NonNumericSaysNothing", "ORVA-1", "001 0x2 002 003", {0, 0, 0, 0}},
        Case{"RelayedCopiesNeverBreak", "ORVA-1", "001 R:001 002 R:040 003", {0, 0, 0, 0, 0}},
        Case{"LinesWithoutHeaderCount", "ORVA-1", "-:001 -:002 -:007", {0, 0, 1}},
        Case{"TwoSpacecraftEachInOrder", "ORVA", "1:500 2:010 1:501 2:011 1:502", {0, 0, 0, 0, 0}},
        Case{"TwoSpacecraftOneGap", "ORVA", "1:500 2:010 1:501 2:013 1:502", {0, 0, 0, 1, 1}},
        Case{"Empty", "ORVA-1", "", {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// In a log without times, a gap a late report filled is not taken for the
// same numbers missing again a thousand reports later.
TEST(ReceptionSegmentsWrap, AFilledGapIsNotTheSameNumbersMissingAfterAWrap) {
  std::string words = "100@- 102@- 101@-";
  for (int n = 103; n <= 1100; ++n) {
    char word[8];
    std::snprintf(word, sizeof word, " %03d@-", n % 1000);
    words += word;
  }
  words += " 102@- 103@-";  // 101 lost this time
  const std::vector<int> segments = ReceptionSegments(Frames(words), "ORVA-1");
  ASSERT_EQ(segments.size(), 1003u);
  EXPECT_EQ(segments[1], 0);
  EXPECT_EQ(segments[segments.size() - 3], 0);
  EXPECT_EQ(segments[segments.size() - 2], 1);
  EXPECT_EQ(segments.back(), 1);
}

TEST(FrameStampTest, ReadsSenderSequenceAndTime) {
  const FrameStamp stamp = StampOf("2026-12-13 04:26:33 ORVA-1>APRS,ARISS:T#042,1,2,3,4,5,00000000",
                                   "T#042,1,2,3,4,5,00000000");
  EXPECT_EQ(stamp.source, "ORVA-1");
  EXPECT_EQ(stamp.sequence, "042");
  ASSERT_TRUE(stamp.time.has_value());
  EXPECT_EQ(UtcText(*stamp.time), "2026-12-13T04:26:33Z");

  const FrameStamp bare = StampOf("ORVA-1 T#7", "T#7");
  EXPECT_EQ(bare.source, "");
  EXPECT_EQ(bare.sequence, "7");
  EXPECT_FALSE(bare.time.has_value());
}

}  // namespace
}  // namespace orva
