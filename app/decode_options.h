#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "decoder/decode_run.h"
#include "decoder/frame_rows.h"
#include "decoder/record_store.h"

namespace orva {

// orva-decode's exit statuses.
inline constexpr int kExitRows = 0;          // rows printed (or a summary, or --follow ended)
inline constexpr int kExitNoRows = 1;        // no frame found
inline constexpr int kExitUsage = 2;         // usage error, or a log that cannot be read
inline constexpr int kExitSideFile = 3;      // a side file asked for is incomplete
inline constexpr int kExitOutputFailed = 4;  // standard output could not be written

enum class Format { Csv, Jsonl };

// The name that stands for standard input among the logs.
inline constexpr std::string_view kStandardInput = "-";

struct DecodeOptions {
  RunSettings settings;
  Format format = Format::Csv;
  bool follow = false;
  bool stats = false;
  bool allFrames = false;
  // The columns asked for with --columns; empty means the default layout.
  std::vector<Column> columns;
  std::vector<std::string> logs;
  std::string log;  // the first of the logs
};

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
  // In --follow the run writes the rows itself once their lines are in the
  // side files: Row then only collects them here.
  void HoldRows() { holdRows_ = true; }
  std::string& buffer() { return buffer_; }

 private:
  void WriteOut();

  std::FILE* out_;
  Format format_;
  bool custom_;
  bool withLog_;
  std::vector<Column> columns_;
  std::string log_;
  long long lineNumber_ = 0;
  std::string_view line_;
  std::string buffer_;
  bool failed_ = false;
  int error_ = 0;
  bool holdRows_ = false;
};

// Messages of the run on stderr: each one line, "orva-decode: " first, with the
// log's bytes as SafeText.
class StderrObserver : public RunObserver {
 public:
  explicit StderrObserver(std::FILE* err) : err_(err) {}
  void SetSatelliteLabel(std::string_view) override {}
  void EchoLine(std::string_view) override {}
  void Message(std::string_view text) override;
  void ClearFrameList() override {}
  void AddFrame(int) override {}
  // Put before every message, such as "pass.txt: " when several logs are decoded.
  void SetContext(std::string context) { context_ = std::move(context); }

 private:
  std::FILE* err_;
  std::string context_;
};

// One message line on stderr in orva-decode's voice.
void PrintMessage(std::FILE* err, std::string_view text);

}  // namespace orva
