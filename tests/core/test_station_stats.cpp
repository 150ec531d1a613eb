/*
 * Checks the sequence and channel summaries of StationStats, fed by a StationTelemetry whose row
 * callback passes each decoded row to StationStats::Add. Finish is called before any summary is
 * read, because StationTelemetry can hold rows back until later definitions arrive, and rows not
 * yet delivered would be absent from the counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/station_stats.h"
#include "station/station_telemetry.h"

namespace orva {
namespace {

// Two base-91 digits, most significant first, with '!' as zero, so n runs from 0 to 8280; 92 gives
// two '"' characters, as 92 = 1 × 91 + 1.
std::string Base91Pair(int n) {
  return {static_cast<char>('!' + n / 91), static_cast<char>('!' + n % 91)};
}

// The summary of one station's reports, given as the lines it sent.
PassSummary SequenceOf(const std::vector<std::string>& infos) {
  StationStats stats;
  StationTelemetry station("N0CALL", {}, false, [&](const StationRow& row) { stats.Add(row); });
  long long n = 0;
  for (const std::string& info : infos) station.Line(++n, "N0CALL>APRS:" + info);
  station.Finish();
  return stats.sequence();
}

// A compressed position whose |…| extension carries this sequence and one channel of value 1.
std::string Base91(int sequence) {
  return "!4903.50N/07201.75W>|" + Base91Pair(sequence) + Base91Pair(1) + "|";
}

// 8279 and 8280 are in order with the first report; 8280 to 0 is one wrap; 0 to 3 is a gap of 1
// and 2; the second 3 is a duplicate.
TEST(StationStatsTest, Base91SequencesWrapAt8281) {
  const auto s = SequenceOf({Base91(8279), Base91(8280), Base91(0), Base91(3), Base91(3)});
  EXPECT_EQ(s.inOrder, 3);
  EXPECT_EQ(s.wraps, 1);
  EXPECT_EQ(s.missing, 2);
  ASSERT_EQ(s.gaps.size(), 1u);
  EXPECT_EQ(s.gaps[0].first, 1);
  EXPECT_EQ(s.gaps[0].count, 2);
  EXPECT_EQ(s.duplicates, 1);
}

TEST(StationStatsTest, ThreeDigitSequencesWrapAt999AndCountResets) {
  const auto s =
      SequenceOf({"T#998,1", "T#999,1", "T#000,1", "T#002,1", "T#600,1", "T#001,1", "T#MIC,1"});
  EXPECT_EQ(s.inOrder, 3);  // the first, 999 and 000
  EXPECT_EQ(s.wraps, 1);
  EXPECT_EQ(s.missing, 1 + 597);  // 001, and 003 to 599: a jump is a gap, as for ORVA
  EXPECT_EQ(s.resets, 1);         // 600 down to 001
  EXPECT_EQ(s.nonNumeric, 1);
}

TEST(StationStatsTest, SummaryNamesTheStationsChannels) {
  StationStats stats;
  StationTelemetry station("N0CALL", {}, false, [&](const StationRow& row) { stats.Add(row); });
  station.Line(1, "N0CALL>APRS::N0CALL   :PARM.Volts");
  station.Line(2, "N0CALL>APRS::N0CALL   :UNIT.V");
  station.Line(3, "N0CALL>APRS:T#001,12,3");
  station.Line(4, "N0CALL>APRS:T#002,14,5");
  station.Finish();
  const std::string json = stats.Json("N0CALL", 0);
  EXPECT_NE(json.find("{\"name\":\"Volts\",\"unit\":\"V\",\"count\":2,\"not_finite\":0,"
                      "\"min\":12,\"mean\":13,\"max\":14}"),
            std::string::npos)
      << json;
  EXPECT_NE(stats.Text("N0CALL", 0).find("Reports:          2\n"), std::string::npos);
}

}  // namespace
}  // namespace orva
