/*
 * Checks how time text found in a log line becomes UTC. LineTime picks the time out of a line,
 * LogTimeToUtc reads it in a LogZone, and UtcText prints it. The LogZone carries the log's offset
 * or named zone and the readAt instant used for syslog times, which have no year. ParseTimeBound
 * reads --since and --until values in the same zone. The later tests run the decode command on a
 * small log and check that --since is inclusive and --until exclusive, for output rows, stats and
 * the .raw and .tlm side files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "decoder/line_fields.h"
#include "decoder/log_time.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::CommandResult;
using testing::RunDecode;

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Returns "" both when the line has no time and when the time is rejected, so a case can expect ""
// for either. The default LogZone acts as UTC here: a plain "2026-12-13 04:26:33" comes back as
// 04:26:33Z.
std::string UtcOf(const std::string& line, const LogZone& zone = {}) {
  const std::optional<UtcTime> time = LogTimeToUtc(LineTime(line), zone);
  return time ? UtcText(*time) : "";
}

TEST(LogTime, TimeUtcOverTheLineFormsTheProgramRecognises) {
  struct Case {
    const char* line;
    const char* utc;
  };
  // An offset is subtracted to reach UTC: 05:26:33+01:00 gives 04:26:33Z, and 00:26:33-0400 gives
  // 04:26:33Z. A fraction keeps the digits it was written with (".5" stays ".5"). Second 60 rolls
  // over into the next day, but hour 24 and second 61 are rejected. A leading bracket or a "[0.3 "
  // prefix before the date is skipped.
  const Case cases[] = {
      {"2026-12-13 04:26:33 ORVA-1>APRS:T#001", "2026-12-13T04:26:33Z"},
      {"2026/12/13 04:26:33 ORVA-1>APRS", "2026-12-13T04:26:33Z"},
      {"2026-12-13T04:26:33Z ORVA-1>APRS", "2026-12-13T04:26:33Z"},
      {"2026-12-13T04:26:33.250Z ORVA-1>APRS", "2026-12-13T04:26:33.250Z"},
      {"2026-12-13T05:26:33+01:00 ORVA-1>APRS", "2026-12-13T04:26:33Z"},
      {"2026-12-13 00:26:33-0400 ORVA-1>APRS", "2026-12-13T04:26:33Z"},
      {"2026-12-13 06:26:33+02 ORVA-1>APRS", "2026-12-13T04:26:33Z"},
      {"2026-12-13 04:26:33 UTC ORVA-1>APRS", "2026-12-13T04:26:33Z"},
      {"[2026-12-13 04:26:33] ORVA-1>APRS", "2026-12-13T04:26:33Z"},
      {"[2026/12/13 04:26:33.5] ORVA-1>APRS", "2026-12-13T04:26:33.5Z"},
      {"2027-01-01T00:30:00+01:00 x", "2026-12-31T23:30:00Z"},  // across the year
      {"2024-02-29 12:00:00 x", "2024-02-29T12:00:00Z"},
      {"2026-12-13 23:59:60Z x", "2026-12-14T00:00:00Z"},  // a leap second
      {"2026-12-13 24:00:00 x", ""},
      {"2026-12-13 23:59:61 x", ""},
      {"0000000000 x", ""},
      {"ORVA-1>APRS:T#001", ""},           // no time
      {"2026-02-30 04:26:33 x", ""},       // no such day
      {"04:26:33 x", ""},                  // no date
      {"[0.3 04:26:33] ORVA-1>APRS", ""},  // Dire Wolf's -T, no date
      {"[0.3 2026-12-13 04:26:33] ORVA-1>APRS", "2026-12-13T04:26:33Z"},
      {"2026-12-13 04:49:05: APRS: ORVA-1>APRS", "2026-12-13T04:49:05Z"},
      {"1797135993 ORVA-1>APRS", "2026-12-13T04:26:33Z"},
  };
  // The line is streamed into the failure message, so a failure shows which case it was.
  for (const Case& c : cases) EXPECT_EQ(UtcOf(c.line), c.utc) << c.line;
  // A Unix time is UTC by definition.
  EXPECT_EQ(UtcText(*LogTimeToUtc("1797135993", {})), "2026-12-13T04:26:33Z");
  // A fractional Unix time keeps its written digits, the same way a written fraction does.
  EXPECT_EQ(UtcText(*LogTimeToUtc("1797135993.12", {})), "2026-12-13T04:26:33.12Z");
}

// syslog writes no year: the time takes the latest year that does not put it
// more than a day after the log is read.
TEST(LogTime, ASyslogTimeTakesTheYearOfReading) {
  struct Case {
    const char* readAt;
    const char* line;
    const char* utc;
  };
  // The year is the latest one that is no more than a day after readAt. Read at 2026-06-01, "Jun 2
  // 12:00" in 2026 would be a day and a half ahead, so 2025 is taken. Read at 2026-12-31T23:30,
  // "Jan 1 00:10" in 2027 is only 40 minutes ahead, so 2027 is kept. "Feb 29" read in March 2026
  // falls back past 2025 to the leap year 2024.
  const Case cases[] = {
      {"2026-12-13T05:00:00Z", "Dec 13 04:26:33 x", "2026-12-13T04:26:33Z"},
      {"2026-12-13T05:00:00Z", "Dec  3 04:26:33 x", "2026-12-03T04:26:33Z"},
      {"2027-01-02T00:00:00Z", "Dec 31 23:59:59 x", "2026-12-31T23:59:59Z"},  // the year before
      {"2026-12-31T23:30:00Z", "Jan  1 00:10:00 x", "2027-01-01T00:10:00Z"},  // clock behind
      {"2026-06-01T00:00:00Z", "Jun  2 12:00:00 x", "2025-06-02T12:00:00Z"},  // more than a day on
      {"2026-03-01T00:00:00Z", "Feb 29 12:00:00 x", "2024-02-29T12:00:00Z"},  // the last leap year
      {"2026-12-13T05:00:00Z", "Dec 13 04:26:61 x", ""},
      {"2026-12-13T05:00:00Z", "Feb 30 04:26:33 x", ""},
  };
  for (const Case& c : cases) {
    LogZone zone;
    // readAt is a count of seconds, taken from a bound parsed in UTC.
    zone.readAt = ParseTimeBound(c.readAt, {})->seconds;
    EXPECT_EQ(UtcOf(c.line, zone), c.utc) << c.line << " read at " << c.readAt;
  }
  // In the log's zone like any time without one.
  LogZone zone;
  std::string why;
  ASSERT_TRUE(ParseLogZone("+01:00", zone, &why));
  // 05:26:33 in +01:00 becomes 04:26:33Z. The "station direwolf[812]: [0.3]" text after the syslog
  // time does not stop it being read.
  zone.readAt = ParseTimeBound("2026-12-13T05:00:00Z", {})->seconds;
  EXPECT_EQ(UtcOf("Dec 13 05:26:33 station direwolf[812]: [0.3] ORVA-1>APRS", zone),
            "2026-12-13T04:26:33Z");
}

TEST(LogTime, ATimeWithoutAZoneIsInTheLogsZone) {
  LogZone zone;
  std::string why;
  // At +05:30, 10:00:00 becomes 04:30:00Z. At -0330, 00:00:00 becomes 03:30:00Z. A Z written in
  // the line overrides the log's zone.
  ASSERT_TRUE(ParseLogZone("+05:30", zone, &why));
  EXPECT_EQ(UtcOf("2026-12-13 10:00:00 x", zone), "2026-12-13T04:30:00Z");
  EXPECT_EQ(UtcOf("2026-12-13 10:00:00Z x", zone), "2026-12-13T10:00:00Z");  // its own zone wins
  ASSERT_TRUE(ParseLogZone("-0330", zone, &why));
  EXPECT_EQ(UtcOf("2026-12-13 00:00:00 x", zone), "2026-12-13T03:30:00Z");
  ASSERT_TRUE(ParseLogZone("UTC", zone, &why));
  EXPECT_EQ(UtcOf("2026-12-13 00:00:00 x", zone), "2026-12-13T00:00:00Z");

  EXPECT_FALSE(ParseLogZone("Nowhere/City", zone, &why));
  // On failure, why receives a message that names the zone as it was given.
  EXPECT_NE(why.find("unknown zone 'Nowhere/City'"), std::string::npos);
  EXPECT_FALSE(ParseLogZone("../../etc/passwd", zone, &why));
  EXPECT_FALSE(ParseLogZone("+25:00", zone, &why));
  EXPECT_FALSE(ParseLogZone("", zone, &why));

  // Named zones depend on the system's zone database, so the test is skipped without one rather
  // than failing.
  if (!ParseLogZone("Europe/Berlin", zone, &why)) GTEST_SKIP() << "no zone database";
  EXPECT_EQ(UtcOf("2026-12-13 05:26:33 x", zone), "2026-12-13T04:26:33Z");  // winter, +01
  EXPECT_EQ(UtcOf("2026-07-01 06:00:00 x", zone), "2026-07-01T04:00:00Z");  // summer, +02
}

// 2026-10-25 in Berlin: 02:00-02:59 comes twice, first in summer time (+02),
// then in winter time (+01). A log's times do not go back an hour; a bound is
// the first occurrence.
TEST(LogTime, TheHourTheClocksGoBackIsReadOneWay) {
  LogZone zone;
  std::string why;
  if (!ParseLogZone("Europe/Berlin", zone, &why)) GTEST_SKIP() << "no zone database";
  // The order of these lines matters, because the same zone object is used for all of them. After
  // 02:59:59 has been read as summer time, the next 02:00:00 is read as winter time. The same
  // 02:30:00 gives 00:30Z in a fresh zone but 01:30Z at this point.
  const std::pair<const char*, const char*> lines[] = {
      {"2026-10-25 01:50:00 x", "2026-10-24T23:50:00Z"},
      {"2026-10-25 02:10:00 x", "2026-10-25T00:10:00Z"},
      {"2026-10-25 02:59:59 x", "2026-10-25T00:59:59Z"},
      {"2026-10-25 02:00:00 x", "2026-10-25T01:00:00Z"},  // the second 02:00
      {"2026-10-25 02:30:00 x", "2026-10-25T01:30:00Z"},
      {"2026-10-25 03:00:00 x", "2026-10-25T02:00:00Z"},
  };
  for (const auto& [line, utc] : lines) EXPECT_EQ(UtcOf(line, zone), utc) << line;
  // A bound read with the same zone still takes the first occurrence, whatever lines were read
  // with that zone before.
  EXPECT_EQ(UtcText(*ParseTimeBound("2026-10-25 02:30", zone)), "2026-10-25T00:30:00Z");
  // A log that starts in the hour takes its first occurrence.
  LogZone fresh;
  ASSERT_TRUE(ParseLogZone("Europe/Berlin", fresh, &why));
  EXPECT_EQ(UtcOf("2026-10-25 02:30:00 x", fresh), "2026-10-25T00:30:00Z");
  // The hour the clocks skip in spring is read as before.
  EXPECT_EQ(UtcOf("2026-03-29 01:59:59 x", fresh), "2026-03-29T00:59:59Z");
  EXPECT_EQ(UtcOf("2026-03-29 03:00:00 x", fresh), "2026-03-29T01:00:00Z");
}

TEST(LogTime, BoundsTakeADateAloneOrATimeWithoutSeconds) {
  const LogZone utc;
  // A date alone means midnight, and a time without seconds means second zero.
  EXPECT_EQ(UtcText(*ParseTimeBound("2026-12-13", utc)), "2026-12-13T00:00:00Z");
  EXPECT_EQ(UtcText(*ParseTimeBound("2026-12-13T04:26", utc)), "2026-12-13T04:26:00Z");
  EXPECT_EQ(UtcText(*ParseTimeBound("2026-12-13 04:26+01:00", utc)), "2026-12-13T03:26:00Z");
  EXPECT_EQ(UtcText(*ParseTimeBound("2026-12-13T04:26:33.5Z", utc)), "2026-12-13T04:26:33.5Z");
  // A one-digit hour, a one-digit second and trailing text are all rejected, as are an empty
  // string and month 13.
  for (const char* bad : {"", "yesterday", "2026-13-01", "2026-12-13T4:26", "2026-12-13T04:26:3",
                          "2026-12-13T04:26:33 junk"}) {
    EXPECT_FALSE(ParseTimeBound(bad, utc).has_value()) << bad;
  }
}

// CRLF line ends. Each timeless beacon line follows a timed report, so it is kept or dropped along
// with that report.
constexpr const char* kDay =
    "2026-12-12 23:59:59 ORVA-1>APRS:T#001,1,2,3,4,5,00000000\r\n"
    "ORVA-1 beacon 001 without a time\r\n"
    "2026-12-13 00:00:00 ORVA-1>APRS:T#002,1,2,3,4,5,00000000\r\n"
    "ORVA-1 beacon 002 without a time\r\n"
    "2026-12-13 04:26:33.5 ORVA-1>APRS:T#003,1,2,3,4,5,00000000\r\n"
    "2026-12-14 00:00:00 ORVA-1>APRS:T#004,1,2,3,4,5,00000000\r\n";

TEST(TimeRange, SinceIsInclusiveUntilIsNotForRowsStatsAndSideFiles) {
  TempDir dir;
  WriteFile(dir / "pass.txt", kDay);
  struct Case {
    std::vector<std::string> range;
    const char* sequences;
  };
  // With since 2026-12-13 and until 2026-12-14: 001 at 23:59:59 on the day before is out, 002 at
  // exactly 00:00:00 is in, and 004 at exactly 2026-12-14 00:00:00 is out. In +01:00, the local
  // 00:00 bound is 23:00Z on the 12th, which is also where 002's time lands. So a Z-suffixed 00:00
  // bound drops 002.
  const Case cases[] = {
      {{"--since", "2026-12-13", "--until", "2026-12-14"}, "002,003,"},
      {{"--since", "2026-12-13T00:00:00Z"}, "002,003,004,"},
      {{"--until", "2026-12-13"}, "001,"},
      {{"--since", "2026-12-13T04:26:33.5"}, "003,004,"},
      {{"--since", "2026-12-13T04:26:33.6"}, "004,"},
      {{"--until", "2026-12-13T04:26:33.5"}, "001,002,"},
      {{"--since", "2026-12-13T01:00:00+01:00", "--until", "2026-12-13T01:00:01+01:00"}, "002,"},
      // The log's zone holds for its times and for the bounds alike.
      {{"--log-zone", "+01:00", "--since", "2026-12-13T00:00"}, "002,003,004,"},
      {{"--log-zone", "+01:00", "--since", "2026-12-13T00:00:01"}, "003,004,"},
      {{"--log-zone", "+01:00", "--since", "2026-12-13T00:00Z"}, "003,004,"},
      {{"--since", "2026-12-15"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.range;
    // --raw and --tlm write pass.raw and pass.tlm beside the log. Only the sequence column is
    // printed.
    for (const char* a : {"--columns", "sequence", "--raw", "--tlm"}) args.emplace_back(a);
    args.push_back(dir / "pass.txt");
    // A run that accepts no line writes no side file and keeps the earlier
    // ones: each case starts without them.
    std::filesystem::remove(dir / "pass.raw");
    std::filesystem::remove(dir / "pass.tlm");
    const CommandResult r = RunDecode(args);
    std::string sequences;
    // Skips the header row and takes the first three characters of each following row. The at + 1
    // < size test stops at the final newline.
    for (std::size_t at = r.out.find('\n'); at + 1 < r.out.size(); at = r.out.find('\n', at + 1)) {
      sequences += r.out.substr(at + 1, 3) + ",";
    }
    const std::string what = ::testing::PrintToString(c.range);
    EXPECT_EQ(sequences, c.sequences) << what;
    // The RAW file holds the same lines, and a timeless line goes with the one before it.
    const std::string raw = ReadFile(dir / "pass.raw");
    for (const char* n : {"001", "002", "003", "004"}) {
      EXPECT_EQ(raw.find(std::string("T#") + n) != std::string::npos,
                std::string(c.sequences).find(n) != std::string::npos)
          << what << n;
    }
    // A beacon line is in the .raw file exactly when the timed report before it is kept.
    for (const char* n : {"001", "002"}) {
      EXPECT_EQ(raw.find(std::string("beacon ") + n) != std::string::npos,
                std::string(c.sequences).find(n) != std::string::npos)
          << what << " beacon " << n;
    }
    const std::string tlm = ReadFile(dir / "pass.tlm");
    EXPECT_EQ(tlm.find("T#003") != std::string::npos,
              std::string(c.sequences).find("003") != std::string::npos)
        << what;
  }
  // In range are 002 and 003. The 3 out-of-range lines are 001, its beacon line and 004.
  // first_time and last_time cover only the kept reports.
  const CommandResult stats = RunDecode({"--stats", "--format", "jsonl", "--since", "2026-12-13",
                                         "--until", "2026-12-14", dir / "pass.txt"});
  EXPECT_NE(stats.out.find("\"reports\":2,\"lines_out_of_range\":3,"), std::string::npos)
      << stats.out;
  EXPECT_NE(stats.out.find("\"first_time\":\"2026-12-13T00:00:00Z\",\"last_time\":"
                           "\"2026-12-13T04:26:33.5Z\""),
            std::string::npos)
      << stats.out;
}

// A Berlin log every ten minutes across the night the clocks go back: the
// rows' times run on, the summary sees one pass, and a range bound of the
// repeated hour is its first occurrence.
TEST(TimeRange, TheAutumnHourIsReadOneWayByRowsStatsAndBounds) {
  LogZone berlin;
  std::string why;
  if (!ParseLogZone("Europe/Berlin", berlin, &why)) GTEST_SKIP() << "no zone database";
  TempDir dir;
  // This builds 15 local times, one every ten minutes: 01:50, then 02:00 to 02:50 twice, then
  // 03:00 and 03:10. The lines are numbered 001 to 015.
  std::vector<std::string> times = {"01:50"};
  for (int round = 0; round < 2; ++round) {
    for (int minute = 0; minute < 60; minute += 10)
      times.push_back("02:" + std::to_string(minute / 10) + "0");
  }
  times.insert(times.end(), {"03:00", "03:10"});
  std::string log;
  for (std::size_t i = 0; i < times.size(); ++i) {
    // 96 bytes holds the longest formatted line, with room to spare.
    char line[96];
    std::snprintf(line, sizeof line, "2026-10-25 %s:00 ORVA-1>APRS:T#%03zu,1,2,3,4,5,00000000\r\n",
                  times[i].c_str(), i + 1);
    log += line;
  }
  WriteFile(dir / "autumn.txt", log);
  const CommandResult rows =
      RunDecode({"--log-zone", "Europe/Berlin", "--columns", "time_utc", dir / "autumn.txt"});
  std::string expected = "time_utc\n2026-10-24T23:50:00Z\n";
  // Fourteen UTC times, 00:00Z to 02:10Z in steps of ten minutes, follow 23:50Z. Because the
  // second 02:xx run is read as +01, the UTC times never repeat.
  for (int minutes = 0; minutes <= 130; minutes += 10) {
    char utc[32];
    std::snprintf(utc, sizeof utc, "2026-10-25T%02d:%02d:00Z\n", minutes / 60, minutes % 60);
    expected += utc;
  }
  EXPECT_EQ(rows.out, expected);
  const CommandResult stats = RunDecode(
      {"--log-zone", "Europe/Berlin", "--stats", "--format", "jsonl", dir / "autumn.txt"});
  EXPECT_NE(stats.out.find("\"passes\":[{\"first_time\":\"2026-10-24T23:50:00Z\",\"last_time\":"
                           "\"2026-10-25T02:10:00Z\""),
            std::string::npos)
      << stats.out;
  const CommandResult range =
      RunDecode({"--log-zone", "Europe/Berlin", "--since", "2026-10-25T02:30", "--until",
                 "2026-10-25T03:00", "--columns", "sequence", dir / "autumn.txt"});
  EXPECT_EQ(range.out, "sequence\n005\n006\n007\n008\n009\n010\n011\n012\n013\n");
}

TEST(TimeRange, BadBoundsAreUsageErrors) {
  TempDir dir;
  WriteFile(dir / "pass.txt", kDay);
  // A bound that is not a time, hour 25, a range where since is after until or equal to it, an
  // unknown zone, and a zero or non-numeric --pass-gap are each rejected before any output.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--since", "today"},
           {"--until", "2026-12-13T25:00"},
           {"--since", "2026-12-14", "--until", "2026-12-13"},
           {"--since", "2026-12-13", "--until", "2026-12-13"},
           {"--log-zone", "Atlantis"},
           {"--pass-gap", "0"},
           {"--pass-gap", "ten"},
       }) {
    std::vector<std::string> full = args;
    full.push_back(dir / "pass.txt");
    const CommandResult r = RunDecode(full);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("orva-decode: ")) << r.err;
  }
  // time keeps the text as it appears in the line, while time_utc is converted.
  const CommandResult utc =
      RunDecode({"--columns", "time_utc,time", "--format", "jsonl", dir / "pass.txt"});
  EXPECT_TRUE(
      utc.out.starts_with("{\"time_utc\":\"2026-12-12T23:59:59Z\",\"time\":"
                          "\"2026-12-12 23:59:59\"}\n"))
      << utc.out;
}

}  // namespace
}  // namespace orva
