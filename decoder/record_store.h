#pragma once

#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "channel_table.h"

namespace orva {

inline constexpr int kMaxFrames = 2500;
inline constexpr int kSlotCount = kMaxFrames + 1;  // slot 0 is the show-all slot

// Report, Values, StatusBits, Records, FrameCount, TlmPath and RawPath are
// fixed names and keep their form; the rest follows the naming rule (README,
// Contributing).
struct TelemetryRecord {
  std::string Report;  // log bytes from "T#" to the end of the line
  std::array<double, kChannelCount> Values{};
  std::string StatusBits;  // field 6 exactly as received
  // Channels that a report of the current run wrote into this slot; the other
  // values are 0 and stand for no measurement.
  std::bitset<kChannelCount> written;
};

// The decoder's state for the life of the program. A run that opens its log
// empties every slot first; within a run a slot is written field by field.
struct DecoderState {
  std::vector<TelemetryRecord> Records = std::vector<TelemetryRecord>(kSlotCount);
  int FrameCount = 0;
  std::string TlmPath;
  std::string RawPath;
};

}  // namespace orva
