#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "telemetry_notes.h"

namespace orva {

inline constexpr int kAnalogChannels = 5;
inline constexpr int kBitChannels = 8;
// Base-91 sequence numbers run 0 to 8280 and wrap to 0.
inline constexpr int kBase91Wrap = 8281;

// One telemetry report of any station, as sent: a "T#" report or the base-91
// telemetry in a position packet's comment. Views point into the packet text.
struct AprsTelemetry {
  bool base91 = false;
  std::string_view sequence;      // "T#": as sent ("005", "MIC", "51752"); base-91: empty
  long long sequenceNumber = -1;  // its number when it is all digits; base-91: 0 to 8280
  int analogSent = 0;             // analog fields sent, empty ones included
  std::array<double, kAnalogChannels> analog{};
  std::uint8_t present = 0;               // bit i: analog value i was sent (not an empty field)
  int bitsSent = 0;                       // binary digits sent, 0 to 8
  std::array<char, kBitChannels> bits{};  // '0' or '1', B1 first; bitsSent of them
  std::string_view comment;               // "T#": the text after the values and bits
  NoteSet notes;

  bool Has(int channel) const { return (present >> channel) & 1u; }
};

// Reads a "T#" report at the start of text (a packet's information field):
// "T#", the sequence ("MIC", with or without a comma after it, or letters and
// digits up to a comma), up to five analog values, then, after five values,
// up to eight binary digits; the first other character starts the comment.
// A value is the number its field starts with (an optional sign, digits with
// an optional point, an optional exponent); an empty field is absent. The
// values end at the first character that cannot continue a number: a field
// that goes on with text ("19x") is the last value, one that holds no number
// ("abc", "nan") ends them before it, each with a note; a report whose first
// field holds no number is still one, with its sequence and no value. False
// when the text is no report: no sequence, or no value field at all.
bool ReadTelemetryReport(std::string_view text, AprsTelemetry& report);

// Reads the base-91 telemetry "|ss11…|" of a position packet's information
// field: pairs of base-91 characters for the sequence, one to five analog
// values and an optional bits value. When several stand in the comment, the
// last well-formed one counts. False when there is none.
bool ReadBase91Telemetry(std::string_view info, AprsTelemetry& report);

// Either of them, as a packet's information field carries it.
bool ReadAnyTelemetry(std::string_view info, AprsTelemetry& report);

}  // namespace orva
