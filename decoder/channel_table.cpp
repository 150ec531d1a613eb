#include "channel_table.h"

namespace orva {

// Built once, on the first call, as a function-local static. Each name is blank-padded to 19
// characters; TrimmedName removes that padding for display.
const ChannelTable& Channels() {
  static const ChannelTable table = {{
      {"Temp Batt A        ", "\u00b0C"}, {"Temp Batt B        ", "\u00b0C"},
      {"Temp Laser         ", "\u00b0C"}, {"Temp Solar X       ", "\u00b0C"},
      {"Temp Solar Y       ", "\u00b0C"}, {"Temp Solar Z       ", "\u00b0C"},
      {"Temp Retro         ", "\u00b0C"}, {"BUS Volts          ", "V"},
      {"5V Ref             ", "V"},       {"Solar X Volts      ", "V"},
      {"Solar Y Volts      ", "V"},       {"Solar Z Volts      ", "V"},
      {"Laser Volts        ", "V"},       {"A1 Current         ", "mA"},
      {"A2 Current         ", "mA"},      {"B1 Current         ", "mA"},
      {"B2 Current         ", "mA"},      {"Clock              ", "sec"},
      {"Time to Go         ", "sec"},     {"On Time            ", "sec"},
  }};
  return table;
}

std::string TrimmedName(const ChannelInfo& channel) {
  // An all-blank or empty name gives "". Otherwise "BUS Volts" plus its ten blanks gives "BUS
  // Volts".
  const auto end = channel.Name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : channel.Name.substr(0, end + 1);
}

}  // namespace orva
