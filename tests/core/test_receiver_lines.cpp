// orva-decode over what receiver programs really print: the fixtures in
// tests/fixtures/receivers were captured from direwolf and multimon-ng decoding
// the sound gen_packets made of packets.txt (its capture script makes them
// again).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::CommandResult;
using testing::RunDecode;

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kReceivers = std::string(ORVA_FIXTURES) + "/receivers/";

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t p; (p = text.find(sep, start)) != std::string::npos; start = p + 1) {
    parts.push_back(text.substr(start, p - start));
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

// The log's lines as the program counts them: a line ends at CR, CR LF or LF.
std::vector<std::string> LogLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A capture made again has other times: only their form is compared.
std::string DigitsAsN(std::string text) {
  for (char& c : text) {
    if (c >= '0' && c <= '9') c = 'N';
  }
  return text;
}

struct Receiver {
  const char* file;
  const char* time;     // the form of the time column, digits as N
  const char* timeUtc;  // the form of time_utc
};

const Receiver kReceiverOutputs[] = {
    {"direwolf.txt", "", ""},
    {"direwolf-T.txt", "NNNN-NN-NN NN:NN:NN", "NNNN-NN-NNTNN:NN:NNZ"},
    {"multimon-ng.txt", "", ""},
    {"multimon-ng-timestamp.txt", "NNNN-NN-NN NN:NN:NN", "NNNN-NN-NNTNN:NN:NNZ"},
};

struct Row {
  const char* source;
  const char* sequence;
};

// Every report of packets.txt that names ORVA-1: its own, one digipeated
// through it and one of ORVA-10.
const Row kNamingOrva1[] = {
    {"ORVA-1", "001"}, {"W1AW", "400"}, {"ORVA-1", "002"}, {"ORVA-10", "050"}, {"ORVA-1", "003"},
};

TEST(ReceiverLines, RowsCarryTheReceiversTimeAndTheTrueSource) {
  for (const Receiver& r : kReceiverOutputs) {
    SCOPED_TRACE(r.file);
    const std::string log = kReceivers + r.file;
    const std::vector<std::string> lines = LogLines(ReadFile(log));
    ASSERT_FALSE(lines.empty());
    const CommandResult run = RunDecode({"--columns", "line,time,time_utc,source,sequence", log});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = Split(run.out, '\n');
    ASSERT_EQ(rows.size(), std::size(kNamingOrva1) + 1) << run.out;
    EXPECT_EQ(rows[0], "line,time,time_utc,source,sequence");
    for (std::size_t i = 0; i < std::size(kNamingOrva1); ++i) {
      const std::vector<std::string> cells = Split(rows[i + 1] + ",", ',');
      ASSERT_EQ(cells.size(), 5u) << rows[i + 1];
      // The line column points at the very line that carries the report.
      const std::size_t number = std::stoul(cells[0]);
      ASSERT_TRUE(number >= 1 && number <= lines.size()) << rows[i + 1];
      EXPECT_NE(lines[number - 1].find(std::string("T#") + kNamingOrva1[i].sequence),
                std::string::npos)
          << lines[number - 1];
      EXPECT_EQ(DigitsAsN(cells[1]), r.time) << rows[i + 1];
      EXPECT_EQ(DigitsAsN(cells[2]), r.timeUtc) << rows[i + 1];
      EXPECT_EQ(cells[3], kNamingOrva1[i].source) << rows[i + 1];
      EXPECT_EQ(cells[4], kNamingOrva1[i].sequence) << rows[i + 1];
      // The time column is the time as the receiver wrote it in that line.
      if (!cells[1].empty()) {
        EXPECT_NE(lines[number - 1].find(cells[1]), std::string::npos);
      }
    }
  }
}

TEST(ReceiverLines, SourceOnlyKeepsTheSpacecraftsOwnPackets) {
  for (const Receiver& r : kReceiverOutputs) {
    SCOPED_TRACE(r.file);
    const std::string log = kReceivers + r.file;
    const CommandResult own = RunDecode({"--source-only", "--columns", "source,sequence", log});
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, "source,sequence\nORVA-1,001\nORVA-1,002\nORVA-1,003\n");
    const CommandResult two =
        RunDecode({"--satellite", "ORVA-2", "--source-only", "--columns", "source,sequence", log});
    EXPECT_EQ(two.out, "source,sequence\nORVA-2,017\n");
  }
}

