#include "decode_command.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "decoder/about.h"
#include "decoder/decode_run.h"
#include "decoder/frame_rows.h"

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
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Side files are named after the log: pass.txt gives pass.raw and pass.tlm.\n"
    "Exit status: 0 rows printed, 1 no frame found, 2 usage error or unreadable log,\n"
    "3 a side file asked for could not be written completely.\n"
    "\n"
    "Example: orva-decode --satellite ORVA-2 --format jsonl pass.txt\n";

enum class Format { Csv, Jsonl };

struct Options {
  RunSettings settings;
  Format format = Format::Csv;
  std::string log;
};

class StderrObserver final : public RunObserver {
 public:
  explicit StderrObserver(std::FILE* err) : err_(err) {}
  void SetSatelliteLabel(std::string_view) override {}
  void EchoLine(std::string_view) override {}
  void Message(std::string_view text) override {
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
  void ClearFrameList() override {}
  void AddFrame(int) override {}

 private:
  std::FILE* err_;
};

int UsageError(std::FILE* err, const std::string& what) {
  std::fprintf(err, "orva-decode: %s\nTry 'orva-decode --help' for more information.\n",
               what.c_str());
  return kExitUsage;
}

}  // namespace

int RunDecodeCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  Options options;
  options.settings.writeRaw = false;
  options.settings.writeTlm = false;
  bool haveLog = false;
  bool optionsEnded = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      if (haveLog) return UsageError(err, "only one LOG may be given");
      options.log = std::string(arg);
      haveLog = true;
      continue;
    }
    std::string_view name = arg;
    std::string_view value;
    bool hasValue = false;
    if (const std::size_t eq = arg.find('=');
        arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (name == "--") {
      optionsEnded = true;
    } else if (name == "--help" && !hasValue) {
      std::fputs(kUsage, out);
      return 0;
    } else if (name == "--version" && !hasValue) {
      std::fprintf(out, "orva-decode (%s) %s    (%s)\n", about::kTitle, about::kVersion,
                   about::kVersionDate);
      return 0;
    } else if (name == "--show-all" && !hasValue) {
      options.settings.showAll = true;
    } else if (name == "--raw" && !hasValue) {
      options.settings.writeRaw = true;
    } else if (name == "--tlm" && !hasValue) {
      options.settings.writeTlm = true;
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

  // The decoder keeps 2,500 frames with their reports: too big for the stack.
  auto state = std::make_unique<DecoderState>();
  StderrObserver observer(err);
  const RunResult result = DecodeLogFile(options.log, options.settings, *state, observer);
  if (result.end == RunEnd::LogUnreadable) return kExitUsage;

  std::string text;
  if (options.format == Format::Csv) text = CsvHeader();
  int rows = 0;
  auto addRow = [&](int frame) {
    const TelemetryRecord& record = state->Records[static_cast<std::size_t>(frame)];
    if (options.format == Format::Csv) {
      AppendCsvRow(text, frame, record);
    } else {
      AppendJsonRow(text, frame, record);
    }
    ++rows;
  };
  if (result.end == RunEnd::FirstFrame) {
    for (int frame = 1; frame <= state->FrameCount; ++frame) addRow(frame);
  } else if (result.end == RunEnd::ShowAllSlot) {
    addRow(0);
  }
  std::fwrite(text.data(), 1, text.size(), out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "orva-decode: cannot write the output: %s\n", std::strerror(errno));
    return kExitUsage;
  }
  if (result.readFailed) return kExitUsage;
  if (result.sideFileFailed) return kExitSideFile;
  return rows > 0 ? kExitRows : kExitNoRows;
}

}  // namespace orva
