/*
 * Hands out names that no earlier call took, comparing their SafeText forms and adding a tag, then
 * a counter, on a clash. Analog channels and then bits are renamed in order against the row's
 * fixed keys, so earlier channels keep their names.
 */
#include "channel_names.h"

#include "decoder/safe_text.h"
#include "station_telemetry.h"

namespace orva {

ChannelNames::ChannelNames(std::initializer_list<std::string_view> taken) {
  for (const std::string_view name : taken) Take(std::string(name));
}

bool ChannelNames::Take(const std::string& name) {
  return taken_.insert(SafeText(name)).second;
}

std::string ChannelNames::Unique(std::string_view name, std::string_view tag) {
  std::string unique(name);
  if (Take(unique)) return unique;
  const std::string tagged = std::string(name) + " (" + std::string(tag) + ")";
  unique = tagged;
  // A station may name another channel "Temp (A2)" as well: count on.
  for (int n = 2; !Take(unique); ++n) unique = tagged + " " + std::to_string(n);
  return unique;
}

ChannelNames StationColumnKeys() {
  return ChannelNames({"frame", "log", "line", "time", "station", "sequence", "notes", "report",
                       "parm_line", "unit_line", "eqns_line", "bits_line"});
}

void MakeChannelNamesUnique(StationChannels& channels) {
  ChannelNames names = StationColumnKeys();
  for (std::size_t i = 0; i < channels.analogNames.size(); ++i) {
    // Tags count from 1, so index 1 is tagged A2.
    channels.analogNames[i] = names.Unique(channels.analogNames[i], "A" + std::to_string(i + 1));
  }
  for (std::size_t b = 0; b < channels.bitNames.size(); ++b) {
    channels.bitNames[b] = names.Unique(channels.bitNames[b], "B" + std::to_string(b + 1));
  }
}

}  // namespace orva
