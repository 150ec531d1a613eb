/*
 * LogStats sums up decoded reports sender by sender. AddLine counts only the lines whose source
 * fails Counts. Add applies the same filter, then finds or creates the sender's SourceStats
 * through SourceFor; once kSourceLimit senders exist, a new sender's reports are only counted. For
 * each kept report, Add tallies its frame type, passes its sequence field and time to that
 * sender's SequenceTracker, and feeds each written channel into AddToSums, whose sums MeanOf reads
 * back.
 */
#include "log_stats.h"

#include <cmath>

#include "decoder/line_fields.h"

namespace orva {

LogStats::LogStats(StatsSettings settings) : settings_(std::move(settings)) {}

bool LogStats::Counts(std::string_view source) const {
  const std::string_view call = settings_.designator;
  if (call.empty() || !source.starts_with(call)) return false;
  // With call "ORVA", "ORVA-2" passes: no '-' in the call, '-' follows it, and a character follows
  // that. "ORVAX" and "ORVA-" fail. With call "ORVA-1", "ORVA-12" fails because the call already
  // holds a '-'.
  if (source.size() == call.size()) return true;
  // A call without an SSID stands for all of its SSIDs.
  return call.find('-') == std::string_view::npos && source[call.size()] == '-' &&
         source.size() > call.size() + 1;
}

SourceStats* LogStats::SourceFor(std::string_view source) {
  // The key is made only for a new source; the lookup of a known one costs a
  // hash of the view (the usual case: ORVA-1 and ORVA-2 line after line).
  key_.assign(source);
  // The returned pointer points into sources_, so it is valid only until the next new source,
  // since emplace_back may reallocate.
  if (const auto it = index_.find(key_); it != index_.end()) return &sources_[it->second];
  // Add counts a null result in reportsOfSendersNotListed_.
  if (sources_.size() >= kSourceLimit) return nullptr;
  // The index is stored before the push, so it equals the new element's position.
  index_.emplace(key_, sources_.size());
  SourceStats& s = sources_.emplace_back();
  s.source = key_;
  s.sequence = SequenceTracker(settings_.passGapSeconds);
  return &s;
}

void LogStats::AddLine(std::string_view line) {
  if (!Counts(LineSource(line))) ++linesLeftOut_;
}

void LogStats::Add(std::string_view line, const TelemetryRecord& record) {
  const std::string_view source = LineSource(line);
  if (!Counts(source)) {
    ++reportsLeftOut_;
    return;
  }
  SourceStats* found = SourceFor(source);
  if (found == nullptr) {
    ++reportsOfSendersNotListed_;
    return;
  }
  SourceStats& s = *found;
  ++s.reports;
  const std::string_view report = record.Report;
  // Characters 2 to 4 of the report form the sequence field, as in "T#012". A shorter report gives
  // a shorter or empty field, which the tracker counts as not numeric.
  s.sequence.Add(report.substr(std::min<std::size_t>(2, report.size()), 3),
                 LogTimeToUtc(LineTime(line), settings_.zone));

  static constexpr std::array<std::string_view, 4> kTypes = {"00", "01", "10", "11"};
  const std::string_view type = std::string_view(record.StatusBits).substr(0, 2);
  // Index 4 stays for any other type, including one shorter than two characters.
  std::size_t typeIndex = 4;
  for (std::size_t i = 0; i < kTypes.size(); ++i) {
    if (type == kTypes[i]) typeIndex = i;
  }
  ++s.byType[typeIndex];
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    if (record.written.test(i)) AddToSums(s.channels[i], record.Values[i]);
  }
}

void AddToSums(ChannelSums& sums, double value) {
  if (!std::isfinite(value)) {
    ++sums.nonFinite;
    return;
  }
  // The first finite value sets both min and max.
  if (sums.count == 0 || value < sums.min) sums.min = value;
  if (sums.count == 0 || value > sums.max) sums.max = value;
  sums.sum += value;
  ++sums.count;
  const double n = static_cast<double>(sums.count);
  // Each term is divided by n before it is added, so the mean never needs the whole sum. For
  // example, values 2 and then 4 give 2, then 2 + 4/2 - 2/2 = 3.
  sums.runningMean += value / n - sums.runningMean / n;
}

double MeanOf(const ChannelSums& sums) {
  const double mean = sums.sum / static_cast<double>(sums.count);
  // For count 0, 0/0 is NaN and this falls back to runningMean, which is then 0.
  return std::isfinite(mean) ? mean : sums.runningMean;
}

}  // namespace orva
