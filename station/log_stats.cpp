#include "log_stats.h"

#include <cmath>
#include <cstdio>

#include "decoder/frame_rows.h"
#include "decoder/safe_text.h"

namespace orva {
namespace {

// Lists stop growing here; the counts go on.
constexpr std::size_t kListLimit = 20;
constexpr std::array<const char*, 5> kTypeNames = {"00", "01", "10", "11", "other"};

std::string Number3(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

std::string JsonNumber(double value) {
  std::string text;
  AppendJsonNumber(text, value);
  return text;
}

std::string RangeText(const std::pair<int, int>& range) {
  return range.first == range.second ? Number3(range.first)
                                     : Number3(range.first) + "-" + Number3(range.second);
}

template <typename T>
void Keep(LogStats::List<T>& list, T item) {
  if (list.kept.size() < kListLimit) list.kept.push_back(item);
  ++list.total;
}

// "3 (001, 004-005)": a count, then what the list kept, and how many more
// there were when it was cut.
template <typename T, typename Format>
std::string CountWithList(long long count, const LogStats::List<T>& list, Format format) {
  std::string text = std::to_string(count);
  if (list.kept.empty()) return text;
  text += " (";
  for (std::size_t i = 0; i < list.kept.size(); ++i) {
    if (i > 0) text += ", ";
    text += format(list.kept[i]);
  }
  const long long more = list.total - static_cast<long long>(list.kept.size());
  if (more > 0) text += ", \u2026 and " + std::to_string(more) + " more";
  text += ")";
  return text;
}

// {"count":N,"truncated":…,"list":[…]}
template <typename T, typename Format>
std::string JsonList(const LogStats::List<T>& list, Format format) {
  std::string text = "{\"count\":" + std::to_string(list.total) + ",\"truncated\":" +
                     (list.total > static_cast<long long>(list.kept.size()) ? "true" : "false") +
                     ",\"list\":[";
  for (std::size_t i = 0; i < list.kept.size(); ++i) {
    if (i > 0) text += ',';
    text += format(list.kept[i]);
  }
  return text + "]}";
}

// The plain mean; a running one when the sum itself overflowed.
double Mean(const LogStats::ChannelSums& c) {
  const double mean = c.sum / static_cast<double>(c.count);
  return std::isfinite(mean) ? mean : c.runningMean;
}

std::string JsonString(std::string_view bytes) {
  std::string text;
  AppendJsonString(text, bytes);
  return text;
}

}  // namespace

void LogStats::AddSequence(std::string_view field) {
  int n = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') {
      ++sequence_.nonNumeric;
      return;
    }
    n = n * 10 + (c - '0');
  }
  if (previous_ < 0) {
    ++sequence_.inOrder;
    previous_ = n;
    return;
  }
  const int step = (n - previous_ + 1000) % 1000;
  if (step == 0) {
    ++sequence_.duplicates;
    Keep(sequence_.duplicateNumbers, n);
  } else if (step == 1) {
    ++sequence_.inOrder;
    if (n == 0) ++sequence_.wraps;
  } else if (n <= 1 && n < previous_ && previous_ < 998) {
    // The counter started again (a reboot), rather than running 500 numbers on.
    ++sequence_.resets;
  } else if (step <= 500) {
    // Forward with a gap; numbers wrap from 999 to 000 along the way.
    sequence_.missing += step - 1;
    if (n < previous_) ++sequence_.wraps;
    const int first = (previous_ + 1) % 1000;
    const int last = (n + 999) % 1000;
    if (first <= last) {
      Keep(sequence_.missingRanges, std::pair(first, last));
    } else {
      Keep(sequence_.missingRanges, std::pair(first, 999));
      Keep(sequence_.missingRanges, std::pair(0, last));
    }
  } else {
    ++sequence_.backSteps;
  }
  previous_ = n;
}

void LogStats::Add(const TelemetryRecord& record) {
  AddSequence(std::string_view(record.Report).substr(2, 3));
  const std::string_view type = std::string_view(record.StatusBits).substr(0, 2);
  std::size_t typeIndex = 4;
  for (std::size_t i = 0; i < 4; ++i) {
    if (type == kTypeNames[i]) typeIndex = i;
  }
  ++byType_[typeIndex];
  for (int i = 0; i < kChannelCount; ++i) {
    if (!record.Written.test(static_cast<std::size_t>(i))) continue;
    Channel& c = channels_[static_cast<std::size_t>(i)];
    const double v = record.Values[static_cast<std::size_t>(i)];
    if (!std::isfinite(v)) {
      ++c.nonFinite;
      continue;
    }
    if (c.count == 0 || v < c.min) c.min = v;
    if (c.count == 0 || v > c.max) c.max = v;
    c.sum += v;
    ++c.count;
    const double n = static_cast<double>(c.count);
    c.runningMean += v / n - c.runningMean / n;
  }
}

