#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orva {

struct StationChannels;

// Keys that stay apart. A JSON object keeps one value per key and a
// spreadsheet one column per header, so two channels a station names alike
// ("PARM.Temp,Temp") would lose one of them there. Names are compared as
// they are shown (SafeText), since two different byte strings can show alike.
class ChannelNames {
 public:
  ChannelNames() = default;
  explicit ChannelNames(std::initializer_list<std::string_view> taken);

  // The name itself when no earlier one shows the same, else "name (tag)"
  // ("Temp (A2)"), else "name (tag) 2" and on; it is taken from then on.
  std::string Unique(std::string_view name, std::string_view tag);

 private:
  bool Take(const std::string& name);

  std::unordered_set<std::string> taken_;
};

// The column names a station's rows carry beside their channels: a channel
// named like one of them ("time") is told apart from it.
ChannelNames StationColumnKeys();

// Makes the analog channels' and the bits' names unique among themselves and
// against the row's other keys, the first of a name keeping it.
void MakeChannelNamesUnique(StationChannels& channels);

}  // namespace orva
