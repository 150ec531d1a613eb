/*
 * Runs --station and --stations over each log in turn through DecodeLog, with one DecoderState
 * shared by every log. In each run a LineChooser either takes the station's lines or only lists
 * them. PrintStationRows turns each StationRow into text or adds it to StationStats, then prints
 * the log's messages and flushes before the next log. PrintStationList reads every log first and
 * only then writes the list. Output buffers stdout, or flushes every row for a TNC, and remembers
 * the first write failure, so the exit status can tell it apart from unreadable logs and side-file
 * failures.
 */
#include "station_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "decode_command.h"
#include "decoder/line_chooser.h"
#include "decoder/line_reader.h"
#include "exit_status.h"
#include "messages.h"
#include "station/station_list.h"
#include "station/station_rows.h"
#include "station/station_stats.h"
#include "station/station_telemetry.h"
#include "station_row_text.h"
#include "stdin_stop.h"

namespace orva {
namespace {

// Buffered text goes to stdout once it reaches this many bytes (64 KiB), unless the output is
// live.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr const char* kStoppedText =
    "stopped by a signal: standard input was decoded up to that point";

// Standard output, written in blocks; remembers the first failure.
class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) {}
  std::string& text() { return buffer_; }
  // A TNC's frames arrive one by one: each row goes out as it is made.
  void SetLive(bool live) { live_ = live; }
  // Called after each row. Live, every row is flushed at once; otherwise text is written only when
  // a block is full, and fflush waits for Flush.
  void Maybe() {
    if (live_) {
      Flush();
    } else if (buffer_.size() >= kBlockSize) {
      Write();
    }
  }
  bool Flush() {
    Write();
    if (!failed_ && (std::fflush(out_) != 0 || std::ferror(out_))) Fail();
    return !failed_;
  }
  int error() const { return error_; }

 private:
  // After a failure no more bytes are written, but the buffer is still emptied, so later rows are
  // dropped instead of piling up in memory.
  void Write() {
    if (!failed_ && !buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
      Fail();
    }
    buffer_.clear();
  }
  void Fail() {
    failed_ = true;
    // A failed stream call that left errno at 0 is reported as EIO, so strerror has a cause to
    // print.
    error_ = errno != 0 ? errno : EIO;
  }

  std::FILE* out_;
  std::string buffer_;
  bool live_ = false;
  bool failed_ = false;
  int error_ = 0;
};

// --stations: every line received in the range goes to the list; the run
// takes none, so it writes no side file.
class ListChooser final : public LineChooser {
 public:
  explicit ListChooser(StationList& list) : list_(list) {}
  // Returns false for every line, so the run takes none and writes nothing; only lines inside the
  // time range reach the list.
  bool Choose(long long, std::string_view line, bool inRange, std::string_view&) override {
    if (inRange) list_.Line(line);
    return false;
  }
  bool Take(long long, std::string_view, long long, bool) override { return false; }

 private:
  StationList& list_;
};

// Whether the log can be read a second time: a file, not a stream.
bool ReadTwice(const std::string& log) {
  // Standard input never counts, even when redirected from a regular file. stat follows symbolic
  // links, so a link to a regular file does count.
  struct stat st {};
  return log != kStandardInput && ::stat(log.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// A read that ended at zero means the whole file was read (ok). A negative read gives strerror. A
// positive last read means the size limit stopped the loop. Only fully read text reaches
// ReadStationProfile, which may set its own error.
bool ReadProfileFile(const std::string& path, StationProfile& profile, std::FILE* err) {
  std::string text;
  bool ok = false;
  std::string error;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    // A profile is a few lines; anything much longer is not one.
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 1024 * 1024) text.append(buf, n);
    ok = n == 0;
    if (n < 0) error = std::strerror(errno);
    if (n > 0) error = "longer than a profile can be";
    ::close(fd);
  } else {
    error = std::strerror(errno);
  }
  if (ok && !ReadStationProfile(text, profile, &error)) ok = false;
  if (!ok) PrintMessage(err, "cannot use the profile " + path + ": " + error);
  return ok;
}

std::string DefinitionNoteText(long long number, const DefinitionMessage& message, bool used,
                               bool strict) {
  const char* what = used     ? " read with "
                     : strict ? " left out (--strict): "
                              : " not used (--profile): ";
  return "line " + std::to_string(number) + ": " + std::string(DefinitionKindName(message.kind)) +
         " for " + message.addressee + what + message.notes.Text();
}

