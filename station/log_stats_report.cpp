// The summary of LogStats, as text for people and as one JSON object.

#include <cstdio>

#include "decoder/frame_rows.h"
#include "decoder/plural.h"
#include "decoder/safe_text.h"
#include "log_stats.h"

namespace orva {
namespace {

// The text's lists stop here; the counts go on, and the JSON lists are whole.
constexpr std::size_t kListLimit = 20;
// The order matches the indices of SourceStats::byType, with index 4 for every other type.
constexpr std::array<const char*, 5> kTypeNames = {"00", "01", "10", "11", "other"};

// Zero-pads to three digits, so 7 becomes "007"; a larger number such as 8280 keeps all four
// digits.
std::string Number3(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

// Empty when the event has no time, so the text just ends.
std::string At(const std::optional<UtcTime>& time) {
  return time ? " at " + UtcText(*time) : std::string();
}

std::string GapText(const SequenceGap& gap) {
  // The last missing number wraps past 999. For example, first 998 with count 4 gives (998 + 3) %
  // 1000 = 1, shown as "998-001".
  const int last = (gap.first + gap.count - 1) % 1000;
  std::string text = Number3(gap.first);
  if (gap.count > 1) text += "-" + Number3(last);
  return text + At(gap.time);
}

std::string DuplicateText(const SequenceDuplicate& d) {
  return Number3(d.number) + At(d.time);
}

std::string ResetText(const SequenceReset& r) {
  return Number3(r.from) + " to " + Number3(r.to) + At(r.time);
}

// "3 (001, 004-005 at …)": a count, then the list, cut with how many more.
template <typename T, typename Format>
std::string CountWithList(long long count, const std::vector<T>& list, long long notListed,
                          Format format) {
  std::string text = std::to_string(count);
  if (list.empty()) return text;
  text += " (";
  for (std::size_t i = 0; i < list.size() && i < kListLimit; ++i) {
    if (i > 0) text += ", ";
    text += format(list[i]);
  }
  // More counts the entries beyond the text's limit plus those the tracker never kept. For
  // example, 25 listed and 3 not listed show 20 entries and then "… and 8 more".
  const long long more =
      static_cast<long long>(list.size() > kListLimit ? list.size() - kListLimit : 0) + notListed;
  if (more > 0) text += ", \u2026 and " + std::to_string(more) + " more";
  return text + ")";
}

class TextOut {
 public:
  void Line(const std::string& label, const std::string& value) {
    out += label;
    // Pads labels to an 18-column field. A label of 18 or more characters still gets one space
    // before its value.
    out.append(label.size() < 18 ? 18 - label.size() : 1, ' ');
    out += value;
    out += '\n';
  }
  std::string out;
};

std::string Span(const PassSummary& pass) {
  // Without a first time, the pass held no report with a time.
  if (!pass.firstTime) return "no times in the log";
  return UtcText(*pass.firstTime) + " to " + UtcText(*pass.lastTime);
}

std::string SequenceSpan(const PassSummary& pass) {
  // A first sequence of -1 means no report of the pass had a numeric field.
  if (pass.firstSequence < 0) return "none numeric";
  return Number3(pass.firstSequence) + " to " + Number3(pass.lastSequence);
}

void PassText(TextOut& t, const PassSummary& pass) {
  t.Line("  reports:", std::to_string(pass.reports));
  t.Line("  sequence:", SequenceSpan(pass));
  t.Line("  in order:", std::to_string(pass.inOrder));
  t.Line("  missing:", CountWithList(pass.missing, pass.gaps, pass.gapsNotListed, GapText));
  t.Line("  reordered:", std::to_string(pass.reordered));
  t.Line("  duplicates:", CountWithList(pass.duplicates, pass.duplicateList,
                                        pass.duplicatesNotListed, DuplicateText));
  t.Line("  resets:", CountWithList(pass.resets, pass.resetList, pass.resetsNotListed, ResetText));
  t.Line("  wraps 999-000:", std::to_string(pass.wraps));
  // This line is shown only when such fields occurred, unlike the other counts.
  if (pass.nonNumeric > 0) t.Line("  not numeric:", std::to_string(pass.nonNumeric));
}

void ChannelsText(TextOut& t, const SourceStats& s) {
  bool anyNonFinite = false;
  // When any channel has a non-finite value, every row gets that column so the columns stay
  // aligned.
  for (const ChannelSums& c : s.channels) anyNonFinite = anyNonFinite || c.nonFinite > 0;
  bool header = false;
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    const ChannelSums& c = s.channels[i];
    // Channels with neither finite nor non-finite values are skipped. The header is written once,
    // before the first row shown, so a sender without values gets no table at all.
    if (c.count == 0 && c.nonFinite == 0) continue;
    if (!header) {
      t.out += "Channels:             count          min         mean          max";
      t.out += anyNonFinite ? "  not finite\n" : "\n";
      header = true;
    }
    const ChannelInfo& info = Channels()[i];
    // Six significant digits are plenty for reading a summary.
    char row[200];
    if (c.count > 0) {
      std::snprintf(row, sizeof row, "  %-16s %8lld %12.6g %12.6g %12.6g",
                    TrimmedName(info).c_str(), c.count, c.min, MeanOf(c), c.max);
    } else {
      // Only non-finite values: min, mean and max have nothing to show.
      std::snprintf(row, sizeof row, "  %-16s %8lld %12s %12s %12s", TrimmedName(info).c_str(),
                    c.count, "-", "-", "-");
    }
    t.out += row;
    if (anyNonFinite) {
      // " %11lld" is twelve characters wide, the same as "  not finite" in the header.
      std::snprintf(row, sizeof row, " %11lld", c.nonFinite);
      t.out += row;
    }
    t.out += "  " + info.Unit + "\n";
  }
}

// JSON pieces.
std::string JsonString(std::string_view bytes) {
  std::string text;
  AppendJsonString(text, bytes);
  return text;
}

std::string JsonNumber(double value) {
  std::string text;
  AppendJsonNumber(text, value);
  return text;
}

std::string JsonTime(const std::optional<UtcTime>& time) {
  // A quoted UTC text, or a JSON null when there is no time.
  return time ? "\"" + UtcText(*time) + "\"" : std::string("null");
}

std::string JsonSequence(int n) {
  // -1, meaning no numeric sequence, becomes null.
  return n < 0 ? std::string("null") : std::to_string(n);
}

template <typename T, typename Format>
std::string JsonArray(const std::vector<T>& list, Format format) {
  std::string text = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += ',';
    text += format(list[i]);
  }
  return text + "]";
}

std::string PassJson(const PassSummary& p) {
  std::string out = "{\"first_time\":" + JsonTime(p.firstTime);
  out += ",\"last_time\":" + JsonTime(p.lastTime);
  out += ",\"first_sequence\":" + JsonSequence(p.firstSequence);
  out += ",\"last_sequence\":" + JsonSequence(p.lastSequence);
  out += ",\"reports\":" + std::to_string(p.reports);
  out += ",\"in_order\":" + std::to_string(p.inOrder);
  out += ",\"missing\":" + std::to_string(p.missing);
  out += ",\"reordered\":" + std::to_string(p.reordered);
  out += ",\"duplicates\":" + std::to_string(p.duplicates);
  out += ",\"resets\":" + std::to_string(p.resets);
  out += ",\"wraps\":" + std::to_string(p.wraps);
  out += ",\"non_numeric\":" + std::to_string(p.nonNumeric);
  out += ",\"gaps\":" + JsonArray(p.gaps, [](const SequenceGap& g) {
           // "last" wraps the same way as in GapText: first 998 with count 4 gives last 1.
           return "{\"first\":" + std::to_string(g.first) +
                  ",\"last\":" + std::to_string((g.first + g.count - 1) % 1000) +
                  ",\"count\":" + std::to_string(g.count) + ",\"time\":" + JsonTime(g.time) + "}";
         });
  out += ",\"duplicate_list\":" + JsonArray(p.duplicateList, [](const SequenceDuplicate& d) {
           return "{\"number\":" + std::to_string(d.number) + ",\"time\":" + JsonTime(d.time) + "}";
         });
  out += ",\"reset_list\":" + JsonArray(p.resetList, [](const SequenceReset& r) {
           return "{\"from\":" + std::to_string(r.from) + ",\"to\":" + std::to_string(r.to) +
                  ",\"time\":" + JsonTime(r.time) + "}";
         });
  // Only a hostile log fills a list: its entries beyond the limit are counted.
  for (const auto& [key, count] : {std::pair{",\"gaps_not_listed\":", p.gapsNotListed},
                                   std::pair{",\"duplicates_not_listed\":", p.duplicatesNotListed},
                                   std::pair{",\"resets_not_listed\":", p.resetsNotListed}}) {
    // These keys appear only when something was left out, so an ordinary log's JSON has none of
    // them.
    if (count > 0) out += key + std::to_string(count);
  }
  return out + "}";
}

std::string ChannelsJson(const SourceStats& s) {
  std::string out = "{";
  bool first = true;
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    const ChannelSums& c = s.channels[i];
    // Skips the same empty channels as the text table, so a sender without values gets "{}".
    if (c.count == 0 && c.nonFinite == 0) continue;
    if (!first) out += ',';
    first = false;
    const ChannelInfo& info = Channels()[i];
    const bool any = c.count > 0;
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on a
    // concatenation that starts with a literal here.
    out += '"';
    out += TrimmedName(info);
    // With no finite value, min, mean and max are null rather than the zero defaults of
    // ChannelSums.
    out += "\":{\"unit\":\"" + info.Unit + "\",\"count\":" + std::to_string(c.count) +
           ",\"not_finite\":" + std::to_string(c.nonFinite) +
           ",\"min\":" + (any ? JsonNumber(c.min) : "null") +
           ",\"mean\":" + (any ? JsonNumber(MeanOf(c)) : "null") +
           ",\"max\":" + (any ? JsonNumber(c.max) : "null") + "}";
  }
  return out + "}";
}

}  // namespace

