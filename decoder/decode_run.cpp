#include "decode_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "line_fields.h"
#include "line_reader.h"
#include "plural.h"
#include "report_parser.h"

namespace orva {
namespace {

// Opens one side file unless its name is the log's own; every problem becomes
// one message and the run goes on without the file.
void OpenSideFile(SideFile& file, const char* kind, const std::string& path, const struct stat& log,
                  OutputFileFactory& files, RunObserver& observer) {
  const SideFileOpening opening = OpenRunSideFile(file, kind, path, log, files);
  if (!opening.problem.empty()) observer.Message(opening.problem + "\n");
  if (!opening.note.empty()) observer.Notice(opening.note);
}

// A line that an archive taken up again already holds is not written twice.
bool Archive(SideFile& file, std::string_view line) {
  if (file.Replay(line)) return true;
  file.AppendLine(line);
  return false;
}

void ReportFailure(SideFile& file, const char* kind, bool& reported, RunObserver& observer) {
  if (!file.failed() || reported) return;
  reported = true;
  observer.Message(SideFileFailureText(file, kind) + "\n");
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSpacecraft[] = {"ORVA-1", "ORVA-2"};

// A log saved as UTF-16 has a byte-order mark of its own or a zero byte in
// every other place; no designator can be found in it as it is.
// What of a line is read for its time, sender and designator, and echoed: a
// byte-order mark (an editor's, or one of several logs put together) and the
// NULs a log truncated under a writer that does not append continues after
// are no part of it. The RAW file keeps them.
std::string_view Recognised(std::string_view line) {
  for (;;) {
    if (line.starts_with(kByteOrderMark)) {
      line.remove_prefix(kByteOrderMark.size());
    } else if (line.starts_with('\0')) {
      line.remove_prefix(std::min(line.find_first_not_of('\0'), line.size()));
    } else {
      return line;
    }
  }
}

bool LooksLikeUtf16(std::string_view firstLine) {
  if (firstLine.starts_with("\xFF\xFE") || firstLine.starts_with("\xFE\xFF")) return true;
  const std::string_view sample = firstLine.substr(0, 4096);
  const auto zeros = std::count(sample.begin(), sample.end(), '\0');
  return sample.size() >= 8 && static_cast<std::size_t>(zeros) * 3 >= sample.size();
}

}  // namespace

DecodeSession::DecodeSession(std::string logPath, RunSettings settings, DecoderState& state,
                             RunObserver& observer, OutputFileFactory& files)
    : logPath_(std::move(logPath)),
      settings_(std::move(settings)),
      range_(settings_.since, settings_.until, settings_.zone),
      state_(state),
      observer_(observer),
      files_(files) {}

DecodeSession::~DecodeSession() = default;

bool DecodeSession::Open() {
  // The log is opened before any side file is created, so that a log that
  // cannot be read never costs the user an earlier run's side files.
  // Non-blocking where only a regular file will do: opening a named pipe
  // would otherwise wait for its writer.
  const int nonBlocking = settings_.regularLogOnly ? O_NONBLOCK : 0;
  logFd_.Reset(::open(logPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | nonBlocking));
  return OpenLogged(logFd_.valid() ? 0 : errno);
}

bool DecodeSession::Open(int fd) {
  standardInput_ = true;
  logFd_.Reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  return OpenLogged(logFd_.valid() ? 0 : errno);
}

bool DecodeSession::OpenLogged(int openError) {
  struct stat logStat {};
  if (openError == 0 && ::fstat(logFd_.get(), &logStat) != 0) openError = errno;
  if (openError == 0 && S_ISDIR(logStat.st_mode)) openError = EISDIR;
  if (openError == 0 && settings_.regularLogOnly && !S_ISREG(logStat.st_mode)) {
    observer_.Message("Cannot open the log " + logPath_ + ": it is " +
                      (S_ISFIFO(logStat.st_mode) ? "a named pipe" : "a device or special file") +
                      ", not a regular file, and might never end; only log files are decoded "
                      "here.\n");
    result_.end = RunEnd::LogUnreadable;
    return false;
  }
  if (openError != 0) {
    observer_.Message("Cannot open the log " + logPath_ + ": " + std::strerror(openError) + "\n");
    result_.end = RunEnd::LogUnreadable;
    return false;
  }

  logStat_ = logStat;
  std::string namedAfter =
      SideFilesNamedAfter(logPath_, standardInput_, settings_.sideDir, settings_.inputName);
  if (!settings_.archiveDir.empty()) {
    day_ = archiveStart_ && !archiveStart_->day.empty() ? archiveStart_->day : Today();
    namedAfter = DailyFilesNamedAfter(settings_.archiveDir, day_);
  }
  OpenSideFiles(namedAfter);
  tlmReported_ = tlm_.failed();
  rawReported_ = raw_.failed();

  state_.FrameCount = 0;
  observer_.ClearFrameList();
  // Every run starts from empty records: a slot must never show a value that
  // an earlier run, perhaps of another log, left in it.
  for (TelemetryRecord& record : state_.Records) record = TelemetryRecord{};
  return true;
}

bool DecodeSession::LeftOutAsTransmitted(std::string_view line) {
  if (settings_.keepTransmitted || !ReadLineLead(line).transmitted) return false;
  ++result_.linesTransmitted;
  return true;
}

bool DecodeSession::InRange(std::string_view line) {
  const bool in = range_.Line(line);
  if (!in) ++result_.linesOutOfRange;
  return in;
}

void DecodeSession::Line(std::string_view line, bool continues) {
  if (continues || inLongLine_) {
    LongLinePiece(line, continues);
    return;
  }
  ++result_.linesRead;
  ++fileLine_;
  if (result_.linesRead == 1) looksUtf16_ = LooksLikeUtf16(Recognised(line));
  observer_.LineRead(fileLine_, line);
  const std::string_view text = Recognised(line);
  if (settings_.chooser != nullptr) {
    ChosenLine(line, text);
    return;
  }
  if (!InRange(text)) return;
  const std::string_view designator = settings_.designator;
  if (designator.empty() || text.find(designator) == std::string_view::npos) {
    if (result_.reports == 0) NoteOtherSpacecraft(text);
    return;
  }
  if (settings_.sourceOnly && !SourceIs(text, designator)) {
    if (result_.reports == 0 && FindReport(text) > 0) ++reportsFromOtherSources_;
    return;
  }
  if (LeftOutAsTransmitted(text)) return;
  ++result_.linesAccepted;
  observer_.SetSatelliteLabel(designator);
  observer_.EchoLine(text);

  const std::size_t p = FindReport(text);
  const std::string_view report = p > 0 ? text.substr(p - 1) : std::string_view();
  // An archive taken up again may already hold the line: it is written once,
  // and after a restart its row is not shown twice.
  bool inTlm = p > 0 && tlm_.Replay(report);
  bool inRaw = raw_.Replay(line);
  if (!settings_.archiveDir.empty() && !(inRaw && (p == 0 || inTlm)) &&
      SwitchDayIfDue(DayOf(text))) {
    // A follower stopped just after midnight may have left the line in the
    // new day's files already.
    inTlm = p > 0 && tlm_.Replay(report);
    inRaw = raw_.Replay(line);
  }
  const bool shown = !(archiveStart_ && archiveStart_->known && (raw_.active() ? inRaw : inTlm));
  if (p > 0) {
    TakeReport(text, report, shown);
    if (!inTlm) tlm_.AppendLine(report);
  }
  if (!inRaw) raw_.AppendLine(line);
  if (tlm_.failed() || raw_.failed()) ReportSideFileFailures();
  if (archiveStart_) ReportArchiveHold();
}

// A line of a chooser's run: archived and resumed as ORVA's lines are, its
// row numbered on from the record's frame.
void DecodeSession::ChosenLine(std::string_view line, std::string_view text) {
  std::string_view report;
  const bool in = InRange(text);
  if (!settings_.chooser->Choose(fileLine_, text, in, report) || !in) return;
  ++result_.linesAccepted;
  observer_.EchoLine(text);
  bool inTlm = !report.empty() && tlm_.Replay(report);
  bool inRaw = raw_.Replay(line);
  if (!settings_.archiveDir.empty() && !(inRaw && (report.empty() || inTlm)) &&
      SwitchDayIfDue(DayOf(text))) {
    inTlm = !report.empty() && tlm_.Replay(report);
    inRaw = raw_.Replay(line);
  }
  const bool shown = !(archiveStart_ && archiveStart_->known && (raw_.active() ? inRaw : inTlm));
  if (settings_.chooser->Take(fileLine_, text, frameNumber_ + 1, shown)) {
    ++frameNumber_;
    ++result_.reports;
  }
  if (!report.empty() && !inTlm) tlm_.AppendLine(report);
  if (!inRaw) raw_.AppendLine(line);
  if (tlm_.failed() || raw_.failed()) ReportSideFileFailures();
  if (archiveStart_) ReportArchiveHold();
}

// A long line of a chooser's run: chosen by its head, the TLM file gets the
// report as far as the head holds it.
void DecodeSession::ChosenLongLine(std::string_view text, unsigned long long bytes) {
  std::string_view report;
  const bool in = InRange(text);
  tlm_.DropLongLine();
  if (!settings_.chooser->Choose(fileLine_, text, in, report) || !in) {
    raw_.DropLongLine();
    return;
  }
  ++result_.linesAccepted;
  observer_.EchoLongLine(text, bytes);
  if (settings_.chooser->Take(fileLine_, text, frameNumber_ + 1, true)) {
    ++frameNumber_;
    ++result_.reports;
  }
  if (!report.empty()) tlm_.AppendLine(report);
  raw_.EndLongLine();
}

void DecodeSession::TakeReport(std::string_view line, std::string_view report, bool shown) {
  ++result_.reports;
  TelemetryRecord* record = nullptr;
  long long frame = 0;
  if (settings_.showAll) {
    state_.FrameCount = 0;
    anyShowAllReport_ = true;
    record = &state_.Records[0];
  } else if (state_.FrameCount < kMaxFrames) {
    frame = ++state_.FrameCount;
    frameNumber_ = frame;
    observer_.AddFrame(state_.FrameCount);
    record = &state_.Records[static_cast<std::size_t>(frame)];
  } else if (settings_.numberPastLimit) {
    frame = ++frameNumber_;
    scratch_.written.reset();
    record = &scratch_;
  } else {
    ++result_.reportsBeyondLimit;
  }
  if (record != nullptr) {
    result_.fieldsNotCarried += StoreReport(report, *record);
    if (!shown) return;
    observer_.ReportLine(fileLine_, line);
    observer_.ReportStored(static_cast<int>(frame), *record);
  }
}

// A line longer than the reader holds comes in pieces. Whether it is
// accepted is known only at its end (the designator may stand anywhere), so
// its bytes go into the side files as they come and are taken out again if
// not; what is kept in memory is its head, its report's head and a few bytes
// to find a designator or "T#" split between two pieces.
void DecodeSession::LongLinePiece(std::string_view piece, bool continues) {
  LongLine& line = long_;
  if (!inLongLine_) {
    inLongLine_ = true;
    line = LongLine{};
    ++result_.linesRead;
    ++fileLine_;
    if (result_.linesRead == 1) looksUtf16_ = LooksLikeUtf16(Recognised(piece));
    raw_.BeginLongLine();
    tlm_.BeginLongLine();
  }
  const unsigned long long start = line.bytes;
  if (line.head.size() < kLongLineHead) {
    line.head.append(piece.substr(0, kLongLineHead - line.head.size()));
  }
  const std::string_view designator = settings_.designator;
  if (!line.named && !designator.empty()) {
    const std::string seam = line.tail + std::string(piece.substr(0, designator.size() - 1));
    line.named = seam.find(designator) != std::string::npos ||
                 piece.find(designator) != std::string_view::npos;
  }
  std::size_t reportFrom = piece.size();  // where the report's bytes start in this piece
  if (line.reportAt == ~0ULL) {
    if (!line.tail.empty() && line.tail.back() == 'T' && piece.starts_with('#')) {
      line.reportAt = start - 1;
      line.reportHead = "T";
      tlm_.AppendLongLinePart("T");
      reportFrom = 0;
    } else if (const std::size_t at = piece.find("T#"); at != std::string_view::npos) {
      line.reportAt = start + at;
      reportFrom = at;
    }
  } else {
    reportFrom = 0;
  }
  if (line.reportAt != ~0ULL && !line.commaChecked && line.reportAt + 5 < start + piece.size()) {
    line.commaChecked = true;
    line.report = piece[line.reportAt + 5 - start] == ',';
  }
  if (reportFrom < piece.size()) {
    const std::string_view reportPart = piece.substr(reportFrom);
    if (line.reportHead.size() < kLongLineHead) {
      line.reportHead.append(reportPart.substr(0, kLongLineHead - line.reportHead.size()));
    }
    tlm_.AppendLongLinePart(reportPart);
  }
  line.tail.append(piece.substr(piece.size() - std::min(piece.size(), designator.size() + 1)));
  if (line.tail.size() > designator.size() + 1) {
    line.tail.erase(0, line.tail.size() - designator.size() - 1);
  }
  line.bytes += piece.size();
  raw_.AppendLongLinePart(piece);
  if (!continues) FinishLongLine();
  if (tlm_.failed() || raw_.failed()) ReportSideFileFailures();
}

void DecodeSession::FinishLongLine() {
  inLongLine_ = false;
  LongLine& line = long_;
  observer_.LineRead(fileLine_, line.head);
  const std::string_view text = Recognised(line.head);
  const unsigned long long bytes = line.bytes - (line.head.size() - text.size());
  if (settings_.chooser != nullptr) {
    ChosenLongLine(text, bytes);
    line = LongLine{};
    return;
  }
  const std::string_view designator = settings_.designator;
  bool accepted = false;
  if (!InRange(text)) {
    // Received outside --since/--until: no line of the run, and no reason either.
  } else if (!line.named) {
    if (result_.reports == 0) NoteOtherSpacecraft(text);
  } else if (settings_.sourceOnly && !SourceIs(text, designator)) {
    if (result_.reports == 0 && line.report) ++reportsFromOtherSources_;
  } else {
    accepted = !LeftOutAsTransmitted(text);
  }
  if (!accepted) {
    raw_.DropLongLine();
    tlm_.DropLongLine();
    line = LongLine{};
    return;
  }
  ++result_.linesAccepted;
  observer_.SetSatelliteLabel(designator);
  observer_.EchoLongLine(text, bytes);
  if (line.report) {
    TakeReport(text, line.reportHead);
    tlm_.EndLongLine();
  } else {
    tlm_.DropLongLine();
  }
  raw_.EndLongLine();
  line = LongLine{};
}

// Only while no report was found: the reason a run found nothing.
void DecodeSession::NoteOtherSpacecraft(std::string_view line) {
  for (std::size_t i = 0; i < std::size(kSpacecraft); ++i) {
    if (kSpacecraft[i] != settings_.designator &&
        line.find(kSpacecraft[i]) != std::string_view::npos && FindReport(line) > 0) {
      ++otherReports_[i];
    }
  }
}

std::string DecodeSession::NoFramesReason(bool sideFilesKept) const {
  std::string reason;
  if (looksUtf16_) {
    reason = "The log looks like UTF-16 text; decode a copy saved as UTF-8.";
  } else if (result_.linesAccepted == 0 && reportsFromOtherSources_ > 0) {
    reason = "Reports naming " + settings_.designator + " were found only in lines from other " +
             "sources (" + Plural(reportsFromOtherSources_, "line", "lines") + ").";
  } else if (otherReports_[0] + otherReports_[1] > 0) {
    std::string found;
    for (std::size_t i = 0; i < std::size(kSpacecraft); ++i) {
      if (otherReports_[i] == 0) continue;
      if (!found.empty()) found += " and ";
      found += Plural(otherReports_[i], "report", "reports") + " of " + std::string(kSpacecraft[i]);
    }
    reason = found + (otherReports_[0] + otherReports_[1] == 1 ? " was" : " were") + " found.";
  } else if (result_.linesRead == 0) {
    reason = "The log is empty.";
  } else if (result_.linesAccepted > 0 && result_.reports == 0) {
    reason = Plural(result_.linesAccepted, "line names ", "lines name ") + settings_.designator +
             ", but none holds a telemetry report.";
  }
  if (sideFilesKept) {
    if (!reason.empty()) reason += " ";
    reason +=
        "No line was accepted, so no side file was written; earlier ones were left as they "
        "were.";
  }
  return reason;
}

void DecodeSession::ReadFailed(int error) {
  result_.readFailed = true;
  observer_.Message("Reading the log " + logPath_ + " stopped: " + std::strerror(error) + "\n");
}

void DecodeSession::CheckLogKept(long long bytesRead) {
  struct stat now {};
  if (standardInput_ || !S_ISREG(logStat_.st_mode) || ::fstat(logFd_.get(), &now) != 0) return;
  std::string what;
  if (now.st_size < logStat_.st_size || now.st_size < bytesRead) {
    what = " shrank while it was read (truncated or rewritten)";
  } else if (struct stat named{}; ::stat(logPath_.c_str(), &named) != 0 ||
                                  named.st_dev != now.st_dev || named.st_ino != now.st_ino) {
    what = " was replaced by another file while it was read";
  }
  if (what.empty()) return;
  result_.logChanged = true;
  observer_.Message("The log " + logPath_ + what +
                    ": its rows may mix two files, and the side files were not replaced; "
                    "earlier ones were left as they were.\n");
}

void DecodeSession::WriteSideFilesThrough() {
  tlm_.WriteThrough();
  raw_.WriteThrough();
  if (tlm_.failed() || raw_.failed()) ReportSideFileFailures();
  if (archiveStart_) ReportArchiveHold();
}

void DecodeSession::SyncSideFiles() {
  tlm_.SyncToDisk();
  raw_.SyncToDisk();
  if (tlm_.failed() || raw_.failed()) ReportSideFileFailures();
  if (archiveStart_) ReportArchiveHold();
}

void DecodeSession::OpenSideFiles(const std::string& namedAfter) {
  if (settings_.writeTlm) {
    state_.TlmPath = TlmPathFor(namedAfter);
    OpenSideFile(tlm_, "TLM", state_.TlmPath, logStat_, files_, observer_);
    if (archiveStart_) tlm_.ReplayFrom(archiveStart_->tlm);
    // A TLM file taken up after its header, or added to (live standard
    // input), already has one; a follower that knows no record compares the
    // file with the log from its start, header included.
    const bool header = archiveStart_ ? !archiveStart_->known || tlm_.sizeWhenOpened() == 0 ||
                                            archiveStart_->tlm == 0
                                      : tlm_.sizeWhenOpened() == 0;
    if (header) {
      const std::string title = TlmHeaderLine1();
      for (std::string_view header :
           {std::string_view(title), kTlmHeaderLine2, std::string_view()}) {
        Archive(tlm_, header);
      }
    }
  }
  if (settings_.writeRaw) {
    state_.RawPath = RawPathFor(namedAfter);
    OpenSideFile(raw_, "RAW", state_.RawPath, logStat_, files_, observer_);
    if (archiveStart_) raw_.ReplayFrom(archiveStart_->raw);
  }
}

void DecodeSession::ReportSideFileFailures() {
  ReportFailure(tlm_, "TLM", tlmReported_, observer_);
  ReportFailure(raw_, "RAW", rawReported_, observer_);
}

RunResult DecodeSession::Finish() {
  if (result_.end == RunEnd::LogUnreadable) return result_;
  if (inLongLine_) FinishLongLine();  // the log stopped short in it
  // A run that accepted no line, or could not read its log to the end, is no
  // reason to give up an earlier run's side files: they are replaced only by
  // a complete run with something in it. An archive keeps what it was given.
  const bool keepEarlier = result_.linesAccepted == 0 || result_.readFailed || result_.logChanged;
  bool kept = false;
  for (SideFile* file : {&tlm_, &raw_}) {
    if (keepEarlier && file->active() && !file->writesThrough()) {
      file->Discard();
      kept = true;
    } else {
      file->Finish();
    }
  }
  ReportSideFileFailures();
  result_.sideFileFailed = tlmReported_ || rawReported_ || result_.logChanged;
  if (kept && result_.readFailed && !result_.logChanged) {
    observer_.Message(
        std::string("The side files were not replaced, since the log was not read "
                    "to its end; earlier ones were left as they were.\n"));
  }

  if (const long long beyond = result_.reportsBeyondLimit;
      beyond > 0 && settings_.beyondLimitMessage) {
    observer_.Message(std::to_string(beyond) +
                      (beyond == 1 ? " report lay beyond the 2500-frame limit: it was echoed"
                                   : " reports lay beyond the 2500-frame limit: they were echoed") +
                      " and written to the side files, but not listed.\n");
  }
  if (result_.fieldsNotCarried > 0) observer_.Notice(NotCarriedText(result_.fieldsNotCarried));
  if (result_.linesTransmitted > 0) observer_.Notice(TransmittedText(result_.linesTransmitted));
  if (settings_.chooser != nullptr) {
    // The chooser's face says in its own words what it did not find.
    result_.end = frameNumber_ > 0 ? RunEnd::FirstFrame : RunEnd::NoFrames;
    return result_;
  }
  if (settings_.showAll) {
    result_.end = anyShowAllReport_ ? RunEnd::ShowAllSlot : RunEnd::NoFrames;
  } else {
    result_.end = state_.FrameCount >= 1 ? RunEnd::FirstFrame : RunEnd::NoFrames;
  }
  if (result_.end == RunEnd::NoFrames) {
    observer_.Message(kNoFramesMessage);
    // The message stands without a line end; its reason goes on a line of its own.
    const std::string reason = NoFramesReason(kept && !result_.readFailed);
    if (!reason.empty()) observer_.Message("\n" + reason);
  }
  return result_;
}

std::string NotCarriedText(long long fields) {
  return fields == 1 ? "1 report field held no number (empty, text, NaN or out of range): its "
                       "channel is left empty in that frame.\n"
                     : std::to_string(fields) +
                           " report fields held no number (empty, text, NaN or out of range): "
                           "their channels are left empty in those frames.\n";
}

std::string TransmittedText(long long lines) {
  return Plural(lines, "line", "lines") + " this station transmitted " +
         (lines == 1 ? "was" : "were") +
         " left out (its own beacons and the packets it digipeated, which it also received).\n";
}

std::string SideFilesNamedAfter(const std::string& logPath, bool standardInput,
                                const std::string& sideDir, const std::string& inputName) {
  std::string namedAfter = standardInput ? inputName : logPath;
  if (sideDir.empty()) return namedAfter;
  const std::size_t slash = namedAfter.rfind('/');
  if (slash != std::string::npos) namedAfter.erase(0, slash + 1);
  return sideDir + (sideDir.ends_with('/') ? "" : "/") + namedAfter;
}

RunResult DecodeLogFile(const std::string& logPath, const RunSettings& settings,
                        DecoderState& state, RunObserver& observer, OutputFileFactory& files) {
  DecodeSession session(logPath, settings, state, observer, files);
  if (!session.Open()) return session.Finish();
  LineReader reader(session.logDescriptor());
  std::string_view line;
  while (reader.Next(line)) session.Line(line, reader.lineContinues());
  if (reader.error() != 0) session.ReadFailed(reader.error());
  session.CheckLogKept(reader.offset());
  return session.Finish();
}

}  // namespace orva
