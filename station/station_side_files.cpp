#include "station_side_files.h"

namespace orva {

void StationSideFiles::OpenOne(SideFile& file, const char* kind, const std::string& path,
                               const struct stat& log) {
  struct stat other {};
  if (::stat(path.c_str(), &other) == 0 && other.st_dev == log.st_dev &&
      other.st_ino == log.st_ino) {
    message_(std::string("The ") + kind + " file was not written: its name " + path +
             " is the log itself, which is left untouched.");
    file.Refuse(path, "its name is the log itself");
    return;
  }
  if (!file.Open(files_, path)) {
    message_((file.errorText() == kSideFileLocked
                  ? std::string("The ") + kind + " file " + path +
                        " was not written: another run is writing it, so it was "
                        "left untouched."
                  : std::string("Cannot write the ") + kind + " file " + path + ": " +
                        file.errorText()));
    return;
  }
  // Such as where an earlier archive was set aside for the fresh one.
  if (!file.note().empty()) message_(file.note());
}

void StationSideFiles::Open(const std::string& logPath, bool standardInput,
                            const RunSettings& settings, const struct stat& log) {
  const std::string namedAfter = SideFilesNamedAfter(logPath, standardInput, settings.sideDir);
  if (settings.writeTlm) {
    OpenOne(tlm_, "TLM", TlmPathFor(namedAfter), log);
    tlm_.AppendLine(TlmHeaderLine1());
    tlm_.AppendLine(kTlmHeaderLine2);
    tlm_.AppendLine("");
  }
  if (settings.writeRaw) OpenOne(raw_, "RAW", RawPathFor(namedAfter), log);
  tlmReported_ = tlm_.failed();
  rawReported_ = raw_.failed();
}

void StationSideFiles::Line(std::string_view line, std::string_view report) {
  if (tlm_.active() && !report.empty()) tlm_.AppendLine(report);
  if (raw_.active()) raw_.AppendLine(line);
  if (tlm_.failed() || raw_.failed()) ReportFailures();
}

void StationSideFiles::ReportFailures() {
  auto report = [&](SideFile& file, const char* kind, bool& reported) {
    if (!file.failed() || reported) return;
    reported = true;
    message_(std::string("Writing the ") + kind + " file " + file.path() +
             " failed: " + file.errorText() +
             // A file written under a temporary name is never put in place
             // when it failed.
             (file.writesThrough() ? "; it holds only the lines written before."
                                   : "; any earlier file of that name was left as it was."));
  };
  report(tlm_, "TLM", tlmReported_);
  report(raw_, "RAW", rawReported_);
}

void StationSideFiles::WriteThrough() {
  tlm_.WriteThrough();
  raw_.WriteThrough();
  ReportFailures();
}

void StationSideFiles::Sync() {
  tlm_.SyncToDisk();
  raw_.SyncToDisk();
  ReportFailures();
}

void StationSideFiles::Discard() {
  tlm_.Discard();
  raw_.Discard();
}

bool StationSideFiles::Finish() {
  tlm_.Finish();
  raw_.Finish();
  ReportFailures();
  return !tlmReported_ && !rawReported_;
}

}  // namespace orva
