#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "aprs_telemetry.h"
#include "telemetry_notes.h"

namespace orva {

// The four telemetry messages a station's channels are described with.
enum class DefinitionKind { Parm, Unit, Eqns, Bits };
inline constexpr int kDefinitionKinds = 4;
// "PARM", "UNIT", "EQNS", "BITS".
std::string_view DefinitionKindName(DefinitionKind kind);

// Names and units are given for the five analog channels, then the eight bits.
inline constexpr int kNamedChannels = kAnalogChannels + kBitChannels;
inline constexpr int kCoefficients = 3 * kAnalogChannels;

// One PARM, UNIT, EQNS or BITS message, as read. A field that was empty or not
// sent is absent: the default stands for it.
struct DefinitionMessage {
  DefinitionKind kind = DefinitionKind::Parm;
  std::string addressee;  // the station described, without the padding blanks
  std::array<std::optional<std::string>, kNamedChannels> texts;   // PARM, UNIT
  std::array<std::optional<double>, kCoefficients> coefficients;  // EQNS: a,b,c per channel
  std::array<std::optional<char>, kBitChannels> sense;            // BITS
  std::optional<std::string> title;                               // BITS
  NoteSet notes;
};

// Reads a message packet's information field (":ADDRESSEE:text") as a telemetry
// definition. The addressee is nine characters, blank-padded (a shorter one is
// read with a note); a message ID ("{" and 1 to 5 characters at the end) is
// not part of the text. sender is the packet's source: a message sent by
// another station than the addressee gets a note. False when it is none.
bool ReadDefinitionMessage(std::string_view info, std::string_view sender,
                           DefinitionMessage& message);

// The text of a definition message without its addressee: "PARM.Vbat,…".
// False when it does not start with one of the four kinds.
bool ReadDefinitionText(std::string_view text, DefinitionMessage& message);

// What a station's reports are calibrated and named with: the defaults (names
// A1 to A5 and B1 to B8, no units, coefficients 0,1,0, sense 1) with the
// definitions in force laid over them.
struct StationDefinitions {
  std::array<std::string, kNamedChannels> names;
  std::array<std::string, kNamedChannels> units;  // units, then the bits' labels
  std::array<std::array<double, 3>, kAnalogChannels> eqns;
  std::array<char, kBitChannels> sense;
  std::string title;

  StationDefinitions();
  // Lays one message over the defaults of its kind: what an earlier message of
  // the same kind said is replaced as a whole.
  void Apply(const DefinitionMessage& message);
  void ResetKind(DefinitionKind kind);

  // a·x² + b·x + c, evaluated left to right so that it gives the same bits
  // everywhere.
  double Calibrate(int channel, double raw) const;
  // A bit is on when its digit equals its sense.
  bool BitOn(int bit, char digit) const { return digit == sense[bit]; }
};

}  // namespace orva
