#pragma once

#include <string_view>

namespace orva {

// A log line read as an APRS packet: "SOURCE>DEST,PATH:INFO" after any
// timestamp. A third-party packet ("}" then a whole inner packet) is read as
// the inner one, since that is the station that sent the data.
struct AprsPacket {
  std::string_view source;  // the sender's callsign with its SSID, as written
  std::string_view info;    // everything after the first ":" of the header
  std::string_view time;    // the line's timestamp (LineTime), "" when none
  bool thirdParty = false;
  bool transmitted = false;  // sent by the receiving station itself (LineLead)
};

// False when the line is not a packet (no source, no ">" or no ":").
bool ReadAprsPacket(std::string_view line, AprsPacket& packet);

// Whether a callsign can be a station's: up to six letters and digits on the
// air, up to nine on the Internet, then an optional "-" and an SSID of one or
// two. Anything longer is not a station, whatever a line says.
bool IsStationCall(std::string_view call);

// Callsigns compare without regard to case ("m0xer-3" is "M0XER-3").
bool SameCall(std::string_view a, std::string_view b);

}  // namespace orva