// A packet that ends in a line feed (direwolf's <0x0a>) or a CR before the
// line end (multimon-ng prints the byte) gives the same values as the packet
// written plainly.
TEST(ReceiverLines, ReportsDecodeAsThePlainPackets) {
  const auto values = [](const std::string& log) {
    const CommandResult run = RunDecode({"--format", "jsonl", log});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> out;
    for (const std::string& row : Split(run.out, '\n')) {
      const std::size_t p = row.find("\"values\":");
      out.push_back(p == std::string::npos ? row : row.substr(p));
    }
    return out;
  };
  const std::vector<std::string> plain = values(kReceivers + "packets.txt");
  ASSERT_EQ(plain.size(), std::size(kNamingOrva1));
  for (const Receiver& r : kReceiverOutputs) {
    EXPECT_EQ(values(kReceivers + r.file), plain) << r.file;
  }
}

TEST(ReceiverLines, StatsAndTimeRangesReadTheReceiversTimes) {
  for (const Receiver& r : kReceiverOutputs) {
    SCOPED_TRACE(r.file);
    const std::string log = kReceivers + r.file;
    const CommandResult stats = RunDecode({"--stats", "--format", "jsonl", log});
    ASSERT_EQ(stats.status, 0) << stats.err;
    // ORVA-1's own three; the relayed report and ORVA-10's left out, with the
    // lines that only name it (direwolf's audio levels among them).
    EXPECT_NE(stats.out.find(",\"reports\":2},"), std::string::npos) << stats.out;
    EXPECT_NE(stats.out.find("\"source\":\"ORVA-1\",\"reports\":3"), std::string::npos)
        << stats.out;
    const bool timed = *r.time != '\0';
    EXPECT_EQ(stats.out.find("\"first_time\":null") == std::string::npos, timed) << stats.out;
    // Lines before the first time are out of any range; the timed ones are in.
    const CommandResult since = RunDecode({"--since", "2000-01-01", "--columns", "sequence", log});
    EXPECT_EQ(since.out, timed ? "sequence\n001\n400\n002\n050\n003\n" : "sequence\n") << since.err;
  }
}