// Writes the run's totals first, then one block per sender in order of first report: frame types,
// the whole log's continuity, each pass when there are several, and the channel table.
std::string LogStats::Text(const RunResult& run, std::string_view log) const {
  TextOut t;
  if (!log.empty()) t.Line("Log:", SafeText(log));
  t.Line("Lines read:", std::to_string(run.linesRead));
  if (run.linesOutOfRange > 0) {
    t.Line("Out of range:",
           Plural(run.linesOutOfRange, "line", "lines") + " received outside the time range");
  }
  t.Line("Lines accepted:", std::to_string(run.linesAccepted));
  t.Line("Reports:", std::to_string(run.reports));
  // Shown only when a line was left out; the reports figure counts those of the left-out lines
  // that held a report.
  if (linesLeftOut_ > 0) {
    // Relayed, quoted or digipeated packets: another sender's counter.
    t.Line("Left out:", Plural(linesLeftOut_, "line", "lines") + " (" +
                            Plural(reportsLeftOut_, "report", "reports") + ") naming " +
                            SafeText(settings_.designator) + ", not sent by it");
  }
  if (reportsOfSendersNotListed_ > 0) {
    t.Line("Not listed:", Plural(reportsOfSendersNotListed_, "report", "reports") +
                              " of senders beyond the first " + std::to_string(kSourceLimit));
  }
  const long long gap = settings_.passGapSeconds;
  t.Line("Pass gap:",
         gap % 60 == 0 ? std::to_string(gap / 60) + " min" : std::to_string(gap) + " s");
  for (const SourceStats& s : sources_) {
    const std::vector<PassSummary>& passes = s.sequence.passes();
    t.out += '\n';
    t.Line("Source:", SafeText(s.source));
    std::string types;
    for (std::size_t i = 0; i < s.byType.size(); ++i) {
      // The text drops the "other" count when it is zero; the JSON always writes all five.
      if (i == 4 && s.byType[i] == 0) continue;
      if (!types.empty()) types += "   ";
      types += std::string(kTypeNames[i]) + ": " + std::to_string(s.byType[i]);
    }
    t.Line("Frames by type:", types);
    const PassSummary whole = s.sequence.Whole();
    // passCount also counts the passes that were only added into the whole.
    t.Line("Whole log:", Span(whole) + ", " + Plural(s.sequence.passCount(), "pass", "passes"));
    PassText(t, whole);
    // With a single pass the whole log equals that pass, so it is not repeated.
    if (passes.size() > 1) {
      for (std::size_t i = 0; i < passes.size(); ++i) {
        // The current pass comes after those only added into the whole.
        const long long number =
            i + 1 == passes.size() ? s.sequence.passCount() : static_cast<long long>(i) + 1;
        if (i + 1 == passes.size() && s.sequence.passesNotListed() > 0) {
          t.Line("Not listed:", Plural(s.sequence.passesNotListed(), "pass", "passes"));
        }
        t.Line("Pass " + std::to_string(number) + ":", Span(passes[i]));
        PassText(t, passes[i]);
      }
    }
    ChannelsText(t, s);
  }
  return t.out;
}

