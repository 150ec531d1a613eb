#include "decode_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "decode_arguments.h"
#include "decode_options.h"
#include "decoder/line_reader.h"
#include "distinct_files.h"
#include "exit_status.h"
#include "follow_log.h"
#include "live_output.h"
#include "live_stdin.h"
#include "messages.h"
#include "row_writer.h"
#include "station/log_stats.h"
#include "station_command.h"
#include "station_follow.h"
#include "stdin_stop.h"
#include "tnc_feed.h"

namespace orva {
namespace {

constexpr const char* kStoppedText =
    "stopped by a signal: standard input was decoded up to that point";

std::string StoppedText(const DecodeOptions& options) {
  return options.fromTnc ? "stopped by a signal: the frames received from the TNC " +
                               options.tnc.name + " were decoded up to that point"
                         : kStoppedText;
}
// After a stop, the last rows of a live feed are written for at most this long.
constexpr std::chrono::milliseconds kStopOutput{300};

int OutputFailed(std::FILE* err, int error) {
  PrintMessage(err, std::string("cannot write the output: ") + std::strerror(error));
  return kExitOutputFailed;
}

// Writes text that is all there is to print, such as the help.
int PrintAll(std::string_view text, std::FILE* out, std::FILE* err) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0 ||
      std::ferror(out)) {
    return OutputFailed(err, errno != 0 ? errno : EIO);
  }
  return kExitRows;
}

// What the runs over all logs came to.
struct Outcome {
  bool unreadable = false;  // a log could not be opened or read to its end
  bool sideFileFailed = false;
  long long rows = 0;

  void Add(const RunResult& result) {
    unreadable = unreadable || result.end == RunEnd::LogUnreadable || result.readFailed;
    sideFileFailed = sideFileFailed || result.sideFileFailed;
  }
  int Status() const {
    if (unreadable) return kExitUsage;
    if (sideFileFailed) return kExitSideFile;
    return rows > 0 ? kExitRows : kExitNoRows;
  }
};

// One run over one log; opened() is called once the log could be opened, before
// its first line is decoded, with whether the log is a live feed. Of a live
// feed each line is handled as it arrives: its side files are written through
// and show() is called whenever the feed is waited for.
template <typename Opened, typename Show>
RunResult DecodeOne(const std::string& log, const RunSettings& settings, DecoderState& state,
                    RunObserver& observer, Opened opened, Show show) {
  const bool live = log == kStandardInput && IsLiveFeed(STDIN_FILENO);
  RunSettings runSettings = settings;
  // A feed has no end to list at: every frame is printed, numbered on.
  if (live) runSettings.numberPastLimit = true;
  // A receiver's feed cannot be read again: the side files are its archive
  // and are added to, never replaced.
  DecodeSession session(log, runSettings, state, observer, live ? ArchiveFiles() : DiskFiles());
  const bool open = log == kStandardInput ? session.Open(STDIN_FILENO) : session.Open();
  if (!open) return session.Finish();
  std::optional<StdinStop> stop;
  if (log == kStandardInput) stop.emplace(session.logDescriptor());
  opened(live);
  LineReader reader(session.logDescriptor());
  if (live) {
    ReadLiveFeed(session, reader, show);
    return session.Finish();
  }
  std::string_view line;
  while (reader.Next(line)) session.Line(line, reader.lineContinues());
  if (reader.error() != 0) session.ReadFailed(reader.error());
  session.CheckLogKept(reader.offset());
  return session.Finish();
}

}  // namespace

RunResult DecodeLog(const std::string& log, const RunSettings& settings, DecoderState& state,
                    RunObserver& observer) {
  return DecodeOne(
      log, settings, state, observer, [](bool) {}, [] { return true; });
}

namespace {

class StatsObserver final : public StderrObserver {
 public:
  using StderrObserver::StderrObserver;
  void EchoLine(std::string_view line) override { stats->AddLine(line); }
  void ReportLine(long long, std::string_view line) override { line_ = line; }
  void ReportStored(int, const TelemetryRecord& record) override { stats->Add(line_, record); }
  std::unique_ptr<LogStats> stats;

