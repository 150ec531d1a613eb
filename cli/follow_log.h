#pragma once

#include <cstdio>

#include "decode_options.h"

namespace orva {

// orva-decode --follow: decodes the log, then keeps decoding what is appended
// to it until SIGINT or SIGTERM, printing each frame's row as soon as its
// report is read. Returns the exit status.
int FollowLog(const DecodeOptions& options, std::FILE* out, std::FILE* err);

}  // namespace orva
