#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "decoder/decode_run.h"

namespace orva {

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
// The same for text of the program's own, which needs no making safe: it
// allocates nothing, so it still works when memory has run out.
void PrintOwnMessage(std::FILE* err, std::string_view text);

}  // namespace orva
