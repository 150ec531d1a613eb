#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "station_list.h"
#include "station_telemetry.h"

namespace orva {

// One decoded report of a station as the window keeps it.
struct StationFrame {
  std::array<std::optional<double>, kAnalogChannels> values;
  std::array<std::optional<bool>, kBitChannels> bits;
  std::string report;
};

// A whole log decoded for one station, for the window: at most kMaxFrames
// frames are kept, like the window's frame list.
struct StationLogResult {
  int openError = 0;  // the errno when the log could not be read, else 0
  bool readFailed = false;
  std::vector<StationFrame> frames;
  long long beyondLimit = 0;
  StationChannels channels;  // of the latest frame
  StationList stations;      // every station of the log with telemetry
};

// Reads the log once: the list of its stations and, unless call is empty or
// one of the built-in ORVA designators, the frames of call. line(number,
// text) sees each line of call as it is read (for the window's echo).
StationLogResult ReadStationLog(const std::string& path, std::string_view call,
                                const std::function<void(std::string_view line)>& stationLine);

}  // namespace orva
