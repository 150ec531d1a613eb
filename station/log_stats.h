#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decoder/decode_run.h"
#include "decoder/log_time.h"
#include "decoder/record_store.h"
#include "sequence_rule.h"

namespace orva {

struct StatsSettings {
  // The spacecraft whose own reports are summed up: a report counts when its
  // packet's source is this call, or this call with an SSID ("ORVA" counts
  // ORVA-1 and ORVA-2, each apart) when it has none of its own.
  std::string designator = "ORVA-1";
  long long passGapSeconds = kDefaultPassGap;
  LogZone zone;  // for times written without a zone
};

struct ChannelSums {
  long long count = 0;      // finite values, those min, mean and max are over
  long long nonFinite = 0;  // infinities and NaN
  double min = 0;
  double max = 0;
  double sum = 0;
  double runningMean = 0;  // for sums beyond the range of a double
};

// Everything known about the reports of one sender.
struct SourceStats {
  std::string source;
  long long reports = 0;
  std::array<long long, 5> byType{};  // "00", "01", "10", "11", anything else
  std::array<ChannelSums, kChannelCount> channels{};
  SequenceTracker sequence;
};

// What a log holds, sender by sender: frames by type, the continuity of the
// sequence field pass by pass, and each channel's count, minimum, mean and
// maximum. Lines that name the spacecraft but were sent by another station (a
// relayed or quoted packet) are only counted.
class LogStats {
 public:
  // The senders summed up; the reports of further ones are only counted, so
  // that a log of a million made-up sources costs no more than this many.
  static constexpr std::size_t kSourceLimit = 1000;

  explicit LogStats(StatsSettings settings = {});

  // Every accepted line, with or without a report.
  void AddLine(std::string_view line);
  // Every report, with the line it stands in.
  void Add(std::string_view line, const TelemetryRecord& record);

  // True when a packet from this source is the spacecraft's own.
  bool Counts(std::string_view source) const;

  const StatsSettings& settings() const { return settings_; }
  // In the order their first report came.
  const std::vector<SourceStats>& sources() const { return sources_; }
  long long linesLeftOut() const { return linesLeftOut_; }
  long long reportsLeftOut() const { return reportsLeftOut_; }
  // Reports of senders beyond kSourceLimit.
  long long reportsOfSendersNotListed() const { return reportsOfSendersNotListed_; }

  // A log's name, when given, heads the summary (several logs in one call).
  // The text cuts long lists with "… and N more"; the JSON keeps them whole.
  std::string Text(const RunResult& run, std::string_view log = {}) const;
  std::string Json(const RunResult& run, std::string_view log = {}) const;

 private:
  // Null when the source is new and kSourceLimit are summed up already.
  SourceStats* SourceFor(std::string_view source);

  StatsSettings settings_;
  std::vector<SourceStats> sources_;
  std::unordered_map<std::string, std::size_t> index_;  // source → sources_
  long long reportsOfSendersNotListed_ = 0;
  std::string key_;
  long long linesLeftOut_ = 0;
  long long reportsLeftOut_ = 0;
};

// The mean of the finite values; a running one when the sum overflowed.
double MeanOf(const ChannelSums& sums);

// One value of a channel into its sums; a value that is not finite is only
// counted apart.
void AddToSums(ChannelSums& sums, double value);

}  // namespace orva
