#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "station/station_telemetry.h"
#include "test_support.h"

// Compares the calibrated values with those of Dire Wolf's decode_aprs, a
// second decoder, on the same packets: where it is installed (scripts/install-deps
// brings it), every digit it prints must agree.

namespace orva {
namespace {

// decode_aprs found on the PATH, or "".
std::string DecodeAprs() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / "decode_aprs";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The "Name=value" pairs of each telemetry line decode_aprs prints, in order.
std::vector<std::vector<std::pair<std::string, std::string>>> Reference(const std::string& tool,
                                                                        const std::string& log) {
  std::vector<std::vector<std::pair<std::string, std::string>>> reports;
  const std::string command = "'" + tool + "' < '" + log + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return reports;
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  ::pclose(pipe);
  // Its colours are escape sequences; they are no part of the values.
  text = std::regex_replace(text, std::regex("\x1b\\[[0-9;]*[mJ]"), "");
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t seq = line.find(": Seq=");
    if (seq == std::string::npos) continue;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::stringstream fields(line.substr(seq + 2));
    for (std::string field; std::getline(fields, field, ',');) {
      if (field.starts_with(' ')) field.erase(0, 1);
      const std::size_t eq = field.find('=');
      if (eq == std::string::npos) continue;
      pairs.emplace_back(field.substr(0, eq), field.substr(eq + 1));
    }
    reports.push_back(std::move(pairs));
  }
  return reports;
}

struct Decoded {
  std::vector<std::string> analogNames;
  std::vector<std::string> bitNames;
  std::array<std::optional<double>, kMaxStationChannels> values;
  std::array<std::optional<bool>, kBitChannels> bits;
};

std::vector<Decoded> Ours(const std::string& log, const std::string& call) {
  std::vector<Decoded> rows;
  StationTelemetry station(call, {}, false, [&](const StationRow& row) {
    rows.push_back({row.channels->analogNames, row.channels->bitNames, row.values, row.bitValues});
  });
  std::stringstream lines(testing::ReadFile(log));
  long long n = 0;
  for (std::string line; std::getline(lines, line);) station.Line(++n, line);
  station.Finish();
  return rows;
}

void Compare(const std::string& log, const std::string& call) {
  const std::string tool = DecodeAprs();
  if (tool.empty()) GTEST_SKIP() << "decode_aprs is not installed";
  const auto reference = Reference(tool, log);
  const auto ours = Ours(log, call);
  ASSERT_EQ(ours.size(), reference.size());
  int compared = 0;
  for (std::size_t r = 0; r < ours.size(); ++r) {
    for (const auto& [name, printed] : reference[r]) {
      for (std::size_t i = 0; i < ours[r].analogNames.size(); ++i) {
        if (ours[r].analogNames[i] != name) continue;
        // "?": a value beyond a double, which carries nothing.
        const std::string number = printed.substr(0, printed.find(' '));
        if (number == "?") {
          EXPECT_FALSE(ours[r].values[i].has_value()) << "report " << r << " " << name;
          ++compared;
          continue;
        }
        ASSERT_TRUE(ours[r].values[i].has_value()) << "report " << r << " " << name;
        // As many decimals as it printed, then the same text.
        const std::size_t point = number.find('.');
        const int decimals =
            point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
        char ours_text[64];
        std::snprintf(ours_text, sizeof ours_text, "%.*f", decimals, *ours[r].values[i]);
        EXPECT_EQ(ours_text, number) << "report " << r << " " << name;
        ++compared;
      }
      for (std::size_t b = 0; b < ours[r].bitNames.size(); ++b) {
        if (ours[r].bitNames[b] != name || printed.empty()) continue;
        ASSERT_TRUE(ours[r].bits[b].has_value()) << "report " << r << " " << name;
        // A bit is printed as its label and 0 or 1 after the sense.
        EXPECT_EQ(*ours[r].bits[b], printed.back() == '1') << "report " << r << " " << name;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

TEST(StationDecodeAprsTest, AgreesOnReportsBase91AndDefinitions) {
  Compare(std::string(ORVA_FIXTURES) + "/station_decode_aprs.txt", "N0BAL-11");
}

// Reports and definitions not quite as the protocol says, where decode_aprs
// reads them right: blanks or a comment after the fifth value, a sign, an
// exponent, a value beyond a double, bits cut short or followed by more
// fields, an empty coefficient, fourteen of them, a title straight after the
// sense, a sense of seven digits.
TEST(StationDecodeAprsTest, AgreesOnReportsAsStationsSendThem) {
  Compare(std::string(ORVA_FIXTURES) + "/station_decode_aprs_world.txt", "N0QBF-11");
}

TEST(StationDecodeAprsTest, AgreesOnThePackagedBalloonLines) {
  const std::string balloon = "/usr/share/doc/direwolf/conf/telem-m0xer-3.txt";
  if (!std::filesystem::exists(balloon)) GTEST_SKIP() << balloon << " is not installed";
  Compare(balloon, "M0XER-3");
}

}  // namespace
}  // namespace orva