 private:
  std::string_view line_;  // the line of the report being stored, alive until then
};

int PrintStats(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  RunSettings settings = options.settings;
  settings.numberPastLimit = true;
  auto state = std::make_unique<DecoderState>();
  StatsObserver observer(err);
  const bool several = options.logs.size() > 1;
  Outcome outcome;
  bool first = true;
  for (const std::string& log : options.logs) {
    if (several) observer.SetContext(log + ": ");
    observer.stats = std::make_unique<LogStats>(
        StatsSettings{options.settings.designator, options.passGapSeconds, options.zone});
    const RunResult result = DecodeOne(
        log, settings, *state, observer, [](bool) {}, [] { return true; });
    outcome.Add(result);
    if (result.end == RunEnd::LogUnreadable) continue;
    outcome.rows += result.reports;
    const std::string_view name = several ? std::string_view(log) : std::string_view();
    std::string text = options.format == Format::Jsonl ? observer.stats->Json(result, name)
                                                       : observer.stats->Text(result, name);
    if (several && !first && options.format == Format::Csv) text.insert(0, "\n");
    first = false;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0 ||
        std::ferror(out)) {
      return OutputFailed(err, errno != 0 ? errno : EIO);
    }
    if (StdinStop::stopped()) break;
  }
  if (StdinStop::stopped()) observer.Message(StoppedText(options));
  return outcome.Status();
}

// Prints each frame's row as its report is stored; in show-all mode only the
// gathered frame 0, after the run.
class RowObserver final : public StderrObserver {
 public:
  RowObserver(std::FILE* err, RowWriter& rows, bool showAll)
      : StderrObserver(err), rows_(rows), showAll_(showAll) {}
  void ReportLine(long long number, std::string_view line) override {
    if (showAll_) {
      lastNumber = number;
      lastLine.assign(line);
    } else {
      rows_.SetLine(number, line);
    }
  }
  void ReportStored(int frame, const TelemetryRecord& record) override {
    if (!showAll_) {
      rows_.Row(frame, record);
      ++rows;
    }
  }
  long long rows = 0;
  long long lastNumber = 0;
  std::string lastLine;  // the line of the latest report, for frame 0

 private:
  RowWriter& rows_;
  bool showAll_;
};

std::string BeyondLimitText(long long beyond) {
  return std::to_string(beyond) +
         (beyond == 1 ? " report lay beyond the 2500-frame limit and was not listed; "
                        "--all-frames lists it"
                      : " reports lay beyond the 2500-frame limit and were not listed; "
                        "--all-frames lists them");
}

// Writes the rows of a live feed that were held until their lines were in the
// side files. A stop signal that comes while the reader of the rows is not
// reading ends the rows: the reader gets no more, which is no failure of the
// run, as every line read is in the side files. After the stop the last rows
// get until `deadline`. False when the output failed.
bool ShowHeldRows(RowWriter& rows, LiveOutput& output,
                  std::optional<LiveOutput::Clock::time_point> deadline = {}) {
  if (rows.failed() || rows.dropped()) return !rows.failed();
  switch (output.Write(rows.buffer(), deadline)) {
    case LiveOutput::Result::Written:
      return true;
    case LiveOutput::Result::Stopped:
    case LiveOutput::Result::TimedOut:
      rows.Drop();
      return true;
    case LiveOutput::Result::Failed:
      rows.Fail(output.error());
      return false;
  }
  return true;
}

