#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "decoder/decode_run.h"
#include "decoder/frame_rows.h"
#include "decoder/log_time.h"
#include "station/sequence_rule.h"
#include "station/station_rows.h"
#include "tnc/tnc_link.h"

namespace orva {

enum class Format { Csv, Jsonl };

// The name that stands for standard input among the logs.
inline constexpr std::string_view kStandardInput = "-";

struct DecodeOptions {
  RunSettings settings;
  Format format = Format::Csv;
  bool follow = false;
  bool fromStart = false;  // --follow: read the log again into fresh side files
  bool stats = false;
  bool allFrames = false;
  long long passGapSeconds = kDefaultPassGap;  // --stats: a silence this long ends a pass
  LogZone zone;                                // for the log's times written without a zone
  // The columns asked for with --columns; empty means the default layout.
  std::vector<Column> columns;
  // Any station's telemetry: --station CALL, --stations, --strict, --profile.
  std::string station;
  bool stations = false;
  bool strict = false;
  std::string profile;
  std::vector<StationColumn> stationColumns;
  // --kiss or --kiss-device: the TNC read as live standard input is.
  bool fromTnc = false;
  TncTarget tnc;
  std::vector<std::string> logs;
  std::string log;  // the first of the logs
};

}  // namespace orva
