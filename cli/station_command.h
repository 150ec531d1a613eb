#pragma once

#include <cstdio>
#include <string>

#include "decoder/station_profile.h"
#include "decoder/telemetry_definitions.h"

#include "decode_options.h"

namespace orva {

// orva-decode --station CALL: the telemetry one station sends, with its own
// definitions (or a profile), as rows or, with --stats, as a summary.
int PrintStationRows(const DecodeOptions& options, std::FILE* out, std::FILE* err);

// orva-decode --stations: one row per station that sent telemetry.
int PrintStationList(const DecodeOptions& options, std::FILE* out, std::FILE* err);

// --profile FILE read into profile; false, with the message given, when it
// cannot be read or is no profile.
bool ReadProfileFile(const std::string& path, StationProfile& profile, std::FILE* err);

// The message for a definition with a defect: read with it, or left out.
std::string DefinitionNoteText(long long number, const DefinitionMessage& message, bool used,
                               bool strict);

}  // namespace orva
