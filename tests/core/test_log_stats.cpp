#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "station/log_stats.h"

namespace orva {
namespace {

TelemetryRecord Report(int sequence) {
  TelemetryRecord record;
  char text[32];
  std::snprintf(text, sizeof text, "T#%03d,1,2,3,4,5,00000000", sequence);
  record.Report = text;
  record.StatusBits = "00000000";
  return record;
}

LogStats::Sequence Classify(const std::vector<int>& numbers) {
  LogStats stats;
  for (const int n : numbers) stats.Add(Report(n));
  return stats.sequence();
}

TEST(LogStats, SequenceStepsAreClassifiedByOneRule) {
  struct Case {
    int from, to;
    long long inOrder, missing, duplicates, wraps, resets, backSteps;
  };
  // The first number always counts as in order.
  const Case cases[] = {
      {41, 42, 2, 0, 0, 0, 0, 0}, {999, 0, 2, 0, 0, 1, 0, 0},    {41, 41, 1, 0, 1, 0, 0, 0},
      {41, 45, 1, 3, 0, 0, 0, 0}, {41, 541, 1, 499, 0, 0, 0, 0}, {41, 542, 1, 0, 0, 0, 0, 1},
      {41, 0, 1, 0, 0, 0, 1, 0},  {41, 1, 1, 0, 0, 0, 1, 0},     {2, 1, 1, 0, 0, 0, 1, 0},
      {1, 0, 1, 0, 0, 0, 1, 0},   {997, 0, 1, 0, 0, 0, 1, 0},    {998, 0, 1, 1, 0, 1, 0, 0},
      {998, 1, 1, 2, 0, 1, 0, 0}, {999, 1, 1, 1, 0, 1, 0, 0},    {600, 2, 1, 401, 0, 1, 0, 0},
      {41, 40, 1, 0, 0, 0, 0, 1}, {500, 1, 1, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const LogStats::Sequence s = Classify({c.from, c.to});
    const std::string at = std::to_string(c.from) + " then " + std::to_string(c.to);
    EXPECT_EQ(s.inOrder, c.inOrder) << at;
    EXPECT_EQ(s.missing, c.missing) << at;
    EXPECT_EQ(s.duplicates, c.duplicates) << at;
    EXPECT_EQ(s.wraps, c.wraps) << at;
    EXPECT_EQ(s.resets, c.resets) << at;
    EXPECT_EQ(s.backSteps, c.backSteps) << at;
  }
}

TEST(LogStats, CutListsSayHowManyMoreThereWere) {
  std::vector<int> numbers;
  for (int n = 0; n < 60; n += 2) numbers.push_back(n);  // 29 gaps of one
  for (int i = 0; i < 25; ++i) numbers.push_back(58);    // 25 duplicates
  LogStats stats;
  for (const int n : numbers) stats.Add(Report(n));
  const std::string text = stats.Text(RunResult{});
  EXPECT_NE(text.find("  missing:        29 (001, 003, "), std::string::npos) << text;
  EXPECT_NE(text.find(", 039, \xE2\x80\xA6 and 9 more)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  duplicates:     25 (058, "), std::string::npos) << text;
  EXPECT_NE(text.find("058, \xE2\x80\xA6 and 5 more)\n"), std::string::npos) << text;
  const std::string json = stats.Json(RunResult{});
  EXPECT_NE(json.find("\"missing_ranges\":{\"count\":29,\"truncated\":true,\"list\":[[1,1],"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"duplicate_numbers\":{\"count\":25,\"truncated\":true,\"list\":[58,"),
            std::string::npos)
      << json;
}

TEST(LogStats, NonFiniteValuesAreCountedApartFromMinMeanAndMax) {
  LogStats stats;
  const double values[] = {std::numeric_limits<double>::infinity(), 2.0,
                           std::numeric_limits<double>::quiet_NaN(), 4.0};
  for (const double v : values) {
    TelemetryRecord record = Report(1);
    record.Values[0] = v;
    record.Values[1] = std::numeric_limits<double>::quiet_NaN();
    record.Written.set(0);
    record.Written.set(1);
    stats.Add(record);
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
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  EXPECT_NE(text.find("max  not finite\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Temp Batt A             2            2            3            4"
                      "           2  \xC2\xB0"
                      "C\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  Temp Batt B             0            -            -            -"
                      "           4  \xC2\xB0"
                      "C\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace orva
