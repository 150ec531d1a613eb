#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "decoder/decode_run.h"
#include "decoder/side_files.h"

namespace orva {

// The RAW and TLM files of a station's run, as for ORVA's: RAW holds every line
// of the station (those it sent and the definitions addressed to it), TLM the
// header and each report. orva-decode --station and the window's station runs
// write them alike.
class StationSideFiles {
 public:
  // message: each problem, one line without a line end, in the program's words.
  explicit StationSideFiles(std::function<void(const std::string&)> message,
                            OutputFileFactory& files = DiskFiles())
      : message_(std::move(message)), files_(files) {}
  // log: the log's stat, so that a side file named like the log never
  // overwrites it.
  void Open(const std::string& logPath, bool standardInput, const RunSettings& settings,
            const struct stat& log);
  void Line(std::string_view line, std::string_view report);
  // A live run's (with ArchiveFiles): every line so far handed to the files,
  // and, with Sync, kept by the disk.
  void WriteThrough();
  void Sync();
  // Completes both; false when one asked for is missing or incomplete.
  bool Finish();
  // Leaves the files of an earlier run as they were: a run with nothing to
  // show, or one that could not read its log to the end, replaces none.
  void Discard();

 private:
  void OpenOne(SideFile& file, const char* kind, const std::string& path, const struct stat& log);
  void ReportFailures();

  std::function<void(const std::string&)> message_;
  OutputFileFactory& files_;
  SideFile tlm_;
  SideFile raw_;
  bool tlmReported_ = false;
  bool rawReported_ = false;
};

}  // namespace orva
