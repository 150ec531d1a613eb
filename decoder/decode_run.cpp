#include "decode_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line_reader.h"
#include "report_parser.h"

namespace orva {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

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

RunResult DecodeLogFile(const std::string& logPath, const RunSettings& settings,
                        DecoderState& state, RunObserver& observer, OutputFileFactory& files) {
  RunResult result;

  // The log is opened before any side file is created, so that a log that
  // cannot be read never costs the user an earlier run's side files.
  FileDescriptor log(::open(logPath.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat logStat {};
  int openError = log.get() < 0 ? errno : 0;
  if (openError == 0 && ::fstat(log.get(), &logStat) != 0) openError = errno;
  if (openError == 0 && S_ISDIR(logStat.st_mode)) openError = EISDIR;
  if (openError != 0) {
    observer.Message("Cannot open the log " + logPath + ": " + std::strerror(openError) + "\n");
    result.end = RunEnd::LogUnreadable;
    return result;
  }

  SideFile tlm;
  SideFile raw;
  if (settings.writeTlm) {
    state.TlmPath = TlmPathFor(logPath);
    OpenSideFile(tlm, "TLM", state.TlmPath, logStat, files, observer);
    tlm.AppendLine(TlmHeaderLine1());
    tlm.AppendLine(kTlmHeaderLine2);
    tlm.AppendLine("");
  }
  if (settings.writeRaw) {
    state.RawPath = RawPathFor(logPath);
    OpenSideFile(raw, "RAW", state.RawPath, logStat, files, observer);
  }
  bool tlmReported = tlm.failed();
  bool rawReported = raw.failed();

  state.FrameCount = 0;
  observer.ClearFrameList();
  for (TelemetryRecord& record : state.Records) record.Written.reset();

  const std::string_view designator = settings.designator;
  bool anyShowAllReport = false;
  LineReader reader(log.get());
  std::string_view line;
  while (reader.Next(line)) {
    ++result.linesRead;
    if (designator.empty() || line.find(designator) == std::string_view::npos) continue;
    ++result.linesAccepted;
    observer.SetSatelliteLabel(designator);
    observer.EchoLine(line);

    if (const std::size_t p = FindReport(line); p > 0) {
      const std::string_view report = line.substr(p - 1);
      ++result.reports;
      int slot = 0;
      if (settings.showAll) {
        state.FrameCount = 0;
        anyShowAllReport = true;
      } else if (state.FrameCount < kMaxFrames) {
        slot = ++state.FrameCount;
        observer.AddFrame(slot);
      } else {
        slot = -1;
        ++result.reportsBeyondLimit;
      }
      if (slot >= 0) StoreReport(report, state.Records[static_cast<std::size_t>(slot)]);
      if (tlm.active()) {
        tlm.AppendLine(report);
        ReportFailure(tlm, "TLM", tlmReported, observer);
      }
    }
    if (raw.active()) {
      raw.AppendLine(line);
      ReportFailure(raw, "RAW", rawReported, observer);
    }
  }
  if (reader.error() != 0) {
    result.readFailed = true;
    observer.Message("Reading the log " + logPath + " stopped: " + std::strerror(reader.error()) +
                     "\n");
  }

  tlm.Finish();
  ReportFailure(tlm, "TLM", tlmReported, observer);
  raw.Finish();
  ReportFailure(raw, "RAW", rawReported, observer);

  result.sideFileFailed = tlmReported || rawReported;

  if (result.reportsBeyondLimit > 0) {
    observer.Message(std::to_string(result.reportsBeyondLimit) +
                     " reports lay beyond the 2500-frame limit: they were echoed and written "
                     "to the side files, but not listed.\n");
  }

  if (settings.showAll) {
    result.end = anyShowAllReport ? RunEnd::ShowAllSlot : RunEnd::NoFrames;
  } else {
    result.end = state.FrameCount >= 1 ? RunEnd::FirstFrame : RunEnd::NoFrames;
  }
  if (result.end == RunEnd::NoFrames) observer.Message(kNoFramesMessage);
  return result;
}

}  // namespace orva