TEST(ReceiverLines, StationModeTakesTheSameTimeAndSource) {
  for (const Receiver& r : kReceiverOutputs) {
    SCOPED_TRACE(r.file);
    const std::string log = kReceivers + r.file;
    const CommandResult run =
        RunDecode({"--station", "ORVA-1", "--columns", "time,station,sequence", log});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string t = r.time;
    EXPECT_EQ(DigitsAsN(run.out), "time,station,sequence\n" + t + ",ORVA-N,NNN\n" + t +
                                      ",ORVA-N,NNN\n" + t + ",ORVA-N,NNN\n");
    EXPECT_NE(run.out.find(",ORVA-1,001\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(",ORVA-1,003\n"), std::string::npos) << run.out;
  }
}

// A station that transmits: direwolf digipeating and beaconing (its console
// with [0H] and [0L]), aprx digipeating through it (its RF log with R and T).
// station-packets.txt holds what was received: ORVA-1's 100 and 101, each
// digipeated, a status naming ORVA-1 and ORVA-2's 210.
struct Transmitting {
  const char* file;
  long long transmittedNamingOrva1;  // what the station sent that names ORVA-1
  const char* time;                  // the time column's form
};

const Transmitting kTransmitting[] = {
    {"direwolf-tx.txt", 7, ""},
    {"aprx-rf.txt", 3, "NNNN-NN-NN NN:NN:NN.NNN"},
};

std::string TransmittedMessage(long long lines) {
  return "orva-decode: " + std::to_string(lines) +
         " lines this station transmitted were left out (its own beacons and the packets it "
         "digipeated, which it also received).\n";
}

TEST(ReceiverLines, WhatTheStationTransmittedIsLeftOutAndCounted) {
  for (const Transmitting& t : kTransmitting) {
    SCOPED_TRACE(t.file);
    TempDir dir;
    const std::string log = kReceivers + t.file;
    const CommandResult run = RunDecode({"--raw", "--tlm", "--side-dir", dir.path().string(),
                                         "--columns", "time,source,sequence", log});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string time = t.time;
    EXPECT_EQ(DigitsAsN(run.out),
              "time,source,sequence\n" + time + ",ORVA-N,NNN\n" + time + ",ORVA-N,NNN\n");
    EXPECT_NE(run.out.find(",ORVA-1,100\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(",ORVA-1,101\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, TransmittedMessage(t.transmittedNamingOrva1));
    // The side files hold what was received, nothing the station sent.
    const std::string base = std::filesystem::path(t.file).stem().string();
    const std::string raw = ReadFile(dir / (base + ".raw"));
    EXPECT_NE(raw.find("ORVA-1>APRS,WIDE2-1:T#101"), std::string::npos) << raw;
    for (const char* sent : {"N0TEST-1*", "N0TEST-2*", "[0H]", "[0L]", "  T "}) {
      EXPECT_EQ(raw.find(sent), std::string::npos) << sent << "\n" << raw;
    }

    // --stats: each report once, no duplicates.
    const CommandResult stats = RunDecode({"--stats", "--format", "jsonl", log});
    EXPECT_NE(stats.out.find("\"source\":\"ORVA-1\",\"reports\":2"), std::string::npos)
        << stats.out;
    EXPECT_EQ(stats.out.find("\"duplicates\":1"), std::string::npos) << stats.out;

    // --station and --stations count each report once as well.
    const CommandResult station = RunDecode({"--station", "ORVA-1", "--columns", "sequence", log});
    EXPECT_EQ(station.out, "sequence\n100\n101\n") << station.err;
    const CommandResult stations = RunDecode({"--stations", log});
    EXPECT_NE(stations.out.find("\nORVA-1,2,"), std::string::npos) << stations.out;

    // Kept on request: every copy that names ORVA-1 and holds its report.
    const CommandResult kept =
        RunDecode({"--keep-transmitted", "--source-only", "--columns", "sequence", log});
    const std::string copies = std::string(t.file) == "direwolf-tx.txt"
                                   ? "sequence\n100\n101\n100\n101\n100\n101\n"
                                   : "sequence\n100\n100\n101\n101\n";
    EXPECT_EQ(kept.out, copies) << kept.err;
    EXPECT_EQ(kept.err, "");
  }
}

// After a copytruncate under a writer that did not open the log to append,
// the next line starts with the NULs up to where that writer stood.
TEST(ReceiverLines, LeadingNulsAreSkippedForRecognitionAndKeptInRaw) {
  TempDir dir;
  const std::string nuls(700, '\0');
  const std::string line = "2026-12-13 04:26:33 ORVA-1>APRS,ARISS:T#005,1,2,3,4,5,00000000";
  const std::string log = dir / "rx.log";
  WriteFile(log, nuls + line + "\n");
  const CommandResult run =
      RunDecode({"--raw", "--source-only", "--columns", "time,source,sequence", log});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "time,source,sequence\n2026-12-13 04:26:33,ORVA-1,005\n");
  EXPECT_EQ(ReadFile(dir / "rx.raw"), nuls + line + "\r\n");
  const CommandResult stats = RunDecode({"--stats", "--format", "jsonl", log});
  EXPECT_NE(stats.out.find("\"source\":\"ORVA-1\",\"reports\":1"), std::string::npos) << stats.out;
}

}  // namespace
}  // namespace orva
