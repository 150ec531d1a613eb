#pragma once

#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "channel_table.h"

namespace orva {

inline constexpr int kMaxFrames = 2500;
inline constexpr int kSlotCount = kMaxFrames + 1;  // slot 0 is the show-all slot

struct TelemetryRecord {
  std::string Report;  // log bytes from "T#" to the end of the line
  std::array<double, kChannelCount> Values{};
  std::string StatusBits;  // field 6 exactly as received
  // Channels that a report of the current run wrote into this slot. The values
  // themselves are kept across runs; this only tells which are fresh.
  std::bitset<kChannelCount> Written;
};

// The decoder's state for the life of the program: never cleared, only
// overwritten field by field.
struct DecoderState {
  std::vector<TelemetryRecord> Records = std::vector<TelemetryRecord>(kSlotCount);
  int FrameCount = 0;
  std::string TlmPath;
  std::string RawPath;
};

}  // namespace orva
