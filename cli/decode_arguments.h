#pragma once

#include <string>

#include "decode_options.h"

namespace orva {

// orva-decode --help.
extern const char* const kDecodeUsage;

enum class Request { Run, Help, Version, UsageError };

struct ParsedArguments {
  Request request = Request::Run;
  std::string error;  // for UsageError: what is wrong, one line
};

// Reads the command line into options and checks that the options fit
// together, before anything is read or written.
ParsedArguments ParseDecodeArguments(int argc, const char* const* argv, DecodeOptions& options);

}  // namespace orva