std::string LogStats::Text(const RunResult& run, std::string_view log) const {
  std::string out;
  auto line = [&](const std::string& label, const std::string& value) {
    out += label;
    out.append(label.size() < 18 ? 18 - label.size() : 1, ' ');
    out += value;
    out += '\n';
  };
  if (!log.empty()) line("Log:", SafeText(log));
  line("Lines read:", std::to_string(run.linesRead));
  line("Lines accepted:", std::to_string(run.linesAccepted));
  line("Reports:", std::to_string(run.reports));
  std::string types;
  for (std::size_t i = 0; i < byType_.size(); ++i) {
    if (i == 4 && byType_[i] == 0) continue;
    if (!types.empty()) types += "   ";
    types += std::string(kTypeNames[i]) + ": " + std::to_string(byType_[i]);
  }
  line("Frames by type:", types);

  const Sequence& s = sequence_;
  line("Sequence:", std::to_string(s.inOrder) + " in order");
  line("  missing:", CountWithList(s.missing, s.missingRanges, RangeText));
  line("  duplicates:", CountWithList(s.duplicates, s.duplicateNumbers, Number3));
  line("  wraps 999-000:", std::to_string(s.wraps));
  line("  resets:", std::to_string(s.resets));
  if (s.backSteps > 0) line("  back steps:", std::to_string(s.backSteps));
  if (s.nonNumeric > 0) line("  not numeric:", std::to_string(s.nonNumeric));

  bool anyNonFinite = false;
  for (const Channel& c : channels_) anyNonFinite = anyNonFinite || c.nonFinite > 0;
  bool header = false;
  for (int i = 0; i < kChannelCount; ++i) {
    const Channel& c = channels_[static_cast<std::size_t>(i)];
    if (c.count == 0 && c.nonFinite == 0) continue;
    if (!header) {
      out += "Channels:             count          min         mean          max";
      out += anyNonFinite ? "  not finite\n" : "\n";
      header = true;
    }
    const ChannelInfo& info = Channels()[static_cast<std::size_t>(i)];
    // Six significant digits are plenty for reading a summary.
    char row[200];
    if (c.count > 0) {
      std::snprintf(row, sizeof row, "  %-16s %8lld %12.6g %12.6g %12.6g",
                    TrimmedName(info).c_str(), c.count, c.min, Mean(c), c.max);
    } else {
      std::snprintf(row, sizeof row, "  %-16s %8lld %12s %12s %12s", TrimmedName(info).c_str(),
                    c.count, "-", "-", "-");
    }
    out += row;
    if (anyNonFinite) {
      std::snprintf(row, sizeof row, " %11lld", c.nonFinite);
      out += row;
    }
    out += "  " + info.Unit + "\n";
  }
  return out;
}

std::string LogStats::Json(const RunResult& run, std::string_view log) const {
  std::string out = "{";
  if (!log.empty()) out += "\"log\":" + JsonString(log) + ",";
  out += "\"lines_read\":" + std::to_string(run.linesRead) +
         ",\"lines_accepted\":" + std::to_string(run.linesAccepted) +
         ",\"reports\":" + std::to_string(run.reports) + ",\"frames_by_type\":{";
  for (std::size_t i = 0; i < byType_.size(); ++i) {
    if (i > 0) out += ',';
    out += std::string("\"") + kTypeNames[i] + "\":" + std::to_string(byType_[i]);
  }
  const Sequence& s = sequence_;
  out += "},\"sequence\":{\"in_order\":" + std::to_string(s.inOrder) +
         ",\"missing\":" + std::to_string(s.missing) + ",\"missing_ranges\":" +
         JsonList(s.missingRanges,
                  [](const std::pair<int, int>& r) {
                    std::string range = "[";
                    range += std::to_string(r.first);
                    range += ',';
                    range += std::to_string(r.second);
                    range += ']';
                    return range;
                  }) +
         ",\"duplicates\":" + std::to_string(s.duplicates) + ",\"duplicate_numbers\":" +
         JsonList(s.duplicateNumbers, [](int n) { return std::to_string(n); }) +
         ",\"wraps\":" + std::to_string(s.wraps) + ",\"resets\":" + std::to_string(s.resets) +
         ",\"back_steps\":" + std::to_string(s.backSteps) +
         ",\"non_numeric\":" + std::to_string(s.nonNumeric) + "},\"channels\":{";
  bool first = true;
  for (int i = 0; i < kChannelCount; ++i) {
    const Channel& c = channels_[static_cast<std::size_t>(i)];
    if (c.count == 0 && c.nonFinite == 0) continue;
    if (!first) out += ',';
    first = false;
    const ChannelInfo& info = Channels()[static_cast<std::size_t>(i)];
    const bool any = c.count > 0;
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on a
    // concatenation that starts with a literal here.
    out += '"';
    out += TrimmedName(info);
    out += "\":{\"unit\":\"" + info.Unit + "\",\"count\":" + std::to_string(c.count) +
           ",\"not_finite\":" + std::to_string(c.nonFinite) +
           ",\"min\":" + (any ? JsonNumber(c.min) : "null") +
           ",\"mean\":" + (any ? JsonNumber(Mean(c)) : "null") +
           ",\"max\":" + (any ? JsonNumber(c.max) : "null") + "}";
  }
  out += "}}\n";
  return out;
}

}  // namespace orva
