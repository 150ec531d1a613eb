#pragma once

#include <cstdio>

#include "decode_options.h"

namespace orva {

// orva-decode --station CALL --follow: decodes the station's telemetry in the
// log, then what is appended to it until SIGINT or SIGTERM, printing each
// report's row as soon as it is read. Each row uses the definitions received
// before it (a live run cannot wait for later ones). Returns the exit status.
int FollowStation(const DecodeOptions& options, std::FILE* out, std::FILE* err);

}  // namespace orva
