#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "decoder/decode_run.h"
#include "decoder/side_files.h"

namespace orva {

// The RAW and TLM files of a --station run, as for ORVA's: RAW holds every line
// of the station (those it sent and the definitions addressed to it), TLM the
// header and each report.
class StationSideFiles {
 public:
  StationSideFiles(std::FILE* err, std::string context) : err_(err), context_(std::move(context)) {}
  // log: the log's stat, so that a side file named like the log never
  // overwrites it.
  void Open(const std::string& logPath, bool standardInput, const RunSettings& settings,
            const struct stat& log);
  void Line(std::string_view line, std::string_view report);
  // Completes both; false when one asked for is missing or incomplete.
  bool Finish();

 private:
  void OpenOne(SideFile& file, const char* kind, const std::string& path, const struct stat& log);
  void ReportFailures();

  std::FILE* err_;
  std::string context_;
  SideFile tlm_;
  SideFile raw_;
  bool tlmReported_ = false;
  bool rawReported_ = false;
};

}  // namespace orva
