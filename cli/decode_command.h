#pragma once

#include <cstdio>

namespace orva {

// orva-decode's whole behaviour, with its streams passed in so tests can run it
// in-process. Returns the exit status.
int RunDecodeCommand(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace orva
