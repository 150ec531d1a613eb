#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "telemetry_definitions.h"

namespace orva {

// A station profile: definitions that stand above whatever the log says, read
// from a small text file (orva-decode --profile FILE). Its lines are the
// bodies of the four telemetry messages, as stations send them:
//
//   # M0XER-3, a 10 mW balloon
//   PARM.Vbat,Vsolar,Temp,Sat
//   UNIT.V,V,C,,m
//   EQNS.0,0.001,0,0,0.001,0,0,0.1,-273.2,0,1,0,0,1,0
//   BITS.11111111,10mW research balloon
//
// Blank lines and lines starting with "#" are skipped. Each kind may stand
// once; a kind the profile leaves out still comes from the log. The file is
// read as bytes: names and units in UTF-8 or Latin-1 are kept as they are.
struct StationProfile {
  std::array<std::optional<DefinitionMessage>, kDefinitionKinds> kinds;
  bool Has(DefinitionKind kind) const { return kinds[static_cast<int>(kind)].has_value(); }
};

// False with *error saying where and what ("line 3: …") when the text is not
// a profile.
bool ReadStationProfile(std::string_view text, StationProfile& profile, std::string* error);

}  // namespace orva
