/*
 * Accumulates a station's rows: report counts, first and last log times, sequence continuity
 * through a SequenceTracker, and per-channel sums. It then renders them as aligned text or as one
 * JSON object. Add hands each placeable sequence number to the tracker with its UTC time and
 * widens channels_ to the largest channel count seen. Text and Json both read sequence_.Whole()
 * and list only channels that received at least one value, finite or not. Text caps the
 * missing-range list at kListLimit, while Json lists every gap the tracker kept.
 */
#include "station_stats.h"

#include <cmath>
#include <cstdio>

#include "decoder/frame_rows.h"
#include "decoder/line_fields.h"
#include "decoder/safe_text.h"

namespace orva {
namespace {

// Text lists at most this many missing ranges. The rest are folded into "… and N more".
constexpr std::size_t kListLimit = 20;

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

// The last number of a gap, wrapped round the counter. A gap with first 998 and count 3 at modulus
// 1000 ends at (998+3-1)%1000 = 0.
int LastOf(const SequenceGap& gap, int modulus) {
  return (gap.first + gap.count - 1) % modulus;
}

// A single missing number is shown alone; otherwise first-last. The gap above reads "998-0", with
// its end below its start across the wrap.
std::string RangeText(const SequenceGap& gap, int modulus) {
  const int last = LastOf(gap, modulus);
  return gap.count == 1 ? std::to_string(gap.first)
                        : std::to_string(gap.first) + "-" + std::to_string(last);
}

}  // namespace

void StationStats::Add(const StationRow& row) {
  ++reports_;
  if (row.sent->base91) ++base91_;
  const std::string_view time = LineTime(row.line);
  // The first time comes only from the first row, while every row overwrites the last time and the
  // title.
  if (reports_ == 1) firstTime_ = std::string(time);
  lastTime_ = std::string(time);
  title_ = row.channels->title;
  const int modulus = row.sent->base91 ? kBase91Modulus : kThreeDigitModulus;
  const long long number = row.sent->sequenceNumber;
  // A number at or beyond the counter, such as 1234 for a three-digit one, has no place in the
  // sequence. It is only counted and never reaches the tracker.
  if (number >= modulus) {
    ++outOfRange_;
  } else {
    sequence_.AddNumber(number, modulus, LogTimeToUtc(time, zone_));
  }
  // channels_ only grows. A later row with fewer channels leaves the extra channels' sums, names
  // and units as the wider row left them.
  if (channels_.size() < static_cast<std::size_t>(row.channelCount)) {
    channels_.resize(static_cast<std::size_t>(row.channelCount));
  }
  for (int i = 0; i < row.channelCount; ++i) {
    Channel& c = channels_[static_cast<std::size_t>(i)];
    // The names of the latest definitions head the summary.
    c.name = row.channels->analogNames[static_cast<std::size_t>(i)];
    c.unit = row.channels->analogUnits[static_cast<std::size_t>(i)];
    // An absent value (not sent, or not finite after calibration) adds nothing to the sums.
    if (row.values[static_cast<std::size_t>(i)]) {
      AddToSums(c.sums, *row.values[static_cast<std::size_t>(i)]);
    }
  }
}

std::string StationStats::Text(std::string_view call, long long rejected,
                               std::string_view log) const {
  std::string out;
  auto line = [&](const std::string& label, const std::string& value) {
    out += label;
    // Values start at column 18. "Station:" (8 characters) gets 10 spaces, and a label of 18 or
    // more characters still gets one space.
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
  const PassSummary s = sequence_.Whole();
  // "in N passes" appears only when the tracker split the run into more than one pass.
  line("Sequence:", std::to_string(s.inOrder) + " in order" +
                        (passes() > 1 ? " in " + std::to_string(passes()) + " passes" : ""));
  std::string missing = std::to_string(s.missing);
  if (!s.gaps.empty()) {
    missing += " (";
    for (std::size_t i = 0; i < s.gaps.size() && i < kListLimit; ++i) {
      if (i > 0) missing += ", ";
      missing += RangeText(s.gaps[i], s.modulus);
    }
    // The count of unlisted ranges is those beyond the limit plus those the tracker did not keep.
    // With 25 kept and 3 not kept, it is 5 + 3 = 8 more.
    const long long more =
        static_cast<long long>(s.gaps.size() > kListLimit ? s.gaps.size() - kListLimit : 0) +
        s.gapsNotListed;
    if (more > 0) missing += ", \u2026 and " + std::to_string(more) + " more";
    missing += ")";
  }
  line("  missing:", missing);
  line("  reordered:", std::to_string(s.reordered));
  line("  duplicates:", std::to_string(s.duplicates));
  line("  wraps:", std::to_string(s.wraps));
  line("  resets:", std::to_string(s.resets));
  if (s.nonNumeric > 0) line("  not numeric:", std::to_string(s.nonNumeric));
  if (outOfRange_ > 0) line("  beyond 999:", std::to_string(outOfRange_));
  bool header = false;
  for (const Channel& c : channels_) {
    // A channel whose only values were non-finite still gets a row, with dashes in place of min,
    // mean and max.
    if (c.sums.count == 0 && c.sums.nonFinite == 0) continue;
    if (!header) {
      out += "Channels:             count          min         mean          max\n";
      header = true;
    }
    // snprintf cuts a row at 199 characters. %-16s pads a shorter name but does not shorten a
    // longer one.
    char row[200];
    const std::string name = SafeText(c.name);
    if (c.sums.count > 0) {
      std::snprintf(row, sizeof row, "  %-16s %8lld %12.6g %12.6g %12.6g", name.c_str(),
                    c.sums.count, c.sums.min, MeanOf(c.sums), c.sums.max);
    } else {
      std::snprintf(row, sizeof row, "  %-16s %8lld %12s %12s %12s", name.c_str(), c.sums.count,
                    "-", "-", "-");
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
  // Only "log" is optional. Every other key is always written, with empty strings and zeros
  // included.
  if (!log.empty()) out += "\"log\":" + JsonText(log) + ",";
  const PassSummary s = sequence_.Whole();
  out += "\"station\":" + JsonText(call) + ",\"title\":" + JsonText(title_) +
         ",\"reports\":" + std::to_string(reports_) + ",\"base91\":" + std::to_string(base91_) +
         ",\"rejected\":" + std::to_string(rejected) + ",\"first_time\":" + JsonText(firstTime_) +
         ",\"last_time\":" + JsonText(lastTime_) +
         ",\"sequence\":{\"passes\":" + std::to_string(passes()) +
         ",\"in_order\":" + std::to_string(s.inOrder) +
         ",\"missing\":" + std::to_string(s.missing) + ",\"missing_ranges\":{\"count\":" +
         std::to_string(static_cast<long long>(s.gaps.size()) + s.gapsNotListed) +
         ",\"truncated\":" + (s.gapsNotListed > 0 ? "true" : "false") + ",\"list\":[";
  // Unlike Text, every kept gap is listed, each as [first,last] with last wrapped as in LastOf.
  for (std::size_t i = 0; i < s.gaps.size(); ++i) {
    if (i > 0) out += ',';
    out += "[" + std::to_string(s.gaps[i].first) + "," +
           std::to_string(LastOf(s.gaps[i], s.modulus)) + "]";
  }
  out += "]},\"reordered\":" + std::to_string(s.reordered) +
         ",\"duplicates\":" + std::to_string(s.duplicates) +
         ",\"wraps\":" + std::to_string(s.wraps) + ",\"resets\":" + std::to_string(s.resets) +
         ",\"not_numeric\":" + std::to_string(s.nonNumeric) +
         ",\"beyond_999\":" + std::to_string(outOfRange_) + "},\"channels\":[";
  bool first = true;
  for (const Channel& c : channels_) {
    const ChannelSums& sums = c.sums;
    if (sums.count == 0 && sums.nonFinite == 0) continue;
    if (!first) out += ',';
    first = false;
    // min, mean and max are null when only non-finite values were seen.
    const bool any = sums.count > 0;
    out += "{\"name\":" + JsonText(c.name) + ",\"unit\":" + JsonText(c.unit) +
           ",\"count\":" + std::to_string(sums.count) +
           ",\"not_finite\":" + std::to_string(sums.nonFinite) +
           ",\"min\":" + (any ? JsonNumber(sums.min) : "null") +
           ",\"mean\":" + (any ? JsonNumber(MeanOf(sums)) : "null") +
           ",\"max\":" + (any ? JsonNumber(sums.max) : "null") + "}";
  }
  out += "]}\n";
  return out;
}

}  // namespace orva
