#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "follow_process.h"
#include "station/sequence_rule.h"
#include "test_support.h"

// What was made sound for ORVA's run holds for every station's: one sequence
// rule, one follower, bounded lists and one value writer.

namespace orva {
namespace {

using testing::CommandResult;
using testing::ReportLine;
using testing::RunDecode;
using testing::TempDir;
using testing::WriteFile;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Base91Pair(int n) {
  return {static_cast<char>('!' + n / 91), static_cast<char>('!' + n % 91)};
}

// A position packet of N0CALL with base-91 telemetry numbered `sequence`.
std::string Base91Line(int sequence) {
  return "N0CALL>APRS:!4903.50N/07201.75W>|" + Base91Pair(sequence) + Base91Pair(1) + "|";
}

// Made-up senders, one report each.
std::string ManySenders(const std::string& prefix, int count, const std::string& report) {
  std::string text;
  for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + ">APRS:" + report + "\n";
  return text;
}

struct Case {
  const char* fault;
  std::string log;
  std::vector<std::string> args;  // the log is added last
  std::vector<std::string> inOut;
  std::vector<std::string> notInOut = {};
  std::string inErr = {};
};

TEST(OnePipeline, WhatOrvasRunDoesEveryStationsRunDoes) {
  const std::string reordered =
      ReportLine(100) + ReportLine(101) + ReportLine(103) + ReportLine(102) + ReportLine(104);
  const std::string wide(308, '9');  // finite, but not once multiplied
  const Case cases[] = {
      // 1. One sequence rule: a late report fills its gap, for ORVA's --stats
      // and for the same reports as a station's.
      {"orva stats",
       reordered,
       {"--stats", "--format", "jsonl"},
       {"\"missing\":0,\"reordered\":1"}},
      {"station stats",
       reordered,
       {"--station", "ORVA-1", "--stats", "--format", "jsonl"},
       {"\"missing\":0,\"missing_ranges\":{\"count\":0,", "\"reordered\":1,"}},
      {"T# wraps after 999",
       Lines({"N0CALL>APRS:T#998,1", "N0CALL>APRS:T#999,1", "N0CALL>APRS:T#000,1",
              "N0CALL>APRS:T#002,1"}),
       {"--station", "N0CALL", "--stats", "--format", "jsonl"},
       {"\"in_order\":3,\"missing\":1,", "\"list\":[[1,1]]", "\"wraps\":1,"}},
      {"base-91 wraps after 8280",
       Lines({Base91Line(8279), Base91Line(8280), Base91Line(0), Base91Line(3)}),
       {"--station", "N0CALL", "--stats", "--format", "jsonl"},
       {"\"in_order\":3,\"missing\":2,", "\"list\":[[1,2]]", "\"wraps\":1,"}},
      // 4. A sender per line: the summary keeps a bounded number and says how
      // many reports it left out.
      {"orva stats of many senders",
       ManySenders("ORVA-", 1500, "T#001,1,2,3,4,5,00000000"),
       {"--satellite", "ORVA", "--stats", "--format", "jsonl"},
       {"\"reports_of_senders_not_listed\":500,"}},
      // 3. --stations keeps a bounded list and says what it left out; a call
      // longer than a callsign can be is no station.
      {"many stations",
       ManySenders("N", 10050, "T#001,1"),
       {"--stations"},
       {"N0,1,0,0,0,0,,,,\n", "N9999,1,"},
       {"N10000,"},
       "50 reports of further stations were left out"},
      {"callsign too long",
       Lines({"ABCDEFGHIJ-1>APRS:T#001,1", "ABCDEFGHI-12>APRS:T#001,1",
              "ABCDEFGHI-123>APRS:T#001,1"}),
       {"--stations"},
       {"ABCDEFGHI-12,1"},
       {"ABCDEFGHIJ-1", "ABCDEFGHI-123"}},
      // 3. Reports before their definitions, read with them.
      {"definitions after the reports",
       Lines({"N0CALL>APRS:T#001,10", "N0CALL>APRS::N0CALL   :EQNS.0,2,0", "N0CALL>APRS:T#002,10",
              "N0CALL>APRS::N0CALL   :EQNS.0,3,0", "N0CALL>APRS:T#003,10"}),
       {"--station", "N0CALL", "--columns", "sequence,A1,eqns_line"},
       {"sequence,A1,eqns_line\n001,20,2\n002,20,2\n003,30,4\n"}},
      // 5. One value writer: a value no double holds is an empty cell and no key.
      {"station csv, value not finite",
       Lines({"N0CALL>APRS::N0CALL   :EQNS.0," + wide + ",0", "N0CALL>APRS:T#001,10,20"}),
       {"--station", "N0CALL", "--columns", "sequence,A1,A2"},
       {"sequence,A1,A2\n001,,20\n"},
       {"Infinity", "NaN"}},
      {"station json, value not finite",
       Lines({"N0CALL>APRS::N0CALL   :EQNS.0," + wide + ",0", "N0CALL>APRS:T#001,10,20"}),
       {"--station", "N0CALL", "--format", "jsonl"},
       {"\"values\":{\"A2\":20}"},
       {"null}", "Infinity"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::string log = dir / "aprs.txt";
    WriteFile(log, c.log);
    std::vector<std::string> args = c.args;
    args.push_back(log);
    const CommandResult r = RunDecode(args);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& text : c.inOut) {
      EXPECT_NE(r.out.find(text), std::string::npos) << r.out.substr(0, 2000);
    }
    for (const std::string& text : c.notInOut) {
      EXPECT_EQ(r.out.find(text), std::string::npos) << text;
    }
    if (!c.inErr.empty()) {
      EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
  }
}

// 3. A summary in JSON Lines keeps its lists bounded and counts what they
// leave out, also with every other number missing.
TEST(OnePipeline, SequenceListsStayBounded) {
  SequenceTracker tracker;
  const long long reports = 2 * static_cast<long long>(kSequenceListLimit) + 1000;
  for (long long i = 0; i < reports; ++i) {
    tracker.AddNumber((2 * i) % kBase91Modulus, kBase91Modulus, std::nullopt);
  }
  const PassSummary whole = tracker.Whole();
  EXPECT_EQ(whole.missing, reports - 1);
  EXPECT_EQ(whole.gaps.size(), kSequenceListLimit);
  EXPECT_EQ(static_cast<long long>(whole.gaps.size()) + whole.gapsNotListed, reports - 1);
}

// 2. A station's follower killed and started again takes its archive up
// where it stopped: no row twice, every line once, nothing set aside.
TEST(OnePipeline, AStationsFollowerResumesAsOrvasDoes) {
  TempDir dir;
  const std::string log = dir / "aprs.txt";
  WriteFile(log, Lines({"N0SET>APRS::N0CALL-11:EQNS.0,2,0", "N0CALL-11>APRS:T#001,1"}));
  const std::vector<std::string> args = {"--station", "N0CALL-11", "--follow", "--format",
                                         "jsonl",     "--raw",     "--tlm",    log};
  std::string expectedRaw = testing::ReadFile(log);
  for (int round = 1; round <= 3; ++round) {
    testing::FollowProcess follow(args);
    // Each round shows only what came since the last: the line appended while
    // no follower ran, numbered on, calibrated by the definition before it.
    const std::string row = follow.NextRow();
    EXPECT_TRUE(row.starts_with("{\"frame\":" + std::to_string(2 * round - 1) + ",")) << row;
    EXPECT_NE(row.find("\"definitions\":{\"EQNS\":1}"), std::string::npos) << row;
    const std::string arrived = "N0CALL-11>APRS:T#" + std::to_string(10 * round) + ",1\n";
    testing::Append(log, arrived);
    expectedRaw += arrived;
    EXPECT_TRUE(follow.NextRow().starts_with("{\"frame\":" + std::to_string(2 * round) + ","));
    EXPECT_EQ(follow.Stop(SIGKILL), -1);
    EXPECT_EQ(follow.Stdout().find("{\"frame\":"), std::string::npos);
    if (round == 3) break;
    const std::string whileDown = "N0CALL-11>APRS:T#" + std::to_string(10 * round + 5) + ",1\n";
    testing::Append(log, whileDown);
    expectedRaw += whileDown;
  }
  std::string crlf;
  for (const char c : expectedRaw) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(testing::ReadFile(dir / "aprs.raw"), crlf);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".before-"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace orva
