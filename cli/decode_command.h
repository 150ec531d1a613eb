#pragma once

#include <cstdio>
#include <string>

#include "decoder/decode_run.h"

namespace orva {

// orva-decode's whole behaviour, with its streams passed in so tests can run it
// in-process. Returns the exit status.
int RunDecodeCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// One run over one log as every one-shot mode of orva-decode reads it, ORVA's
// or a station's (settings.chooser): a file, or standard input, decoded live
// when it is a feed.
RunResult DecodeLog(const std::string& log, const RunSettings& settings, DecoderState& state,
                    RunObserver& observer);

}  // namespace orva
