/*
 * Checks ReceivedRange, which decides line by line whether a log line is kept, over [since, until)
 * in the log's zone. A line without a time takes the decision of the last timed line. Lines before
 * the first time are dropped whenever any bound is set. A byte-order mark before the time does not
 * hide it. outside() counts the lines that were dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/received_range.h"

namespace orva {
namespace {

// If parsing fails, the test is failed and a default UtcTime is returned, so the caller still gets
// a value.
UtcTime At(const char* text) {
  const std::optional<UtcTime> time = ParseTimeBound(text, LogZone{});
  EXPECT_TRUE(time.has_value()) << text;
  return time.value_or(UtcTime{});
}

// Which of the lines a range keeps, as a string of 0 and 1.
std::string Kept(ReceivedRange range, const std::vector<std::string>& lines) {
  std::string kept;
  // Lines go through one range object in order, because each decision depends on the last timed
  // line.
  for (const std::string& line : lines) kept += range.Line(line) ? '1' : '0';
  return kept;
}

TEST(ReceivedRange, ALineWithoutATimeGoesWithTheLineBeforeIt) {
  const std::vector<std::string> lines = {
      "no time yet W1ABC>APRS:T#001,1",
      "2024-06-01 10:00:00 W1ABC>APRS:T#002,1",
      "W1ABC>APRS:T#003,1",
      "\xEF\xBB\xBF"
      "2024-06-01 10:00:10 W1ABC>APRS:T#004,1",
      "2024-06-01 10:00:20 W1ABC>APRS:T#005,1",
      "  continued without a time",
      "2024-06-01 10:00:30 W1ABC>APRS:T#006,1",
  };
  struct Case {
    std::optional<UtcTime> since;
    std::optional<UtcTime> until;
    const char* kept;
  };
  // For since 10:00:05 and until 10:00:30: 002 is out, and 003 follows it out. 004 and 005 are in,
  // and the continuation line follows 005 in. 006 is at the bound, so it is out, giving 0001110.
  const Case cases[] = {
      {{}, {}, "1111111"},
      {At("2024-06-01T10:00:00Z"), {}, "0111111"},
      {At("2024-06-01T10:00:10Z"), {}, "0001111"},
      {{}, At("2024-06-01T10:00:20Z"), "0111000"},
      {At("2024-06-01T10:00:05Z"), At("2024-06-01T10:00:30Z"), "0001110"},
      {At("2024-06-01T11:00:00Z"), {}, "0000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kept(ReceivedRange(c.since, c.until, LogZone{}), lines), c.kept) << c.kept;
  }
}

TEST(ReceivedRange, TimesWithoutAZoneAreInTheLogsZone) {
  LogZone zone;
  std::string why;
  ASSERT_TRUE(ParseLogZone("+02:00", zone, &why));
  // At +02:00, 09:59:59 is 07:59:59Z, which is before 08:00Z and so dropped. 10:00:00 is exactly
  // 08:00Z and is kept.
  ReceivedRange range(At("2024-06-01T08:00:00Z"), {}, zone);
  EXPECT_FALSE(range.Line("2024-06-01 09:59:59 W1ABC>APRS:T#001,1"));
  EXPECT_TRUE(range.Line("2024-06-01 10:00:00 W1ABC>APRS:T#002,1"));
  EXPECT_EQ(range.outside(), 1);
}

}  // namespace
}  // namespace orva