// A profile that cannot be read ends the run with the usage status before any log is opened.
int PrintStationRows(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  StationProfile profile;
  if (!options.profile.empty() && !ReadProfileFile(options.profile, profile, err))
    return kExitUsage;
  // With several logs, messages are prefixed with the log's name and rows carry it.
  const bool several = options.logs.size() > 1;
  Output output(out);
  output.SetLive(options.fromTnc);
  bool unreadable = false;
  bool sideFileFailed = false;
  StationRowText text(options.format, options.stationColumns, several);
  long long rows = 0;
  constexpr long long kEveryLine = std::numeric_limits<long long>::max();
  auto state = std::make_unique<DecoderState>();
  StderrObserver observer(err);
  for (const std::string& log : options.logs) {
    const std::string context = several ? log + ": " : std::string();
    observer.SetContext(context);
    // Each log picks its default columns afresh from its first row. The CSV header is still
    // written only once per run, because StationRowText never resets it.
    text.NextLog();
    StationStats stats(options.passGapSeconds, options.zone);
    auto definitions = [&](long long number, const DefinitionMessage& message, bool used) {
      if (!message.notes.HasDefect()) return;
      PrintMessage(err, context + DefinitionNoteText(number, message, used, options.strict));
    };
    // With --stats a row only feeds the summary, yet it still counts in rows and so decides the
    // exit status.
    auto row = [&](const StationRow& r) {
      ++rows;
      if (options.stats) {
        stats.Add(r);
        return;
      }
      text.Append(output.text(), StationRowPlace{r.frame, log}, r);
      output.Maybe();
    };
    StationTelemetry station(options.station, profile, options.strict, row, definitions);
    station.KeepTransmitted(options.settings.keepTransmitted);
    // Rows cannot wait for definitions a TNC may never hand over.
    station.SetLive(options.fromTnc);
    // A log file is read twice, its definitions first, so that no report
    // waits in memory for a definition further down.
    if (ReadTwice(log) && station.ReadDefinitions(log, kEveryLine, false)) station.FirstsKnown();
    RunSettings settings = options.settings;
    // The station chooser decides which lines the run takes; the designator of the options is not
    // passed on.
    settings.designator.clear();
    settings.chooser = &station;
    const RunResult result = DecodeLog(log, settings, *state, observer);
    // Called once the whole log has been read, before the counts used by the messages below are
    // looked at.
    station.Finish();
    // A log counts as read unless it could not be opened or a read failed part-way. Only for a
    // read log is "no telemetry found" said.
    const bool read = result.end != RunEnd::LogUnreadable && !result.readFailed;
    sideFileFailed = sideFileFailed || result.sideFileFailed;
    unreadable = unreadable || !read;
    // A summary is written for a log that was read, or for one whose read failed after some
    // reports had been decoded.
    if (options.stats && (read || station.reports() > 0)) {
      const std::string_view name = several ? std::string_view(log) : std::string_view();
      std::string text = options.format == Format::Jsonl
                             ? stats.Json(options.station, station.rejected(), name)
                             : stats.Text(options.station, station.rejected(), name);
      // In CSV each later log's summary is set apart by a blank line. Comparing addresses tells
      // the first log from a later one given under the same name.
      if (several && &log != &options.logs.front() && options.format == Format::Csv) {
        text.insert(0, "\n");
      }
      output.text() += text;
    }
    if (station.rejected() > 0 && !options.stats) {
      PrintMessage(err, context + std::to_string(station.rejected()) +
                            (station.rejected() == 1 ? " line was" : " lines were") +
                            " left out for a defect (--strict)");
    }
    if (station.transmittedLeftOut() > 0) {
      PrintMessage(err, context + TransmittedText(station.transmittedLeftOut()));
    }
    if (station.releasedEarly() > 0) {
      PrintMessage(err, context + std::to_string(station.releasedEarly()) +
                            " rows waited for a definition longer than could be held: they use "
                            "the definitions received before them");
    }
    if (read && station.reports() == 0) {
      const bool limited = options.settings.since || options.settings.until;
      PrintMessage(err, context + "no telemetry of " + options.station + " found" +
                            (limited ? " in the time range" : ""));
    }
    // Each log's text is flushed before the next log is read. A write failure or a stop signal
    // skips the remaining logs.
    if (!output.Flush()) break;
    if (StdinStop::stopped()) break;
  }
  if (StdinStop::stopped()) PrintMessage(err, kStoppedText);
  // A failure met inside the loop is remembered, so this second Flush reports it too.
  if (!output.Flush()) {
    PrintMessage(err, std::string("cannot write the output: ") + std::strerror(output.error()));
    return kExitOutputFailed;
  }
  // The statuses rank in this order: output failure, then an unreadable log, then a side-file
  // failure, then whether any row was made.
  if (unreadable) return kExitUsage;
  if (sideFileFailed) return kExitSideFile;
  return rows > 0 ? kExitRows : kExitNoRows;
}

