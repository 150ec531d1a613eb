/*
 * Tests per-sender statistics over telemetry log lines: each line goes to AddLine and, if it
 * carries a report, to Add as well, as Feed does. Three-digit sequence numbers wrap after 999.
 * Each step between reports is classified as in order, missing, reordered, duplicate, reset or
 * wrap, and silences longer than the pass gap start a new pass. Whole() sums a sender's passes,
 * Text shortens long lists while Json keeps them complete, and a seeded generated log checks the
 * counts against its own tally.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "decoder/line_fields.h"
#include "station/log_stats.h"

namespace orva {
namespace {

// Only the report text and status bits are set; the sequence number travels as the three
// characters after T#.
TelemetryRecord Report(const std::string& sequence) {
  TelemetryRecord record;
  record.Report = "T#" + sequence + ",1,2,3,4,5,00000000";
  record.StatusBits = "00000000";
  return record;
}

// Pads to three digits, so 7 becomes 007, the form sequences take in reports and in gap lists.
std::string Number3(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

// A packet line of `source` at `second` seconds after 04:00:00 (none when < 0).
std::string Line(const std::string& source, int second, const std::string& sequence) {
  std::string line;
  if (second >= 0) {
    char time[32];
    // The offset is split into hours, minutes and seconds counted from 04:00:00, so second 1901
    // gives 04:31:41.
    std::snprintf(time, sizeof time, "2026-12-13 %02d:%02d:%02d ", 4 + second / 3600,
                  second / 60 % 60, second % 60);
    line = time;
  }
  return line + source + ">APRS,ARISS:T#" + sequence + ",1,2,3,4,5,00000000";
}

void Feed(LogStats& stats, const std::string& line) {
  stats.AddLine(line);
  const std::size_t at = line.find("T#");
  stats.Add(line, Report(line.substr(at + 2, 3)));
}

// The numbers as one sender's reports, 10 s apart: one pass.
PassSummary Classify(const std::vector<int>& numbers) {
  LogStats stats;
  int second = 0;
  for (const int n : numbers) Feed(stats, Line("ORVA-1", second += 10, Number3(n)));
  EXPECT_EQ(stats.sources().size(), 1u);
  return stats.sources().front().sequence.Whole();
}

std::string Gaps(const PassSummary& pass) {
  std::string text;
  for (const SequenceGap& gap : pass.gaps) {
    if (!text.empty()) text += ' ';
    // Each gap is written as its first missing number and its count, so 042, 043 and 044 missing
    // read 042+3.
    text += Number3(gap.first) + "+" + std::to_string(gap.count);
  }
  return text;
}

TEST(SequenceRule, EachStepIsClassifiedByOneRule) {
  // Worked cases from the table: 600 then 2 wraps past 601 to 999 (399) plus 000 and 001, so 401
  // are missing. 500 then 450 counts 499 plus 450, which is 949. 991 then 1 misses 992 to 999 and
  // 000, nine in all. 989 then 1, by contrast, is taken as a reset, not a wrap.
  struct Case {
    std::vector<int> numbers;
    long long inOrder, missing, reordered, duplicates, resets, wraps;
    const char* gaps;
  };
  // The first number of a pass counts as in order.
  const Case cases[] = {
      {{41, 42, 43}, 3, 0, 0, 0, 0, 0, ""},
      {{998, 999, 0, 1}, 4, 0, 0, 0, 0, 1, ""},
      {{41, 41}, 1, 0, 0, 1, 0, 0, ""},
      {{41, 45}, 1, 3, 0, 0, 0, 0, "042+3"},
      // Reordering within the short window is no loss.
      {{100, 101, 103, 102, 104}, 3, 0, 1, 0, 0, 0, ""},
      {{100, 104, 102, 101, 105}, 2, 1, 2, 0, 0, 0, "103+1"},
      {{100, 104, 101, 105}, 2, 2, 1, 0, 0, 0, "102+2"},
      {{100, 101, 102, 101}, 3, 0, 0, 1, 0, 0, ""},
      {{100, 98, 101}, 2, 0, 1, 0, 0, 0, ""},  // sent before the first one heard
      // A short wrap, with the numbers it passed over missing.
      {{995, 996, 997, 0}, 3, 2, 0, 0, 0, 1, "998+2"},
      {{995, 996, 997, 1}, 3, 3, 0, 0, 0, 1, "998+3"},
      {{991, 1}, 1, 9, 0, 0, 0, 1, "992+9"},
      {{600, 2}, 1, 401, 0, 0, 0, 1, "601+401"},
      // A step down to 000 or 001 that cannot be a short wrap is a reset.
      {{989, 1}, 1, 0, 0, 0, 1, 0, ""},
      {{500, 0, 1, 2}, 3, 0, 0, 0, 1, 0, ""},
      {{41, 0}, 1, 0, 0, 0, 1, 0, ""},
      {{2, 1}, 1, 0, 1, 0, 0, 0, ""},  // late, not a reset
      // A long jump is a gap, never a step back with nothing lost.
      {{41, 542}, 1, 500, 0, 0, 0, 0, "042+500"},
      {{500, 450}, 1, 949, 0, 0, 0, 1, "501+949"},
      {{110, 99}, 1, 988, 0, 0, 0, 1, "111+988"},
  };
  // Each case gets a fresh log, and at lists its numbers so a failure names the case.
  for (const Case& c : cases) {
    const PassSummary s = Classify(c.numbers);
    std::string at;
    for (const int n : c.numbers) at += std::to_string(n) + " ";
    EXPECT_EQ(s.inOrder, c.inOrder) << at;
    EXPECT_EQ(s.missing, c.missing) << at;
    EXPECT_EQ(s.reordered, c.reordered) << at;
    EXPECT_EQ(s.duplicates, c.duplicates) << at;
    EXPECT_EQ(s.resets, c.resets) << at;
    EXPECT_EQ(s.wraps, c.wraps) << at;
    EXPECT_EQ(Gaps(s), c.gaps) << at;
    EXPECT_EQ(s.reports, static_cast<long long>(c.numbers.size())) << at;
  }
}

TEST(SequenceRule, SilenceSplitsPassesAndCarriesNoContinuity) {
  // The 600 is the pass gap in seconds, shown as pass_gap_seconds in the JSON of the next test.
  LogStats stats(StatsSettings{"ORVA-1", 600, {}});
  // Pass 1: 001..003 and 005; 11 minutes of silence; pass 2 starts at 200
  // (nothing missing across the silence); 10 minutes exactly is no new pass;
  // then a step down to 000 after a silence is a reset.
  Feed(stats, Line("ORVA-1", 0, "001"));
  Feed(stats, Line("ORVA-1", 10, "002"));
  Feed(stats, Line("ORVA-1", 20, "003"));
  Feed(stats, Line("ORVA-1", 30, "005"));
  Feed(stats, Line("ORVA-1", 30 + 660, "200"));
  // 200 came at 690 s and 201 comes at 1290 s, exactly 600 s later, which is within the gap.
  Feed(stats, Line("ORVA-1", 30 + 660 + 600, "201"));
  Feed(stats, Line("ORVA-1", -1, "202"));  // no time: stays in its pass
  // The untimed 202 leaves the last time at 1290 s, so this report at 1891 s is 601 s later. That
  // opens a third pass, whose step from 202 to 000 is a reset.
  Feed(stats, Line("ORVA-1", 30 + 660 + 600 + 601, "000"));
  Feed(stats, Line("ORVA-1", 30 + 660 + 600 + 611, "001"));

  const std::vector<PassSummary>& passes = stats.sources().front().sequence.passes();
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_EQ(UtcText(*passes[0].firstTime), "2026-12-13T04:00:00Z");
  EXPECT_EQ(UtcText(*passes[0].lastTime), "2026-12-13T04:00:30Z");
  EXPECT_EQ(passes[0].firstSequence, 1);
  EXPECT_EQ(passes[0].lastSequence, 5);
  EXPECT_EQ(passes[0].missing, 1);
  // A gap carries the time of the report that showed it, here 005 at 30 s for the missing 004.
  EXPECT_EQ(UtcText(*passes[0].gaps.at(0).time), "2026-12-13T04:00:30Z");
  EXPECT_EQ(passes[1].reports, 3);
  EXPECT_EQ(passes[1].missing, 0);
  EXPECT_EQ(passes[1].resets, 0);
  EXPECT_EQ(passes[1].lastSequence, 202);
  EXPECT_EQ(passes[2].resets, 1);
  // The reset is measured from 202, the last number before the silence, though no missing numbers
  // are counted across that silence.
  EXPECT_EQ(passes[2].resetList.at(0).from, 202);
  EXPECT_EQ(passes[2].inOrder, 1);
  EXPECT_EQ(passes[2].missing, 0);

  const PassSummary whole = stats.sources().front().sequence.Whole();
  EXPECT_EQ(whole.reports, 9);
  EXPECT_EQ(whole.missing, 1);
  EXPECT_EQ(whole.resets, 1);
  EXPECT_EQ(whole.firstSequence, 1);
  EXPECT_EQ(whole.lastSequence, 1);

  const std::string text = stats.Text(RunResult{});
  EXPECT_NE(text.find("Whole log:        2026-12-13T04:00:00Z to 2026-12-13T04:31:41Z, 3 passes\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Pass 3:           2026-12-13T04:31:31Z to 2026-12-13T04:31:41Z\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  missing:        1 (004 at 2026-12-13T04:00:30Z)\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  resets:         1 (202 to 000 at 2026-12-13T04:31:31Z)\n"),
            std::string::npos)
      << text;
}

TEST(LogStats, OnlyTheSpacecraftsOwnPacketsCountEachSenderApart) {
  // With a full call only that sender counts. With a bare call each SSID of it is counted as a
  // sender of its own.
  LogStats one(StatsSettings{"ORVA-1", 600, {}});
  LogStats both(StatsSettings{"ORVA", 600, {}});
  const std::vector<std::string> lines = {
      Line("ORVA-1", 0, "001"),
      Line("ORVA-2", 5, "500"),
      Line("DL1ABC", 8, "900") + " }ORVA-1>APRS:T#900",  // relayed by another station
      Line("ORVA-1", 10, "002"),
      Line("ORVA-10", 12, "777"),  // another call
      Line("ORVA-2", 15, "501"),
      "ORVA-1 beacon without a packet's source",
  };
  for (const std::string& line : lines) {
    one.AddLine(line);
    both.AddLine(line);
    if (line.find("T#") != std::string::npos) {
      const TelemetryRecord record = Report(line.substr(line.find("T#") + 2, 3));
      one.Add(line, record);
      both.Add(line, record);
    }
  }
  ASSERT_EQ(one.sources().size(), 1u);
  EXPECT_EQ(one.sources()[0].source, "ORVA-1");
  EXPECT_EQ(one.sources()[0].sequence.Whole().missing, 0);
  // Of seven lines, one keeps only the two from its own call. It leaves out the other SSIDs, the
  // relay (whose source is another station) and the beacon (which has no packet source). All but
  // the beacon carry a report, hence 4.
  EXPECT_EQ(one.linesLeftOut(), 5);
  EXPECT_EQ(one.reportsLeftOut(), 4);

  // ORVA-10 is one more SSID of ORVA: a sender of its own.
  ASSERT_EQ(both.sources().size(), 3u);
  EXPECT_EQ(both.sources()[0].source, "ORVA-1");
  EXPECT_EQ(both.sources()[1].source, "ORVA-2");
  EXPECT_EQ(both.sources()[2].source, "ORVA-10");
  EXPECT_EQ(both.sources()[1].sequence.Whole().inOrder, 2);
  EXPECT_EQ(both.sources()[1].sequence.Whole().missing, 0);
  // With the bare call only the relay and the beacon are left out, and of those only the relay
  // carries a report.
  EXPECT_EQ(both.linesLeftOut(), 2);
  EXPECT_EQ(both.reportsLeftOut(), 1);
  // A call matches only with an SSID after the dash. A trailing dash or an extra letter does not
  // match, and the single-call log rejects another SSID.
  EXPECT_TRUE(both.Counts("ORVA-1"));
  EXPECT_FALSE(both.Counts("ORVA-"));
  EXPECT_FALSE(both.Counts("ORVAX"));
  EXPECT_FALSE(one.Counts("ORVA-10"));

  const std::string json = both.Json(RunResult{});
  EXPECT_NE(json.find("\"left_out\":{\"lines\":2,\"reports\":1},\"pass_gap_seconds\":600,"
                      "\"sources\":[{\"source\":\"ORVA-1\",\"reports\":2,"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"source\":\"ORVA-2\",\"reports\":2,"), std::string::npos) << json;
}

// A generated log of two spacecraft with relayed lines, reordering, short wraps,
// resets and passes: the figures are the generator's own.
TEST(LogStats, FiguresEqualAGeneratedLogsTruth) {
  struct Truth {
    long long reports = 0, missing = 0, reordered = 0, duplicates = 0, resets = 0, passes = 0;
  };
  // A fixed seed makes every run build the same log, so a failure can be repeated.
  std::mt19937 random(20261213);
  LogStats stats(StatsSettings{"ORVA", 600, {}});
  const std::string names[2] = {"ORVA-1", "ORVA-2"};
  Truth truth[2];
  int counter[2] = {0, 500};
  int second = 0;
  std::vector<std::string> lines;
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<std::string> own[2];
    for (int s = 0; s < 2; ++s) {
      ++truth[s].passes;
      if (pass == 2) {
        // An hour of silence comes before each pass, so this step to 000 falls after a pass break,
        // where the earlier test shows a drop to 000 counts as a reset.
        counter[s] = 0;  // both reboot during the silence before the third pass
        ++truth[s].resets;
      }
      bool lastPlain = false;  // the sender's line before is the number before, heard once
      for (int i = 0; i < 300; ++i) {
        const int n = counter[s];
        counter[s] = (counter[s] + 1) % 1000;
        // Rolls below 5 lose a report, and rolls of 5 to 7 swap it with the one before if that one
        // was plain. Any other roll below 11 duplicates it, including 5 to 7 after a non-plain
        // report. The rest are plain.
        const int roll = static_cast<int>(random() % 100);
        // Reports of one sender are 8 s apart, and the second sender's are shifted by 4 s.
        const std::string line = Line(names[s], second + 8 * i + 4 * s, Number3(n));
        // Neither the first report of a pass (it starts the count) nor the
        // last (nothing after it would show the loss) is lost.
        if (roll < 5 && i > 0 && i < 299) {
          ++truth[s].missing;
          lastPlain = false;
          continue;
        }
        ++truth[s].reports;
        if (roll < 8 && lastPlain) {
          // Inserting before the last line swaps the two, giving one reordered step. lastPlain
          // turns false so the moved line is not swapped again.
          own[s].insert(own[s].end() - 1, line);  // overtook the report before it
          ++truth[s].reordered;
          lastPlain = false;
        } else if (roll < 11) {
          own[s].push_back(line);  // heard through two receivers
          own[s].push_back(line);
          ++truth[s].reports;
          ++truth[s].duplicates;
          lastPlain = false;
        } else {
          own[s].push_back(line);
          lastPlain = true;
        }
      }
    }
    // The two senders' lines interleaved, with another station's relays among them.
    for (std::size_t i = 0; i < std::max(own[0].size(), own[1].size()); ++i) {
      for (int s = 0; s < 2; ++s) {
        if (i < own[s].size()) lines.push_back(own[s][i]);
        // Relays appear where i leaves 5 after division by 37. They go to AddLine only, so
        // linesLeftOut must be above zero.
        if (i % 37 == 5) lines.push_back(Line("DL1ABC", second, "123") + " }" + names[s]);
      }
    }
    // A pass spans 8 times 299 plus 4, 2396 s, so the next starts 3604 s after its last report,
    // well past the 600 s gap.
    second += 3600 + 8 * 300;  // an hour between passes
  }
  for (const std::string& line : lines) {
    stats.AddLine(line);
    if (LineSource(line) == "DL1ABC") continue;
    stats.Add(line, Report(line.substr(line.find("T#") + 2, 3)));
  }
  ASSERT_EQ(stats.sources().size(), 2u);
  for (int s = 0; s < 2; ++s) {
    const SourceStats& source = stats.sources()[static_cast<std::size_t>(s)];
    EXPECT_EQ(source.source, names[s]);
    const PassSummary whole = source.sequence.Whole();
    EXPECT_EQ(static_cast<long long>(source.sequence.passes().size()), truth[s].passes);
    EXPECT_EQ(whole.reports, truth[s].reports) << names[s];
    EXPECT_EQ(whole.missing, truth[s].missing) << names[s];
    EXPECT_EQ(whole.reordered, truth[s].reordered) << names[s];
    EXPECT_EQ(whole.duplicates, truth[s].duplicates) << names[s];
    EXPECT_EQ(whole.resets, truth[s].resets) << names[s];
  }
  EXPECT_GT(stats.linesLeftOut(), 0);
}

TEST(LogStats, TextCutsListsAndJsonKeepsThemWhole) {
  LogStats stats;
  int second = 0;
  // Thirty even numbers from 000 to 058 each step over one odd number, giving 29 gaps of one. 058
  // then heard 25 more times gives 25 duplicates.
  for (int n = 0; n < 60; n += 2) Feed(stats, Line("ORVA-1", second += 10, Number3(n)));
  for (int i = 0; i < 25; ++i) Feed(stats, Line("ORVA-1", second += 10, "058"));
  const std::string text = stats.Text(RunResult{});
  EXPECT_NE(text.find("  missing:        29 (001 at 2026-12-13T04:00:20Z, 003 at "),
            std::string::npos)
      << text;
  // Text lists 20 entries of each list and sums the rest: 29 less 20 leaves 9 more, and 25 less 20
  // leaves 5.
  EXPECT_NE(text.find(", \xE2\x80\xA6 and 9 more)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  duplicates:     25 (058 at "), std::string::npos) << text;
  EXPECT_NE(text.find(", \xE2\x80\xA6 and 5 more)\n"), std::string::npos) << text;
  const std::string json = stats.Json(RunResult{});
  EXPECT_NE(json.find("\"gaps\":[{\"first\":1,\"last\":1,\"count\":1,"
                      "\"time\":\"2026-12-13T04:00:20Z\"},"),
            std::string::npos)
      << json;
  std::size_t gaps = 0;
  for (std::size_t at = json.find("\"first\":"); at != std::string::npos;
       at = json.find("\"first\":", at + 1)) {
    ++gaps;
  }
  EXPECT_EQ(gaps, 2 * 29u);  // the whole log's list and the one pass's, both complete
  std::size_t duplicates = 0;
  for (std::size_t at = json.find("{\"number\":58,"); at != std::string::npos;
       at = json.find("{\"number\":58,", at + 1)) {
    ++duplicates;
  }
  EXPECT_EQ(duplicates, 2 * 25u);
}

TEST(LogStats, NonFiniteValuesAreCountedApartFromMinMeanAndMax) {
  LogStats stats;
  const double values[] = {std::numeric_limits<double>::infinity(), 2.0,
                           std::numeric_limits<double>::quiet_NaN(), 4.0};
  for (const double v : values) {
    TelemetryRecord record = Report("001");
    // Channel 0 gets inf, 2, NaN and 4: the two finite values give count 2, min 2, mean 3 and max
    // 4, and the other two count as not finite. Channel 1 is NaN every time, so its min, mean and
    // max are null.
    record.Values[0] = v;
    record.Values[1] = std::numeric_limits<double>::quiet_NaN();
    record.written.set(0);
    record.written.set(1);
    stats.Add(Line("ORVA-1", 0, "001"), record);
  }
  const std::string json = stats.Json(RunResult{});
  EXPECT_NE(json.find("\"Temp Batt A\":{\"unit\":\"\xC2\xB0"
                      "C\",\"count\":2,\"not_finite\":2,"
                      "\"min\":2,\"mean\":3,\"max\":4}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"Temp Batt B\":{\"unit\":\"\xC2\xB0"
                      "C\",\"count\":0,\"not_finite\":4,"
                      "\"min\":null,\"mean\":null,\"max\":null}"),
            std::string::npos)
      << json;
  const std::string text = stats.Text(RunResult{});
  // Text prints no raw nan or inf; non-finite values show only as a count in the not finite
  // column.
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  EXPECT_NE(text.find("max  not finite\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Temp Batt A             2            2            3            4"
                      "           2  \xC2\xB0"
                      "C\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace orva
