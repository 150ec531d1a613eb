#include "decode_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line_fields.h"
#include "line_reader.h"
#include "report_parser.h"

namespace orva {
namespace {

bool IsSameFile(const struct stat& log, const std::string& path) {
  struct stat other {};
  return ::stat(path.c_str(), &other) == 0 && other.st_dev == log.st_dev &&
         other.st_ino == log.st_ino;
}

// Opens one side file unless its name is the log's own; every problem becomes
// one message and the run goes on without the file.
void OpenSideFile(SideFile& file, const char* kind, const std::string& path, const struct stat& log,
                  OutputFileFactory& files, RunObserver& observer) {
  if (IsSameFile(log, path)) {
    observer.Message(std::string("The ") + kind + " file was not written: its name " + path +
                     " is the log itself, which is left untouched.\n");
    file.Refuse(path, "its name is the log itself");
    return;
  }
  if (!file.Open(files, path)) {
    if (file.errorText() == kSideFileLocked) {
      observer.Message(std::string("The ") + kind + " file " + path +
                       " was not written: another run is writing it, so it was left untouched.\n");
      return;
    }
    observer.Message(std::string("Cannot write the ") + kind + " file " + path + ": " +
                     file.errorText() + "\n");
  }
}

void ReportFailure(SideFile& file, const char* kind, bool& reported, RunObserver& observer) {
  if (!file.failed() || reported) return;
  reported = true;
  observer.Message(std::string("Writing the ") + kind + " file " + file.path() +
                   " failed: " + file.errorText() + "; it holds only the lines written before.\n");
}

}  // namespace

DecodeSession::DecodeSession(std::string logPath, RunSettings settings, DecoderState& state,
                             RunObserver& observer, OutputFileFactory& files)
    : logPath_(std::move(logPath)),
      settings_(std::move(settings)),
      state_(state),
      observer_(observer),
      files_(files) {}

DecodeSession::~DecodeSession() = default;

bool DecodeSession::Open() {
  // The log is opened before any side file is created, so that a log that
  // cannot be read never costs the user an earlier run's side files.
  logFd_.Reset(::open(logPath_.c_str(), O_RDONLY | O_CLOEXEC));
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
  if (openError != 0) {
    observer_.Message("Cannot open the log " + logPath_ + ": " + std::strerror(openError) + "\n");
    result_.end = RunEnd::LogUnreadable;
    return false;
  }

  const std::string namedAfter = SideFilesNamedAfter(logPath_, standardInput_, settings_.sideDir);
  if (settings_.writeTlm) {
    state_.TlmPath = TlmPathFor(namedAfter);
    OpenSideFile(tlm_, "TLM", state_.TlmPath, logStat, files_, observer_);
    tlm_.AppendLine(TlmHeaderLine1());
    tlm_.AppendLine(kTlmHeaderLine2);
    tlm_.AppendLine("");
  }
  if (settings_.writeRaw) {
    state_.RawPath = RawPathFor(namedAfter);
    OpenSideFile(raw_, "RAW", state_.RawPath, logStat, files_, observer_);
  }
  tlmReported_ = tlm_.failed();
  rawReported_ = raw_.failed();

  state_.FrameCount = 0;
  observer_.ClearFrameList();
  // Every run starts from empty records: a slot must never show a value that
  // an earlier run, perhaps of another log, left in it.
  for (TelemetryRecord& record : state_.Records) record = TelemetryRecord{};
  return true;
}

bool DecodeSession::InRange(std::string_view line) {
  if (const std::string_view time = LineTime(line); !time.empty()) {
    if (std::optional<UtcTime> utc = LogTimeToUtc(time, settings_.zone)) lastTime_ = utc;
  }
  const bool in = lastTime_ && (!settings_.since || *settings_.since <= *lastTime_) &&
                  (!settings_.until || *lastTime_ < *settings_.until);
  if (!in) ++result_.linesOutOfRange;
  return in;
}

void DecodeSession::Line(std::string_view line) {
  ++result_.linesRead;
  if ((settings_.since || settings_.until) && !InRange(line)) return;
  const std::string_view designator = settings_.designator;
  if (designator.empty() || line.find(designator) == std::string_view::npos) return;
  if (settings_.sourceOnly && !SourceIs(line, designator)) return;
  ++result_.linesAccepted;
  observer_.SetSatelliteLabel(designator);
  observer_.EchoLine(line);

  if (const std::size_t p = FindReport(line); p > 0) {
    const std::string_view report = line.substr(p - 1);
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
      observer_.ReportLine(result_.linesRead, line);
      observer_.ReportStored(static_cast<int>(frame), *record);
    }
    if (tlm_.active()) tlm_.AppendLine(report);
  }
  if (raw_.active()) raw_.AppendLine(line);
  if (tlm_.failed() || raw_.failed()) ReportSideFileFailures();
}

void DecodeSession::ReadFailed(int error) {
  result_.readFailed = true;
  observer_.Message("Reading the log " + logPath_ + " stopped: " + std::strerror(error) + "\n");
}

void DecodeSession::WriteSideFilesThrough() {
  tlm_.WriteThrough();
  raw_.WriteThrough();
  if (tlm_.failed() || raw_.failed()) ReportSideFileFailures();
}

void DecodeSession::SyncSideFiles() {
  tlm_.SyncToDisk();
  raw_.SyncToDisk();
  if (tlm_.failed() || raw_.failed()) ReportSideFileFailures();
}

void DecodeSession::ReportSideFileFailures() {
  ReportFailure(tlm_, "TLM", tlmReported_, observer_);
  ReportFailure(raw_, "RAW", rawReported_, observer_);
}

RunResult DecodeSession::Finish() {
  if (result_.end == RunEnd::LogUnreadable) return result_;
  tlm_.Finish();
  raw_.Finish();
  ReportSideFileFailures();
  result_.sideFileFailed = tlmReported_ || rawReported_;

  if (const long long beyond = result_.reportsBeyondLimit;
      beyond > 0 && settings_.beyondLimitMessage) {
    observer_.Message(std::to_string(beyond) +
                      (beyond == 1 ? " report lay beyond the 2500-frame limit: it was echoed"
                                   : " reports lay beyond the 2500-frame limit: they were echoed") +
                      " and written to the side files, but not listed.\n");
  }
  if (result_.fieldsNotCarried > 0) observer_.Notice(NotCarriedText(result_.fieldsNotCarried));
  if (settings_.showAll) {
    result_.end = anyShowAllReport_ ? RunEnd::ShowAllSlot : RunEnd::NoFrames;
  } else {
    result_.end = state_.FrameCount >= 1 ? RunEnd::FirstFrame : RunEnd::NoFrames;
  }
  if (result_.end == RunEnd::NoFrames) observer_.Message(kNoFramesMessage);
  return result_;
}

std::string NotCarriedText(long long fields) {
  return fields == 1 ? "1 report field held no number (empty, text, NaN or out of range): its "
                       "channel is left empty in that frame.\n"
                     : std::to_string(fields) +
                           " report fields held no number (empty, text, NaN or out of range): "
                           "their channels are left empty in those frames.\n";
}

std::string SideFilesNamedAfter(const std::string& logPath, bool standardInput,
                                const std::string& sideDir) {
  std::string namedAfter = standardInput ? std::string("stdin") : logPath;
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
  while (reader.Next(line)) session.Line(line);
  if (reader.error() != 0) session.ReadFailed(reader.error());
  return session.Finish();
}

}  // namespace orva
