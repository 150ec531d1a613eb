#pragma once

#include <array>
#include <string>

namespace orva {

inline constexpr int kChannelCount = 20;

// Name and Unit are fixed names and keep their form (README, Contributing).
struct ChannelInfo {
  std::string Name;  // always 19 characters: the words padded with blanks
  std::string Unit;  // UTF-8 ("°C", "V", "mA", "sec")
};

using ChannelTable = std::array<ChannelInfo, kChannelCount>;

// The fixed table of the twenty channels, indexed by channel number 0 to 19.
const ChannelTable& Channels();

// The name without its padding, as used for column names and keys.
std::string TrimmedName(const ChannelInfo& channel);

}  // namespace orva
