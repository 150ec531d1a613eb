#include "station_stats.h"

#include <cmath>
#include <cstdio>

#include "decoder/frame_rows.h"
#include "decoder/line_fields.h"
#include "decoder/safe_text.h"

namespace orva {
namespace {

constexpr std::size_t kListLimit = 20;
constexpr long long kLargestGap = 500;

long long WrapFor(const AprsTelemetry& sent) {
  if (sent.base91) return kBase91Wrap;
  long long wrap = 1;
  for (std::size_t i = 0; i < sent.sequence.size() && i < 15; ++i) wrap *= 10;
  return wrap < 1000 ? 1000 : wrap;
}

std::string JsonText(std::string_view bytes) {
  std::string text;
  AppendJsonString(text, bytes);
  return text;
}

std::string JsonNumber(double value) {
  std::string text;
  AppendJsonNumber(text, value);
  return text;
}

std::string RangeText(const std::pair<long long, long long>& r) {
  return r.first == r.second ? std::to_string(r.first)
                             : std::to_string(r.first) + "-" + std::to_string(r.second);
}

}  // namespace

void StationStats::KeepRange(long long first, long long last) {
  if (sequence_.missingRanges.size() < kListLimit)
    sequence_.missingRanges.emplace_back(first, last);
  ++sequence_.missingRangeCount;
}

void StationStats::AddSequence(long long n, long long wrap) {
  if (previous_ < 0 || wrap != previousWrap_) {
    ++sequence_.inOrder;
    previous_ = n;
    previousWrap_ = wrap;
    return;
  }
  const long long step = ((n - previous_) % wrap + wrap) % wrap;
  if (step == 0) {
    ++sequence_.duplicates;
  } else if (step == 1) {
    ++sequence_.inOrder;
    if (n == 0) ++sequence_.wraps;
  } else if (n <= 1 && n < previous_ && previous_ < wrap - 2) {
    ++sequence_.resets;
  } else if (step <= kLargestGap) {
    sequence_.missing += step - 1;
    if (n < previous_) ++sequence_.wraps;
    const long long first = (previous_ + 1) % wrap;
    const long long last = (n + wrap - 1) % wrap;
    if (first <= last) {
      KeepRange(first, last);
    } else {
      KeepRange(first, wrap - 1);
      KeepRange(0, last);
    }
  } else {
    ++sequence_.backSteps;
  }
  previous_ = n;
}

void StationStats::Add(const StationRow& row) {
  ++reports_;
  if (row.sent->base91) ++base91_;
  const std::string_view time = LineTime(row.line);
  if (reports_ == 1) firstTime_ = std::string(time);
  lastTime_ = std::string(time);
  title_ = row.channels->title;
  if (row.sent->sequenceNumber >= 0) {
    AddSequence(row.sent->sequenceNumber, WrapFor(*row.sent));
  } else {
    ++sequence_.notNumeric;
  }
  if (channels_.size() < static_cast<std::size_t>(row.channelCount)) {
    channels_.resize(static_cast<std::size_t>(row.channelCount));
  }
  for (int i = 0; i < row.channelCount; ++i) {
    Channel& c = channels_[static_cast<std::size_t>(i)];
    // The names of the latest definitions head the summary.
    c.name = row.channels->analogNames[static_cast<std::size_t>(i)];
    c.unit = row.channels->analogUnits[static_cast<std::size_t>(i)];
    if (!row.values[static_cast<std::size_t>(i)]) continue;
    const double v = *row.values[static_cast<std::size_t>(i)];
    if (!std::isfinite(v)) {
      ++c.nonFinite;
      continue;
    }
    if (c.count == 0 || v < c.min) c.min = v;
    if (c.count == 0 || v > c.max) c.max = v;
    ++c.count;
    const double count = static_cast<double>(c.count);
    c.runningMean += v / count - c.runningMean / count;
  }
}

std::string StationStats::Text(std::string_view call, long long rejected,
                               std::string_view log) const {
  std::string out;
  auto line = [&](const std::string& label, const std::string& value) {
    out += label;
    out.append(label.size() < 18 ? 18 - label.size() : 1, ' ');
    out += value;
    out += '\n';
  };
  if (!log.empty()) line("Log:", SafeText(log));
  line("Station:", SafeText(call));
  if (!title_.empty()) line("Title:", SafeText(title_));
  line("Reports:", std::to_string(reports_) +
                       (base91_ > 0 ? " (" + std::to_string(base91_) + " base-91)" : ""));
  if (rejected > 0) line("Rejected:", std::to_string(rejected) + " (--strict)");
  if (!firstTime_.empty()) line("First:", SafeText(firstTime_));
  if (!lastTime_.empty()) line("Last:", SafeText(lastTime_));
  const Sequence& s = sequence_;
  line("Sequence:", std::to_string(s.inOrder) + " in order");
  std::string missing = std::to_string(s.missing);
  if (!s.missingRanges.empty()) {
    missing += " (";
    for (std::size_t i = 0; i < s.missingRanges.size(); ++i) {
      if (i > 0) missing += ", ";
      missing += RangeText(s.missingRanges[i]);
    }
    const long long more = s.missingRangeCount - static_cast<long long>(s.missingRanges.size());
    if (more > 0) missing += ", \u2026 and " + std::to_string(more) + " more";
    missing += ")";
  }
  line("  missing:", missing);
  line("  duplicates:", std::to_string(s.duplicates));
  line("  wraps:", std::to_string(s.wraps));
  line("  resets:", std::to_string(s.resets));
  if (s.backSteps > 0) line("  back steps:", std::to_string(s.backSteps));
  if (s.notNumeric > 0) line("  not numeric:", std::to_string(s.notNumeric));
  bool header = false;
  for (const Channel& c : channels_) {
    if (c.count == 0 && c.nonFinite == 0) continue;
    if (!header) {
      out += "Channels:             count          min         mean          max\n";
      header = true;
    }
    char row[200];
    const std::string name = SafeText(c.name);
    if (c.count > 0) {
      std::snprintf(row, sizeof row, "  %-16s %8lld %12.6g %12.6g %12.6g", name.c_str(), c.count,
                    c.min, c.runningMean, c.max);
    } else {
      std::snprintf(row, sizeof row, "  %-16s %8lld %12s %12s %12s", name.c_str(), c.count, "-",
                    "-", "-");
    }
    out += row;
    if (!c.unit.empty()) out += "  " + SafeText(c.unit);
    out += '\n';
  }
  return out;
}

std::string StationStats::Json(std::string_view call, long long rejected,
                               std::string_view log) const {
  std::string out = "{";
  if (!log.empty()) out += "\"log\":" + JsonText(log) + ",";
  const Sequence& s = sequence_;
  out += "\"station\":" + JsonText(call) + ",\"title\":" + JsonText(title_) +
         ",\"reports\":" + std::to_string(reports_) + ",\"base91\":" + std::to_string(base91_) +
         ",\"rejected\":" + std::to_string(rejected) + ",\"first_time\":" + JsonText(firstTime_) +
         ",\"last_time\":" + JsonText(lastTime_) +
         ",\"sequence\":{\"in_order\":" + std::to_string(s.inOrder) +
         ",\"missing\":" + std::to_string(s.missing) +
         ",\"missing_ranges\":{\"count\":" + std::to_string(s.missingRangeCount) +
         ",\"truncated\":" +
         (s.missingRangeCount > static_cast<long long>(s.missingRanges.size()) ? "true" : "false") +
         ",\"list\":[";
  for (std::size_t i = 0; i < s.missingRanges.size(); ++i) {
    if (i > 0) out += ',';
    out += "[" + std::to_string(s.missingRanges[i].first) + "," +
           std::to_string(s.missingRanges[i].second) + "]";
  }
  out += "]},\"duplicates\":" + std::to_string(s.duplicates) +
         ",\"wraps\":" + std::to_string(s.wraps) + ",\"resets\":" + std::to_string(s.resets) +
         ",\"back_steps\":" + std::to_string(s.backSteps) +
         ",\"not_numeric\":" + std::to_string(s.notNumeric) + "},\"channels\":[";
  bool first = true;
  for (const Channel& c : channels_) {
    if (c.count == 0 && c.nonFinite == 0) continue;
    if (!first) out += ',';
    first = false;
    const bool any = c.count > 0;
    out += "{\"name\":" + JsonText(c.name) + ",\"unit\":" + JsonText(c.unit) +
           ",\"count\":" + std::to_string(c.count) +
           ",\"not_finite\":" + std::to_string(c.nonFinite) +
           ",\"min\":" + (any ? JsonNumber(c.min) : "null") +
           ",\"mean\":" + (any ? JsonNumber(c.runningMean) : "null") +
           ",\"max\":" + (any ? JsonNumber(c.max) : "null") + "}";
  }
  out += "]}\n";
  return out;
}

}  // namespace orva