int PrintRows(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  RunSettings settings = options.settings;
  settings.numberPastLimit = options.allFrames;
  settings.beyondLimitMessage = false;
  // The decoder keeps 2,500 frames with their reports: too big for the stack.
  auto state = std::make_unique<DecoderState>();
  const bool several = options.logs.size() > 1;
  RowWriter rows(out, options.format, options.columns, several);
  rows.SetZone(options.zone);
  RowObserver observer(err, rows, settings.showAll);
  Outcome outcome;
  bool header = false;
  // Standard output as a live feed's rows need it; made when one starts.
  std::optional<LiveOutput> liveOutput;
  for (const std::string& log : options.logs) {
    if (several) observer.SetContext(log + ": ");
    rows.SetLog(log);
    bool live = false;
    const RunResult result = DecodeOne(
        log, settings, *state, observer,
        [&](bool isLive) {
          live = isLive;
          if (!header) rows.Header();
          header = true;
          if (!live) return;
          rows.Flush();  // a failure is kept, and ends the feed at its first wait
          if (!liveOutput) liveOutput.emplace(out, &StdinStop::stopped);
          // Shown only once their lines are in the side files.
          rows.HoldRows(true);
        },
        [&] { return ShowHeldRows(rows, *liveOutput); });
    if (live) {
      std::optional<LiveOutput::Clock::time_point> deadline;
      if (StdinStop::stopped()) deadline = LiveOutput::Clock::now() + kStopOutput;
      ShowHeldRows(rows, *liveOutput, deadline);
    }
    rows.HoldRows(false);
    outcome.Add(result);
    if (result.end == RunEnd::ShowAllSlot) {
      rows.SetLine(observer.lastNumber, observer.lastLine);
      rows.Row(0, state->Records[0]);
      ++observer.rows;
    }
    if (result.reportsBeyondLimit > 0) observer.Message(BeyondLimitText(result.reportsBeyondLimit));
    if (StdinStop::stopped()) break;
  }
  if (StdinStop::stopped()) observer.Message(StoppedText(options));
  outcome.rows = observer.rows;
  if (!rows.Flush()) return OutputFailed(err, rows.error());
  return outcome.Status();
}

// The run of the options over their logs, or over standard input.
int Dispatch(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  if (!options.station.empty()) {
    return options.follow ? FollowStation(options, out, err) : PrintStationRows(options, out, err);
  }
  if (options.stations) return PrintStationList(options, out, err);
  if (options.follow) return FollowLog(options, out, err);
  if (options.stats) return PrintStats(options, out, err);
  return PrintRows(options, out, err);
}

// A TNC's frames are lines received now, as a receiver's on standard input
// are: its feed takes standard input's place for the run.
int DispatchFromTnc(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  // A stop signal is heard from the start, also while the run opens its side
  // files: it ends the feed, which hands on what it received.
  StdinStop stop(-1);
  TncFeed feed(options.tnc, err);
  const int lines = feed.Start();
  if (lines < 0) return kExitUsage;
  UniqueFd standardInput(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
  if (::dup2(lines, STDIN_FILENO) < 0) {
    PrintMessage(err, std::string("cannot read from the TNC: ") + std::strerror(errno));
    return kExitUsage;
  }
  const int status = Dispatch(options, out, err);
  feed.Stop();
  if (standardInput.valid()) {
    ::dup2(standardInput.get(), STDIN_FILENO);
  } else {
    ::close(STDIN_FILENO);
  }
  if (const std::string skipped = feed.SkippedText(); !skipped.empty()) {
    PrintMessage(err, skipped);
  }
  return status;
}

}  // namespace

int RunDecodeCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  DecodeOptions options;
  const ParsedArguments parsed = ParseDecodeArguments(argc, argv, options);
  switch (parsed.request) {
    case Request::UsageError:
      PrintMessage(err, parsed.error + "; see orva-decode --help");
      return kExitUsage;
    case Request::Help:
      return PrintAll(kDecodeUsage, out, err);
    case Request::Version:
      // The package's version, as command-line tools print it.
      return PrintAll(std::string("orva-decode ") + ORVA_PACKAGE_VERSION + "\n", out, err);
    case Request::Run:
      break;
  }
  if (const std::string clash = SameFileUnderTwoNames(options, ::fileno(out)); !clash.empty()) {
    PrintMessage(err, clash + "; see orva-decode --help");
    return kExitUsage;
  }
  return options.fromTnc ? DispatchFromTnc(options, out, err) : Dispatch(options, out, err);
}

}  // namespace orva
