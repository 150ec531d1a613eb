#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/decode_run.h"
#include "decoder/side_files.h"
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
  // Every report gathered into one: the latest value of each channel and
  // bit, and the latest report (for "show all values").
  StationFrame gathered;
  bool sideFileFailed = false;  // a side file asked for is missing or incomplete
};

// The side files of a station's run: which ones, where, and how problems are told.
struct StationLogFiles {
  RunSettings settings;  // writeRaw, writeTlm and sideDir count
  std::function<void(const std::string& message)> message;
  OutputFileFactory* files = nullptr;  // DiskFiles() when null
};

// Reads the log once: the list of its stations and, unless call is empty or
// one of the built-in ORVA designators, the frames of call. stationLine sees
// each line of call as it is read (for the window's echo). With sideFiles,
// call's RAW and TLM files are written as orva-decode --station writes them;
// a run without a frame of call, or one that could not read the log to its
// end, replaces no earlier side file.
StationLogResult ReadStationLog(const std::string& path, std::string_view call,
                                const std::function<void(std::string_view line)>& stationLine,
                                const StationLogFiles* sideFiles = nullptr);

}  // namespace orva
