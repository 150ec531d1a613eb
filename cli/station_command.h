#pragma once

#include <cstdio>

#include "decode_options.h"

namespace orva {

// orva-decode --station CALL: the telemetry one station sends, with its own
// definitions (or a profile), as rows or, with --stats, as a summary.
int PrintStationRows(const DecodeOptions& options, std::FILE* out, std::FILE* err);

// orva-decode --stations: one row per station that sent telemetry.
int PrintStationList(const DecodeOptions& options, std::FILE* out, std::FILE* err);

}  // namespace orva
