/*
 * Implements the orva-decode command line: arguments are parsed into DecodeOptions, then one of
 * three modes runs: following the log as it grows, printing a summary of it, or printing its frame
 * rows once. The summary and row modes decode the whole log through DecodeLogFile into a
 * DecoderState on the heap, then print from that state and the RunResult. Both pick the exit
 * status in one order: an unreadable log or failed output gives 2, a read failure 2, an incomplete
 * side file 3, and only then 0 or 1 by whether anything was found.
 */
#include "decode_command.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "decode_options.h"
#include "decoder/about.h"
#include "follow_log.h"
#include "log_stats.h"

namespace orva {
namespace {

constexpr int kExitRows = 0;
constexpr int kExitNoRows = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSideFile = 3;

constexpr const char* kUsage =
    "Usage: orva-decode [OPTION]... LOG\n"
    "Decodes the ORVA telemetry reports in a packet log and prints one row per frame.\n"
    "\n"
    "  --satellite NAME   keep the lines that contain NAME (default ORVA-1)\n"
    "  --show-all         gather every report into frame 0 and print that one row\n"
    "  --raw              write the RAW file (every accepted line) beside the log\n"
    "  --tlm              write the TLM file (header and every report) beside the log\n"
    "  --format FORMAT    csv (default) or jsonl\n"
    "  --follow           keep decoding what is appended to LOG until Ctrl-C or SIGTERM\n"
    "  --stats            print a summary of LOG instead of rows (jsonl: one JSON object)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Side files are named after the log: pass.txt gives pass.raw and pass.tlm.\n"
    "Exit status: 0 rows printed, 1 no frame found, 2 usage error or unreadable log,\n"
    "3 a side file asked for could not be written completely.\n"
    "\n"
    "Examples:\n"
    "  orva-decode --satellite ORVA-2 --format jsonl pass.txt\n"
    "  orva-decode --follow --format jsonl pass.txt | jq .values\n"
    "  orva-decode --stats pass.txt\n";

// Prints the message with the help hint to err and returns the usage status, so a caller can
// return it directly.
int UsageError(std::FILE* err, const std::string& what) {
  std::fprintf(err, "orva-decode: %s\nTry 'orva-decode --help' for more information.\n",
               what.c_str());
  return kExitUsage;
}

// Keeps the stderr messages of its base and adds every stored report to the summary as it is
// stored.
class StatsObserver final : public StderrObserver {
 public:
  using StderrObserver::StderrObserver;
  void ReportStored(int, const TelemetryRecord& record) override { stats.Add(record); }
  LogStats stats;
};

int PrintStats(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  // A copy, so the parsed options stay as they are; turning showAll off keeps reports from being
  // gathered into frame 0 for the summary.
  RunSettings settings = options.settings;
  settings.showAll = false;
  settings.numberPastLimit = true;
  auto state = std::make_unique<DecoderState>();
  StatsObserver observer(err);
  const RunResult result = DecodeLogFile(options.log, settings, *state, observer);
  if (result.end == RunEnd::LogUnreadable) return kExitUsage;
  const std::string text =
      options.format == Format::Jsonl ? observer.stats.Json(result) : observer.stats.Text(result);
  std::fwrite(text.data(), 1, text.size(), out);
  // Output failure is checked before the run's own failures, so a closed pipe yields 2 even when a
  // side file also failed.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "orva-decode: cannot write the output: %s\n", std::strerror(errno));
    return kExitUsage;
  }
  if (result.readFailed) return kExitUsage;
  if (result.sideFileFailed) return kExitSideFile;
  return result.reports > 0 ? kExitRows : kExitNoRows;
}

int PrintRows(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  // The decoder keeps 2,500 frames with their reports: too big for the stack.
  auto state = std::make_unique<DecoderState>();
  StderrObserver observer(err);
  const RunResult result = DecodeLogFile(options.log, options.settings, *state, observer);
  if (result.end == RunEnd::LogUnreadable) return kExitUsage;

  RowWriter rows(out, options.format);
  // The CSV header is printed even when no frame follows, so a log without frames still prints its
  // header line and exits with 1.
  rows.Header();
  int count = 0;
  // FirstFrame prints slots 1 to FrameCount under their own numbers, e.g. FrameCount 3 gives rows
  // 1, 2 and 3; slot 0 is printed only for ShowAllSlot, and any other end prints no row.
  if (result.end == RunEnd::FirstFrame) {
    for (int frame = 1; frame <= state->FrameCount; ++frame, ++count) {
      rows.Row(frame, state->Records[static_cast<std::size_t>(frame)]);
    }
  } else if (result.end == RunEnd::ShowAllSlot) {
    rows.Row(0, state->Records[0]);
    ++count;
  }
  if (!rows.Flush()) {
    std::fprintf(err, "orva-decode: cannot write the output: %s\n", std::strerror(errno));
    return kExitUsage;
  }
  if (result.readFailed) return kExitUsage;
  if (result.sideFileFailed) return kExitSideFile;
  return count > 0 ? kExitRows : kExitNoRows;
}

}  // namespace

