// What the rows of orva-decode say about a channel's value: the same number in
// CSV and JSON Lines, and nothing at all for a field that held no number.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "decoder/channel_table.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::CommandResult;
using testing::RunDecode;

using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == at) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The text of a JSON object's number under `key`, "" when the key is absent.
std::string JsonValue(const std::string& object, const std::string& key) {
  const std::string quoted = "\"" + key + "\":";
  const std::size_t at = object.find(quoted);
  if (at == std::string::npos) return "";
  const std::size_t start = at + quoted.size();
  return object.substr(start, object.find_first_of(",}", start) - start);
}

std::string AllChannels() {
  std::string list = "frame";
  for (const ChannelInfo& channel : Channels()) list += "," + TrimmedName(channel);
  return list;
}

TEST(ValueRows, JsonNumbersAreTheCsvCellsOverEveryChannel) {
  TempDir dir;
  std::mt19937 random(19);
  std::string log;
  const char* types[] = {"00", "01", "10", "11"};
  for (int i = 0; i < 400; ++i) {
    log += "ORVA-1>APRS:T#" + std::to_string(100 + i % 900) + ",";
    for (int f = 0; f < 5; ++f) {
      // Counts as receivers send them, and some with a fraction or exponent.
      const unsigned r = random();
      log += r % 7 == 0 ? std::to_string(r % 100000) + "." + std::to_string(r % 97)
             : r % 11 == 0
                 ? std::to_string(r % 90) + "E" + std::to_string(static_cast<int>(r % 25) - 12)
                 : std::to_string(r % 256);
      log += ",";
    }
    log += std::string(types[i % 4]) + "000000\r\n";
  }
  WriteFile(dir / "pass.txt", log);
  const CommandResult csv = RunDecode({"--columns", AllChannels(), dir / "pass.txt"});
  const CommandResult json =
      RunDecode({"--format", "jsonl", "--columns", AllChannels(), dir / "pass.txt"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  ASSERT_EQ(json.status, 0) << json.err;
  const std::vector<std::string> rows = Split(csv.out, '\n');
  const std::vector<std::string> objects = Split(json.out, '\n');
  ASSERT_EQ(rows.size(), 402u);  // the header, 400 rows and the empty text after the last
  ASSERT_EQ(objects.size(), 401u);
  long long compared = 0;
  for (std::size_t r = 0; r < 400; ++r) {
    const std::vector<std::string> cells = Split(rows[r + 1], ',');
    ASSERT_EQ(cells.size(), 1u + kChannelCount);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
      const std::string value = JsonValue(objects[r], TrimmedName(Channels()[c]));
      EXPECT_EQ(value, cells[c + 1]) << "frame " << r + 1 << ", channel " << c;
      if (value.empty()) continue;
      // A JSON reader takes the text for the same double as a CSV reader.
      EXPECT_EQ(std::strtod(value.c_str(), nullptr), std::strtod(cells[c + 1].c_str(), nullptr));
      ++compared;
    }
  }
  EXPECT_EQ(compared, 400 * 5);
  EXPECT_NE(json.out.find("\"Laser Volts\":"), std::string::npos);
}

TEST(ValueRows, AFieldWithoutANumberShowsNoValueAndIsCountedOnce) {
  TempDir dir;
  WriteFile(dir / "pass.txt",
            "ORVA-1>APRS:T#001,,abc,nan,1e999,5,00000000\r\n"
            "ORVA-1>APRS:T#002,inf,2,3,4,5,10000000\r\n"
            "ORVA-1>APRS:T#003,121,2,3,4,5,01000000\r\n");
  const std::string columns = "frame,Temp Batt B,Clock,Temp Laser,Time to Go,On Time,Temp Batt A";
  const CommandResult csv = RunDecode({"--columns", columns, dir / "pass.txt"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out,
            "frame,Temp Batt B [\xC2\xB0"
            "C],Clock [sec],Temp Laser [\xC2\xB0"
            "C],Time to Go [sec],On Time [sec],Temp Batt A [\xC2\xB0"
            "C]\n1,,,,,5,\n2,,,,,,\n3,,,,,,\n");
  const std::string message =
      "orva-decode: 5 report fields held no number (empty, text, NaN or out of range): their "
      "channels are left empty in those frames.\n";
  EXPECT_EQ(csv.err, message);

  const CommandResult json = RunDecode({"--format", "jsonl", dir / "pass.txt"});
  EXPECT_NE(json.out.find("\"values\":{\"On Time\":5}}\n"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"values\":{\"Temp Solar X\":-32.07672,"), std::string::npos)
      << json.out;
  EXPECT_EQ(json.out.find("null"), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("\"Temp Batt A\""), std::string::npos) << json.out;
  EXPECT_EQ(json.err, message);

  // The gathered frame keeps the latest number a channel had.
  const CommandResult all =
      RunDecode({"--show-all", "--columns", "frame,Temp Batt A,On Time", dir / "pass.txt"});
  EXPECT_TRUE(all.out.ends_with("\n0,,5\n")) << all.out;

  // The summary counts only values; the message comes once per log.
  const CommandResult stats = RunDecode({"--stats", dir / "pass.txt", dir / "pass.txt"});
  EXPECT_EQ(stats.out.find("Temp Batt B"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("  On Time                 1            5"), std::string::npos)
      << stats.out;
  EXPECT_EQ(stats.err, "orva-decode: " + dir / "pass.txt" + ": " + message.substr(13) +
                           "orva-decode: " + dir / "pass.txt" + ": " + message.substr(13));
  EXPECT_EQ(RunDecode({"--columns", "frame", dir / "pass.txt"}).err, message);
}

}  // namespace
}  // namespace orva