std::string LogStats::Json(const RunResult& run, std::string_view log) const {
  std::string out = "{";
  // The "log" key is written only when a name is given.
  if (!log.empty()) out += "\"log\":" + JsonString(log) + ",";
  out += "\"lines_read\":" + std::to_string(run.linesRead) +
         ",\"lines_accepted\":" + std::to_string(run.linesAccepted) +
         ",\"reports\":" + std::to_string(run.reports) +
         ",\"lines_out_of_range\":" + std::to_string(run.linesOutOfRange) +
         ",\"left_out\":{\"lines\":" + std::to_string(linesLeftOut_) +
         ",\"reports\":" + std::to_string(reportsLeftOut_) + "}";
  if (reportsOfSendersNotListed_ > 0) {
    out += ",\"reports_of_senders_not_listed\":" + std::to_string(reportsOfSendersNotListed_);
  }
  out += ",\"pass_gap_seconds\":" + std::to_string(settings_.passGapSeconds) + ",\"sources\":[";
  for (std::size_t n = 0; n < sources_.size(); ++n) {
    const SourceStats& s = sources_[n];
    if (n > 0) out += ',';
    out += "{\"source\":" + JsonString(s.source) + ",\"reports\":" + std::to_string(s.reports) +
           ",\"frames_by_type\":{";
    for (std::size_t i = 0; i < s.byType.size(); ++i) {
      if (i > 0) out += ',';
      out += std::string("\"") + kTypeNames[i] + "\":" + std::to_string(s.byType[i]);
    }
    out += "},\"sequence\":" + PassJson(s.sequence.Whole()) +
           ",\"passes\":" + JsonArray(s.sequence.passes(), PassJson) +
           ",\"channels\":" + ChannelsJson(s) + "}";
  }
  // Closes the sources array and the object; the trailing newline ends the output.
  out += "]}\n";
  return out;
}

}  // namespace orva
