#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/decode_options.h"
#include "decoder/frame_rows.h"
#include "decoder/record_store.h"

namespace orva {

// Prints frame rows in the chosen format and columns. Rows are written out in
// blocks, so that printing every frame of a long log stays in little memory.
class RowWriter {
 public:
  // withLog: the default layout carries the log's name (several logs).
  RowWriter(std::FILE* out, Format format, const std::vector<Column>& columns = {},
            bool withLog = false);
  void Header();
  // The log the following rows come from.
  void SetLog(std::string_view log) { log_ = log; }
  // The zone of the log's times written without one (for time_utc).
  void SetZone(const LogZone& zone) { zone_ = zone; }
  // The line of the report that the next Row belongs to.
  void SetLine(long long number, std::string_view line) {
    lineNumber_ = number;
    line_ = line;
  }
  void Row(long long frame, const TelemetryRecord& record);
  // False when stdout refused the bytes (a closed pipe, a full disk), now or
  // before; then error() is the errno.
  bool Flush();
  bool failed() const { return failed_; }
  int error() const { return error_; }
  // The rows from now on go nowhere: the reader stopped reading, and the run
  // was stopped (Drop), or the output failed with `error` (Fail).
  void Drop();
  void Fail(int error);
  bool dropped() const { return dropped_; }
  // In --follow the run writes the rows itself once their lines are in the
  // side files: Row then only collects them here (until Flush).
  void HoldRows(bool hold = true) { holdRows_ = hold; }
  std::string& buffer() { return buffer_; }

 private:
  void WriteOut();

  std::FILE* out_;
  Format format_;
  bool custom_;
  bool withLog_;
  std::vector<Column> columns_;
  std::string log_;
  LogZone zone_;
  long long lineNumber_ = 0;
  std::string_view line_;
  std::string buffer_;
  bool failed_ = false;
  bool dropped_ = false;
  int error_ = 0;
  bool holdRows_ = false;
};

}  // namespace orva
