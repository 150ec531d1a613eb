#pragma once

#include <cstdio>
#include <string>

#include "decoder/decode_run.h"
#include "decoder/record_store.h"

namespace orva {

enum class Format { Csv, Jsonl };

struct DecodeOptions {
  RunSettings settings;
  Format format = Format::Csv;
  bool follow = false;
  bool stats = false;
  std::string log;
};

// Prints frame rows in the chosen format.
class RowWriter {
 public:
  RowWriter(std::FILE* out, Format format) : out_(out), format_(format) {}
  void Header();
  void Row(int frame, const TelemetryRecord& record);
  // False when stdout refused the bytes (a closed pipe, a full disk).
  bool Flush();
  // The rows made and not yet written, for a caller that writes them itself.
  std::string& buffer() { return buffer_; }

 private:
  std::FILE* out_;
  Format format_;
  std::string buffer_;
};

// Messages of the run, one line each on stderr.
class StderrObserver : public RunObserver {
 public:
  explicit StderrObserver(std::FILE* err) : err_(err) {}
  void SetSatelliteLabel(std::string_view) override {}
  void EchoLine(std::string_view) override {}
  void Message(std::string_view text) override;
  void ClearFrameList() override {}
  void AddFrame(int) override {}

 private:
  std::FILE* err_;
};

}  // namespace orva
