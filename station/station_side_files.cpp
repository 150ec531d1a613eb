/*
 * Opens a station run's TLM and RAW side files, named after the log, and feeds each chosen line to
 * them: every line goes to RAW, and only lines with a report go to TLM. Each file's failure goes
 * to message_ at most once. OpenOne reports problems found while opening. ReportFailures, called
 * after writes, syncs and Finish, reports failures that come later. Open must run before Line.
 */
#include "station_side_files.h"

namespace orva {

void StationSideFiles::OpenOne(SideFile& file, const char* kind, const std::string& path,
                               const struct stat& log) {
  const SideFileOpening opening = OpenRunSideFile(file, kind, path, log, files_);
  if (!opening.problem.empty()) message_(opening.problem);
  if (!opening.note.empty()) message_(opening.note);
}

void StationSideFiles::Open(const std::string& logPath, bool standardInput,
                            const RunSettings& settings, const struct stat& log) {
  const std::string namedAfter =
      SideFilesNamedAfter(logPath, standardInput, settings.sideDir, settings.inputName);
  if (settings.writeTlm) {
    OpenOne(tlm_, "TLM", TlmPathFor(namedAfter), log);
    tlm_.AppendLine(TlmHeaderLine1());
    tlm_.AppendLine(kTlmHeaderLine2);
    tlm_.AppendLine("");
  }
  if (settings.writeRaw) OpenOne(raw_, "RAW", RawPathFor(namedAfter), log);
  // A file that failed while opening has already had its problem sent by OpenOne, so it is marked
  // reported here and ReportFailures stays silent about it. Finish still returns false for it.
  tlmReported_ = tlm_.failed();
  rawReported_ = raw_.failed();
}

void StationSideFiles::Line(std::string_view line, std::string_view report) {
  // A line without a report, such as a definition addressed to the station, reaches RAW only.
  if (tlm_.active() && !report.empty()) tlm_.AppendLine(report);
  if (raw_.active()) raw_.AppendLine(line);
  if (tlm_.failed() || raw_.failed()) ReportFailures();
}

void StationSideFiles::ReportFailures() {
  auto report = [&](SideFile& file, const char* kind, bool& reported) {
    if (!file.failed() || reported) return;
    reported = true;
    message_(SideFileFailureText(file, kind));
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
  // The reported flags decide the result, not the files' current state, so a failure at opening or
  // at any earlier write still makes Finish false.
  return !tlmReported_ && !rawReported_;
}

}  // namespace orva
