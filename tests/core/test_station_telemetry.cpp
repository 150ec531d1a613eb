/*
 * Tests StationTelemetry, which takes numbered log lines, keeps the telemetry one station sent,
 * calibrates and names it with the definitions in force, and hands each report to a callback as a
 * StationRow. It also tests StationList, which tallies the stations seen. Decode numbers the lines
 * from one and calls Finish last, after which every row has been delivered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/record_store.h"
#include "decoder/report_parser.h"
#include "station/station_list.h"
#include "station/station_telemetry.h"

namespace orva {
namespace {

// Just what the tests check of a row: definitions holds, for each definition kind, the log line it
// came from, and 0 for a kind never received.
struct Seen {
  long long line;
  std::string name0;
  std::optional<double> value0;
  std::array<long long, kDefinitionKinds> definitions;
  std::string notes;
};

std::vector<Seen> Decode(const std::vector<std::string>& lines, const std::string& call,
                         bool strict = false, StationProfile profile = {}) {
  std::vector<Seen> seen;
  StationTelemetry station(call, std::move(profile), strict, [&](const StationRow& row) {
    seen.push_back({row.lineNumber, row.channels->analogNames[0], row.values[0],
                    row.definitionLines, row.notes.Text()});
  });
  long long n = 0;
  for (const std::string& line : lines) station.Line(++n, line);
  station.Finish();
  return seen;
}

// The first report precedes every EQNS yet is scaled by the first one, 10 × 2 = 20; the third
// follows the second EQNS, 10 × 3 = 30. The late PARM names all three rows, and the arrays show
// PARM as kind 0 and EQNS as kind 2.
TEST(StationTelemetryTest, ReportsBeforeTheFirstDefinitionUseIt) {
  const auto rows = Decode(
      {
          "N0CALL>APRS:T#001,10,0,0,0,0,00000000",  // 1: before any EQNS
          "N0CALL>APRS::N0CALL   :EQNS.0,2,0",      // 2
          "N0CALL>APRS:T#002,10,0,0,0,0,00000000",  // 3
          "N0CALL>APRS::N0CALL   :EQNS.0,3,0",      // 4
          "N0CALL>APRS:T#003,10,0,0,0,0,00000000",  // 5
          "N0CALL>APRS::N0CALL   :PARM.Volts",      // 6: comes after all reports
      },
      "N0CALL");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].value0, 20);
  EXPECT_EQ(rows[1].value0, 20);
  EXPECT_EQ(rows[2].value0, 30);
  for (const Seen& row : rows) EXPECT_EQ(row.name0, "Volts");
  EXPECT_EQ(rows[0].definitions, (std::array<long long, 4>{6, 0, 2, 0}));
  EXPECT_EQ(rows[2].definitions, (std::array<long long, 4>{6, 0, 4, 0}));
}

// Only the exact SSID counts, in any case; a third-party packet counts by its inner source, a
// mention in the path does not, and a status packet gives no row.
TEST(StationTelemetryTest, TheStationIsTheSourceWithSsidAnyCaseOrTheThirdPartysInnerSource) {
  const auto rows = Decode(
      {
          "n0call-7>APRS:T#001,1,0,0,0,0,00000000",
          "N0CALL>APRS:T#002,2,0,0,0,0,00000000",  // other SSID
          "IGATE>APRS:}N0CALL-7>APRS,TCPIP,IGATE*:T#003,3,0,0,0,0,00000000",
          "OTHER>APRS,N0CALL-7*:T#004,4,0,0,0,0,00000000",  // only in the path
          "N0CALL-7>APRS:>status text",                     // no telemetry
      },
      "N0CALL-7");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].value0, 1);
  EXPECT_EQ(rows[1].value0, 3);
}

// Another station's EQNS is still applied (1 × 2 = 2) and, being a remark, does not stop strict
// mode keeping that row; strict drops only the rows noted value-empty and bits-short.
TEST(StationTelemetryTest, StrictRejectsDefectsButNotRemarks) {
  const std::vector<std::string> lines = {
      "OTHER>APRS::N0CALL   :EQNS.0,2,0",  // sent by another station: a remark
      "N0CALL>APRS:T#001,1,0,0,0,0,00000000",
      "N0CALL>APRS:T#002,1,,0,0,0,00000000",  // value-empty
      "N0CALL>APRS:T#003,1,0,0,0,0,101",      // bits-short
  };
  const auto loose = Decode(lines, "N0CALL");
  ASSERT_EQ(loose.size(), 3u);
  EXPECT_EQ(loose[1].notes, "value-empty");
  EXPECT_EQ(loose[2].notes, "bits-short");
  const auto strict = Decode(lines, "N0CALL", true);
  ASSERT_EQ(strict.size(), 1u);
  EXPECT_EQ(strict[0].value0, 2);
}

// The profile's definitions win over the log's: 1 × 5 = 5 and the name Mine, with
// kProfileDefinition in place of a line number.
TEST(StationTelemetryTest, AProfileStandsAboveTheLog) {
  StationProfile profile;
  std::string error;
  ASSERT_TRUE(ReadStationProfile("EQNS.0,5,0\nPARM.Mine", profile, &error));
  const auto rows =
      Decode({"N0CALL>APRS::N0CALL   :EQNS.0,2,0", "N0CALL>APRS::N0CALL   :PARM.Theirs",
              "N0CALL>APRS:T#001,1,0,0,0,0,00000000"},
             "N0CALL", false, profile);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value0, 5);
  EXPECT_EQ(rows[0].name0, "Mine");
  EXPECT_EQ(rows[0].definitions[static_cast<int>(DefinitionKind::Eqns)], kProfileDefinition);
}

// ORVA-1's row is delivered before Finish, with kChannelCount channels under ORVA's names and the
// values StoreReport gives for the same report text; ORVA-2 is another station.
TEST(StationTelemetryTest, OrvaGivesItsTwentyChannelsExactly) {
  const std::string line =
      "2007-12-03 14:21:19 ORVA-1>APRS,ARISS,qAR,G4ZTR-3:T#005,100,200,050,000,255,00110000";
  std::vector<StationRow> rows;
  std::vector<std::array<std::optional<double>, kMaxStationChannels>> values;
  StationTelemetry station("orva-1", {}, false, [&](const StationRow& row) {
    values.push_back(row.values);
    EXPECT_EQ(row.channelCount, kChannelCount);
    EXPECT_EQ(row.channels->analogNames[1], "Temp Batt B");
    EXPECT_EQ(row.statusBits, "00110000");
  });
  station.Line(1, line);
  station.Line(2, "ORVA-2>APRS:T#005,100,200,050,000,255,00110000");
  ASSERT_EQ(values.size(), 1u);
  TelemetryRecord record;
  StoreReport(line.substr(line.find("T#")), record);
  for (int i = 0; i < kChannelCount; ++i) {
    // A channel has a value exactly where the record marks it written.
    EXPECT_EQ(values[0][i].has_value(), static_cast<bool>(record.written[i])) << i;
    if (values[0][i]) {
      EXPECT_EQ(*values[0][i], record.Values[i]) << i;
    }
  }
}

// B and b are one station with two reports; X's BITS addressed to B gives the title after the bits
// and X as definer; A's compressed report counts; C, with only definitions, is not listed.
TEST(StationListTest, ListsStationsWithReportsDefinitionsAndTitles) {
  StationList list;
  for (const char* line : {
           "2024-01-01 00:00:01 B>APRS:T#001,1,2,3,4,5,00000000",
           "2024-01-01 00:00:02 X>APRS::B        :BITS.11111111,Bee project",
           "2024-01-01 00:00:03 A>APRS:!4903.50N/07201.75W>|!!!\"|",
           "2024-01-01 00:00:04 b>APRS:T#002,1,2,3,4,5,00000000",
           "2024-01-01 00:00:05 C>APRS::C        :PARM.only definitions",
       }) {
    list.Line(line);
  }
  const auto stations = list.Stations();
  ASSERT_EQ(stations.size(), 2u);
  EXPECT_EQ(stations[0]->call, "B");
  EXPECT_EQ(stations[0]->reports, 2);
  EXPECT_EQ(stations[0]->firstTime, "2024-01-01 00:00:01");
  EXPECT_EQ(stations[0]->lastTime, "2024-01-01 00:00:04");
  EXPECT_EQ(stations[0]->title, "Bee project");
  EXPECT_EQ(stations[0]->definedBy, std::vector<std::string>{"X"});
  EXPECT_EQ(stations[1]->call, "A");
  EXPECT_EQ(stations[1]->reports, 1);
}

}  // namespace
}  // namespace orva
