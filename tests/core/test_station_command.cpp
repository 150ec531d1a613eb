/*
 * Runs the decode command end to end through RunDecode on fixture logs and compares exit status,
 * standard output and standard error. --station turns one station's reports into CSV or JSON-lines
 * rows, calibrated by the PARM, UNIT, EQNS and BITS definitions found in the log or in a profile
 * file. --stations lists each station that sent telemetry. Other cases cover column selection,
 * --strict, --stats, time ranges, side files, and loosely formatted reports from the world
 * fixture. Status 0 comes with rows, 1 when nothing matched, and 2 for a usage or profile error.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::CommandResult;
using testing::RunDecode;

using testing::TempDir;
using testing::WriteFile;

const std::string kLog = std::string(ORVA_FIXTURES) + "/station_telemetry.txt";
const std::string kOrva = std::string(ORVA_FIXTURES) + "/small.txt";
// Reports and definitions as stations send them, not quite as the protocol says.
const std::string kWorld = std::string(ORVA_FIXTURES) + "/station_world.txt";

// Splits at each '\n' and keeps any '\r', so CR LF side files give lines ending in '\r'. Text
// after the last newline is not returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  for (std::size_t nl; (nl = text.find('\n', p)) != std::string::npos; p = nl + 1) {
    lines.push_back(text.substr(p, nl - p));
  }
  return lines;
}

TEST(StationCommand, CsvNamesCalibratesAndSaysWhichDefinitionsItUsed) {
  // The call is given in lower case yet written as W1ABC-11, so the station is matched ignoring
  // case. The nine lines are the header and eight report rows.
  const CommandResult r = RunDecode({"--station", "w1abc-11", kLog});
  EXPECT_EQ(r.status, 0);
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0],
            "frame,time,station,sequence,Battery [V],Solar [V],Temp [\u00b0C],Pressure [hPa],"
            "Humidity [%],Heater [on],GPS [lock],Cutdown [fired],B4,B5,B6,B7,B8,notes,parm_line,"
            "unit_line,eqns_line,bits_line");
  // Reported before any definition: the first ones apply. The EQNS with 17
  // coefficients and empty fields keeps 0,1,0 where a field is empty.
  EXPECT_EQ(lines[1],
            "1,2024-06-01 10:00:00,W1ABC-11,MIC,1.99,100,-47.3,91.4,0.25,"
            "1,0,1,1,1,1,1,1,,8,9,10,11");
  EXPECT_EQ(lines[4],
            "4,2024-06-01 10:00:30,W1ABC-11,173,1.32,,,,,,,,,,,,,"
            "value-empty;values-short,8,9,10,11");
  // Third party: the inner source; base-91: the decimal sequence.
  EXPECT_EQ(lines[5].substr(0, 36), "5,2024-06-01 10:00:40,W1ABC-11,174,0");
  EXPECT_EQ(lines[6].substr(0, 47), "6,2024-06-01 10:00:50,W1ABC-11,7001,40.95,0,260");
  // A later EQNS applies from its line on.
  EXPECT_EQ(lines[8],
            "8,2024-06-01 10:01:30,W1ABC-11,176,3,50,60,400,80,1,1,1,1,1,1,1,1,,8,9,13,11");
  // A definition line read with defects is named on stderr with its log line number and its notes.
  EXPECT_NE(r.err.find("line 10: EQNS for W1ABC-11 read with eqns-extra"), std::string::npos);
}

TEST(StationCommand, JsonLinesCarryWhatWasSentAndWhatItMeans) {
  const CommandResult r = RunDecode({"--station", "W1ABC-11", "--format", "jsonl", kLog});
  EXPECT_EQ(r.status, 0);
  const auto lines = Lines(r.out);
  // JSON lines have no header, so eight reports give eight lines. "analog" keeps raw counts with
  // null for a missing value, while "values" holds only channels that got a calibrated value.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(
      lines[3],
      "{\"frame\":4,\"line\":5,\"time\":\"2024-06-01 10:00:30\",\"station\":\"W1ABC-11\","
      "\"sequence\":\"173\",\"analog\":[132,null,null],\"values\":{\"Battery\":1.32},"
      "\"units\":{\"Battery\":\"V\",\"Solar\":\"V\",\"Temp\":\"\u00b0C\",\"Pressure\":\"hPa\","
      "\"Humidity\":\"%\",\"Heater\":\"on\",\"GPS\":\"lock\",\"Cutdown\":\"fired\"},"
      "\"title\":\"High altitude balloon\","
      "\"definitions\":{\"PARM\":8,\"UNIT\":9,\"EQNS\":10,\"BITS\":11},"
      "\"notes\":[\"value-empty\",\"values-short\"]}");
  EXPECT_NE(lines[5].find("\"sequence\":7001,\"analog\":[4095,0,300,1500,2500],"
                          "\"bits\":\"10100101\""),
            std::string::npos);
  EXPECT_NE(lines[0].find("\"bit_values\":{\"Heater\":true,\"GPS\":false,"), std::string::npos);
}

TEST(StationCommand, StrictLeavesOutLinesWithDefects) {
  const CommandResult r =
      RunDecode({"--station", "W1ABC-11", "--strict", "--columns", "line,notes", kLog});
  EXPECT_EQ(r.status, 0);
  // The unpadded UNIT and the EQNS with 17 coefficients are left out too.
  EXPECT_EQ(r.out, "line,notes\n1,\n6,\n7,\n12,\n14,\n");
  EXPECT_NE(r.err.find("5 lines were left out for a defect (--strict)"), std::string::npos);
}

TEST(StationCommand, ColumnsPickAndOrder) {
  const CommandResult r =
      RunDecode({"--station", "W1ABC-11", "--columns", "sequence,A3,B2,eqns_line", kLog});
  // Columns are picked by channel code, and each code's header becomes the name and unit the
  // definitions give it. An unknown column name is a usage error with status 2.
  EXPECT_EQ(Lines(r.out)[0], "sequence,Temp [\u00b0C],GPS [lock],eqns_line");
  EXPECT_EQ(Lines(r.out)[8], "176,60,1,13");
  const CommandResult bad = RunDecode({"--station", "W1ABC-11", "--columns", "status_bits", kLog});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("unknown column 'status_bits'"), std::string::npos);
}

TEST(StationCommand, AProfileFileOverridesTheLog) {
  TempDir dir;
  WriteFile(dir / "w1abc.profile", "# my balloon\nEQNS.0,1,1000\nPARM.Cells\n");
  const CommandResult r = RunDecode({"--station", "W1ABC-11", "--profile", dir / "w1abc.profile",
                                     "--columns", "A1,parm_line,eqns_line,unit_line", kLog});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.out)[0], "Cells [V],parm_line,eqns_line,unit_line");
  EXPECT_EQ(Lines(r.out)[1], "1199,profile,profile,9");
  WriteFile(dir / "bad.profile", "EQNS.0,1,0\nnonsense\n");
  const CommandResult bad =
      RunDecode({"--station", "W1ABC-11", "--profile", dir / "bad.profile", kLog});
  // A line that is not a definition makes the profile unusable: the run stops with status 2 before
  // writing any row.
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("bad.profile: line 2: not a PARM."), std::string::npos);
}

TEST(StationCommand, OrvaIsTheBuiltInProfileWithItsTwentyChannels) {
  const CommandResult station = RunDecode({"--station", "ORVA-1", "--format", "jsonl", kOrva});
  const CommandResult orva = RunDecode({"--format", "jsonl", kOrva});
  ASSERT_EQ(station.status, 0);
  const auto a = Lines(station.out);
  const auto b = Lines(orva.out);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The same "values" object, key for key and digit for digit.
    const std::string values = b[i].substr(b[i].find("\"values\":"));
    EXPECT_NE(a[i].find(values.substr(0, values.size() - 1)), std::string::npos) << a[i];
  }
}

TEST(StationCommand, StationsListsEveryStationThatSentTelemetry) {
  const CommandResult r = RunDecode({"--stations", kLog});
  EXPECT_EQ(r.status, 0);
  // One row per station: report count, how many PARM, UNIT, EQNS and BITS lines were sent for it,
  // the senders of those definitions, the first and last report times, and the title.
  EXPECT_EQ(r.out,
            "station,reports,parm,unit,eqns,bits,defined_by,first_time,last_time,title\n"
            "W1ABC-11,8,1,1,2,1,N0SET W1ABC-11,2024-06-01 10:00:00,2024-06-01 10:01:30,"
            "High altitude balloon\n"
            "ORVA-1,1,0,0,0,0,,2024-06-01 10:01:40,2024-06-01 10:01:40,\n");
}

TEST(StationCommand, StatsFollowTheSequence) {
  const CommandResult r =
      RunDecode({"--station", "W1ABC-11", "--stats", "--format", "jsonl", kLog});
  EXPECT_EQ(r.status, 0);
  // The JSON statistics count eight reports, one of them base-91, and two not-numeric values.
  EXPECT_NE(r.out.find("\"reports\":8,\"base91\":1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"not_numeric\":2"), std::string::npos);
}

TEST(StationCommand, SideFilesHoldTheStationsLinesAndReports) {
  TempDir dir;
  WriteFile(dir / "aprs.txt", testing::ReadFile(kLog));
  const CommandResult r = RunDecode({"--station", "W1ABC-11", "--raw", "--tlm", dir / "aprs.txt"});
  EXPECT_EQ(r.status, 0);
  const std::string raw = testing::ReadFile(dir / "aprs.raw");
  const std::string tlm = testing::ReadFile(dir / "aprs.tlm");
  // Not the other station's lines, nor ORVA-1's; the definitions sent for it.
  EXPECT_EQ(Lines(raw).size(), 13u);
  EXPECT_EQ(raw.find("DL2QX-9"), std::string::npos);
  EXPECT_NE(raw.find("N0SET>APRS::W1ABC-11 :PARM."), std::string::npos);
  const auto reports = Lines(tlm);
  ASSERT_EQ(reports.size(), 11u);
  EXPECT_EQ(reports[3], "T#MIC199,100,-7.3,45.7,.5,10100000\r");
  EXPECT_EQ(reports[8].substr(0, 20), "!4903.50N/07201.75W>");
}

TEST(StationCommand, SinceAndUntilKeepTheRowsOfTheRangeWithTheLogsDefinitions) {
  struct Case {
    std::vector<std::string> range;
    const char* out;  // line,sequence,eqns_line
  };
  // The definitions (lines 8 to 11, EQNS again at 13) count wherever they
  // stand: a row in the range is the row a run over the whole log gives.
  const Case cases[] = {
      {{"--since", "2024-06-01T10:01:10"}, "12,175,10\n14,176,13\n"},
      {{"--until", "2024-06-01 10:00:20"}, "1,MIC,10\n3,MIC,10\n"},
      {{"--since", "2024-06-01T10:00:20", "--until", "2024-06-01T10:00:41"},
       "4,51752,10\n5,173,10\n6,174,10\n"},
      {{"--since", "2024-06-01T12:01:10+02:00"}, "12,175,10\n14,176,13\n"},
  };
  // Each case adds its range options to the same command. Times may use a space or a "T", and
  // 12:01:10+02:00 is 10:01:10 in the log's times, so the fourth case gives the first case's rows.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--station", "W1ABC-11", "--columns",
                                     "line,sequence,eqns_line"};
    args.insert(args.end(), c.range.begin(), c.range.end());
    args.push_back(kLog);
    const CommandResult r = RunDecode(args);
    EXPECT_EQ(r.status, 0) << c.out;
    EXPECT_EQ(r.out, std::string("line,sequence,eqns_line\n") + c.out);
  }
  // A range holding no report of the station exits with status 1, and the message names the range.
  const CommandResult none = RunDecode({"--station", "W1ABC-11", "--since", "2025-01-01", kLog});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no telemetry of W1ABC-11 found in the time range"), std::string::npos);
}

TEST(StationCommand, SinceAndUntilLimitTheSideFilesStatsAndStationList) {
  TempDir dir;
  WriteFile(dir / "aprs.txt", testing::ReadFile(kLog));
  const CommandResult r = RunDecode({"--station", "W1ABC-11", "--raw", "--tlm", "--since",
                                     "2024-06-01T10:01:02", dir / "aprs.txt"});
  EXPECT_EQ(r.status, 0);
  const auto raw = Lines(testing::ReadFile(dir / "aprs.raw"));
  ASSERT_EQ(raw.size(), 5u);
  // RAW lines keep the log's timestamp prefix, and only lines from the start time on are written.
  EXPECT_EQ(raw[0].substr(0, 42), "2024-06-01 10:01:02 N0SET>APRS::W1ABC-11 :");
  const auto tlm = Lines(testing::ReadFile(dir / "aprs.tlm"));
  ASSERT_EQ(tlm.size(), 5u);  // the header's three lines and two reports
  EXPECT_EQ(tlm[3], "T#175,150,50,60,400,80,11100000\r");

  const CommandResult stats = RunDecode({"--station", "W1ABC-11", "--stats", "--format", "jsonl",
                                         "--until", "2024-06-01T10:00:30", kLog});
  EXPECT_NE(stats.out.find("\"reports\":3,"), std::string::npos) << stats.out;

  const CommandResult list = RunDecode({"--stations", "--since", "2024-06-01T10:01:10", kLog});
  EXPECT_EQ(list.status, 0);
  // With --since, the list counts only the reports and definitions inside the range: W1ABC-11 has
  // two reports and the one EQNS it sent there.
  EXPECT_EQ(list.out,
            "station,reports,parm,unit,eqns,bits,defined_by,first_time,last_time,title\n"
            "W1ABC-11,2,0,0,1,0,W1ABC-11,2024-06-01 10:01:10,2024-06-01 10:01:30,\n"
            "ORVA-1,1,0,0,0,0,,2024-06-01 10:01:40,2024-06-01 10:01:40,\n");
}

TEST(StationCommand, SloppyReportsAreRowsWithWhatTheyCarryAndANote) {
  const CommandResult r = RunDecode({"--station", "N0QBF-11", kWorld});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 8u) << r.out;
  // Every column apart, a bit named with its label.
  EXPECT_EQ(lines[0],
            "frame,time,station,sequence,Temp [C],Temp (A2) [C],Volt [V],A4,A1,Door [open],Test,"
            "Test (B3),Test (B4),Cutdown [fired],B6,B7,B8,notes,parm_line,unit_line,eqns_line,"
            "bits_line");
  // Reading stops at the first value without a number, leaving later channels empty and noting
  // value-text and values-short. A label used twice is told apart by its channel code in
  // parentheses, and the time column is empty because these lines carry no time.
  const char* rows[] = {
      "1,,N0QBF-11,005,199,0,510,73,123,,,,,,,,,,1,2,3,4",
      "2,,N0QBF-11,006,199,0,510,73,123,,,,,,,,,value-text,1,2,3,4",
      "3,,N0QBF-11,1,1,,,,,,,,,,,,,value-text;values-short,1,2,3,4",
      "4,,N0QBF-11,008,19,,,,,,,,,,,,,value-text;values-short,1,2,3,4",
      "5,,N0QBF-11,009,,,,,,,,,,,,,,value-text;values-short,1,2,3,4",
      // Four bits sent under an inverted sense: the other four are absent.
      "6,,N0QBF-11,010,199,0,510,73,123,1,0,0,1,,,,,bits-short,1,2,3,4",
      "7,,N0QBF-11,011,1,2,6,4,5,,,,,,,,,fields-extra,1,2,3,4",
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(lines[i + 1], rows[i]);
  EXPECT_NE(r.err.find("line 3: EQNS for n0qbf-11 read with eqns-empty;eqns-short"),
            std::string::npos)
      << r.err;
}

TEST(StationCommand, JsonLinesKeepEveryChannelAndCarryUnitsAndTitle) {
  const CommandResult r = RunDecode({"--station", "N0QBF-11", "--format", "jsonl", kWorld});
  EXPECT_EQ(r.status, 0);
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 7u);
  // "analog" holds raw counts and "values" calibrated ones, so A3's 255 appears as 510 under Volt.
  // Only the four bits sent appear in bit_values.
  EXPECT_EQ(lines[5],
            "{\"frame\":6,\"line\":10,\"station\":\"N0QBF-11\",\"sequence\":\"010\","
            "\"analog\":[199,0,255,73,123],\"bits\":\"0110\","
            "\"values\":{\"Temp\":199,\"Temp (A2)\":0,\"Volt\":510,\"A4\":73,\"A1\":123},"
            "\"bit_values\":{\"Door\":true,\"Test\":false,\"Test (B3)\":false,\"Test (B4)\":true},"
            "\"units\":{\"Temp\":\"C\",\"Temp (A2)\":\"C\",\"Volt\":\"V\",\"Door\":\"open\","
            "\"Cutdown\":\"fired\"},\"title\":\"Weather and door\","
            "\"definitions\":{\"PARM\":1,\"UNIT\":2,\"EQNS\":3,\"BITS\":4},"
            "\"notes\":[\"bits-short\"]}");
  // The first field without a number: the row has its sequence and no value.
  EXPECT_NE(lines[4].find("\"sequence\":\"009\",\"analog\":[],\"values\":{},"), std::string::npos)
      << lines[4];
}

TEST(StationCommand, StationsListsCallsAsWrittenAndEveryReport) {
  const CommandResult r = RunDecode({"--stations", kWorld});
  EXPECT_EQ(r.status, 0);
  // Definitions addressed in lower case are the same station's.
  EXPECT_EQ(r.out,
            "station,reports,parm,unit,eqns,bits,defined_by,first_time,last_time,title\n"
            "N0QBF-11,7,1,1,1,1,N0QBF-11,,,Weather and door\n"
            "E27BXY-1,1,0,0,0,0,,,,\n"
            "K1RNG-5,1,0,0,1,0,K1RNG-5,,,\n");
}

TEST(StationCommand, AReportCutShortAndACoefficientBeyondADouble) {
  // A real APRS-IS packet: four values, then text where the fifth belongs.
  const CommandResult cut =
      RunDecode({"--station", "E27BXY-1", "--columns", "sequence,A1,A2,A3,A4,A5,B1,notes", kWorld});
  EXPECT_EQ(cut.status, 0);
  // The fifth analog field is text, so A5 and the bits stay empty and the row is noted.
  EXPECT_EQ(cut.out,
            "sequence,A1,A2,A3,A4,A5,B1,notes\n002,18,164,6,-76,,,value-text;values-short\n");
  // Not the default formula with the raw value shown as if calibrated.
  const CommandResult range =
      RunDecode({"--station", "K1RNG-5", "--columns", "A1,A2,notes", kWorld});
  EXPECT_EQ(range.status, 0);
  EXPECT_EQ(range.out, "A1,A2,notes\n,40,values-short\n");
  // The out-of-range coefficient is named on stderr as eqns-range, and A2 keeps its value.
  EXPECT_NE(range.err.find("EQNS for K1RNG-5 read with eqns-range"), std::string::npos)
      << range.err;
}

TEST(StationCommand, UsageErrorsAndNothingFound) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each conflicting or incomplete option set must fail with status 2 and a message naming the
  // problem. "A1" and "a1" count as the same column.
  for (const Case& c : std::vector<Case>{
           {{"--station", "X", "--stations", kLog}, "--station and --stations cannot be used"},
           {{"--strict", kLog}, "--strict needs --station CALL"},
           {{"--stations", "--follow", kLog}, "--stations and --follow cannot be used"},
           {{"--station", "X", "--follow", kLog, kLog}, "--follow takes a single LOG"},
           {{"--station", "X", "--follow", "-"}, "--follow needs a log file"},
           {{"--station", "X", "--follow", "--archive-dir", "/tmp", kLog},
            "--station and --archive-dir cannot be used"},
           {{"--stations", "--columns", "frame", kLog}, "--stations and --columns cannot be"},
           {{"--station", "X", "--columns", "A1,a1", kLog}, "column 'a1' is given twice"},
       }) {
    const CommandResult r = RunDecode(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // An unknown station is not a usage error: the status is 1, nothing is written to stdout, and
  // stderr gets one line prefixed with the program name.
  const CommandResult none = RunDecode({"--station", "N0NE", kLog});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "orva-decode: no telemetry of N0NE found\n");
}

}  // namespace
}  // namespace orva