// Every log is decoded before anything is written, since the list is complete only at the end. RAW
// and TLM side files are turned off for this run.
int PrintStationList(const DecodeOptions& options, std::FILE* out, std::FILE* err) {
  StationList list;
  bool unreadable = false;
  const bool several = options.logs.size() > 1;
  auto state = std::make_unique<DecoderState>();
  StderrObserver observer(err);
  ListChooser chooser(list);
  RunSettings settings = options.settings;
  settings.designator.clear();
  settings.writeRaw = false;
  settings.writeTlm = false;
  settings.chooser = &chooser;
  for (const std::string& log : options.logs) {
    observer.SetContext(several ? log + ": " : std::string());
    const RunResult result = DecodeLog(log, settings, *state, observer);
    // An unreadable log does not stop the others from being listed.
    if (result.end == RunEnd::LogUnreadable || result.readFailed) unreadable = true;
    if (StdinStop::stopped()) break;
  }
  if (StdinStop::stopped()) PrintMessage(err, kStoppedText);
  Output output(out);
  std::string& text = output.text();
  const auto stations = list.Stations();
  if (options.format == Format::Csv) {
    text += "station,reports,parm,unit,eqns,bits,defined_by,first_time,last_time,title\n";
  }
  for (const StationSummary* s : stations) {
    std::string definedBy;
    // CSV joins the callers that defined the station with spaces, so A and B give "A B"; JSON
    // keeps them as an array.
    for (const std::string& by : s->definedBy) definedBy += (definedBy.empty() ? "" : " ") + by;
    if (options.format == Format::Csv) {
      AppendCsvTextCell(text, s->call);
      text += ',' + std::to_string(s->reports);
      // Each count in definitions becomes one cell, to line up with the header's parm, unit, eqns
      // and bits columns.
      for (const long long n : s->definitions) text += ',' + std::to_string(n);
      text += ',';
      AppendCsvTextCell(text, definedBy);
      text += ',';
      AppendCsvTextCell(text, s->firstTime);
      text += ',';
      AppendCsvTextCell(text, s->lastTime);
      text += ',';
      AppendCsvTextCell(text, s->title);
      text += '\n';
    } else {
      text += "{\"station\":";
      AppendJsonString(text, s->call);
      text += ",\"reports\":" + std::to_string(s->reports) + ",\"definitions\":{";
      // JSON names each definition kind by DefinitionKindName and gives its count.
      for (int k = 0; k < kDefinitionKinds; ++k) {
        if (k > 0) text += ',';
        AppendJsonString(text, DefinitionKindName(static_cast<DefinitionKind>(k)));
        text += ':' + std::to_string(s->definitions[static_cast<std::size_t>(k)]);
      }
      text += "},\"defined_by\":[";
      for (std::size_t i = 0; i < s->definedBy.size(); ++i) {
        if (i > 0) text += ',';
        AppendJsonString(text, s->definedBy[i]);
      }
      text += "],\"first_time\":";
      AppendJsonString(text, s->firstTime);
      text += ",\"last_time\":";
      AppendJsonString(text, s->lastTime);
      text += ",\"title\":";
      AppendJsonString(text, s->title);
      text += "}\n";
    }
    output.Maybe();
  }
  // The list is written before the note on left-out reports; a write failure returns without that
  // note.
  if (!output.Flush()) {
    PrintMessage(err, std::string("cannot write the output: ") + std::strerror(output.error()));
    return kExitOutputFailed;
  }
  if (list.reportsLeftOut() > 0) {
    PrintMessage(err, "the list holds at most " + std::to_string(StationList::kStationLimit) +
                          " stations: " + std::to_string(list.reportsLeftOut()) +
                          " reports of further stations were left out");
  }
  // An unreadable log returns the usage status before the "nothing found" message, which is then
  // not printed.
  if (unreadable) return kExitUsage;
  if (stations.empty()) {
    const bool limited = options.settings.since || options.settings.until;
    PrintMessage(
        err, std::string("no station's telemetry found") + (limited ? " in the time range" : ""));
  }
  return stations.empty() ? kExitNoRows : kExitRows;
}

}  // namespace orva