// Arguments are read left to right; --help and --version act as soon as they are met, so an error
// in an earlier word stops the parse first and one in a later word is never seen.
int RunDecodeCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  DecodeOptions options;
  // Side files are written only when --raw or --tlm asks for them.
  options.settings.writeRaw = false;
  options.settings.writeTlm = false;
  bool haveLog = false;
  bool optionsEnded = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A word is the LOG once "--" has been seen, when it is empty or does not start with '-', or
    // when it is "-" itself; a second such word is an error.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      if (haveLog) return UsageError(err, "only one LOG may be given");
      options.log = std::string(arg);
      haveLog = true;
      continue;
    }
    std::string_view name = arg;
    std::string_view value;
    bool hasValue = false;
    // Only a long option is split at its first '=': "--format=jsonl" gives the name "--format" and
    // the value "jsonl", while "-f=x" stays whole and is reported as unknown.
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != arg.npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    // Without an '=' value the next word is consumed, whatever it is: "--satellite pass.txt" takes
    // the log's name as the NAME and then fails with "no LOG given".
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    // A flag takes no value: "--raw=yes" does not match here and ends as an unknown option.
    auto flag = [&](std::string_view flagName, bool& target) {
      if (name != flagName || hasValue) return false;
      target = true;
      return true;
    };
    bool help = false;
    bool version = false;
    if (name == "--" && !hasValue) {
      optionsEnded = true;
    } else if (flag("--help", help)) {
      std::fputs(kUsage, out);
      return 0;
    } else if (flag("--version", version)) {
      std::fprintf(out, "orva-decode (%s) Version %s    (%s)\n", about::kTitle, about::kVersion,
                   about::kVersionDate);
      return 0;
    } else if (flag("--show-all", options.settings.showAll) ||
               flag("--raw", options.settings.writeRaw) ||
               flag("--tlm", options.settings.writeTlm) || flag("--follow", options.follow) ||
               flag("--stats", options.stats)) {
    } else if (name == "--satellite") {
      if (!takeValue()) return UsageError(err, "option --satellite needs a NAME");
      options.settings.designator = std::string(value);
    } else if (name == "--format") {
      if (!takeValue()) return UsageError(err, "option --format needs csv or jsonl");
      if (value == "csv") {
        options.format = Format::Csv;
      } else if (value == "jsonl") {
        options.format = Format::Jsonl;
      } else {
        return UsageError(err, "unknown format '" + std::string(value) + "' (use csv or jsonl)");
      }
    } else {
      return UsageError(err, "unknown option '" + std::string(arg) + "'");
    }
  }
  if (!haveLog) return UsageError(err, "no LOG given");
  if (options.follow && options.stats) {
    return UsageError(err, "--follow and --stats cannot be used together");
  }

  // With both modes ruled out together above, --follow runs FollowLog, --stats the summary, and
  // otherwise the rows are printed once.
  if (options.follow) return FollowLog(options, out, err);
  if (options.stats) return PrintStats(options, out, err);
  return PrintRows(options, out, err);
}

}  // namespace orva
