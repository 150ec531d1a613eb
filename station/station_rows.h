#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "station_telemetry.h"

namespace orva {

// The columns of a station's rows, in CSV and in JSON Lines.
enum class StationColumnKind {
  Frame,       // the row's number, from 1 in each log
  Log,         // the log's name as given
  Line,        // the 1-based number of the report's line in its log
  Time,        // the timestamp the line starts with
  Station,     // the packet's source
  Sequence,    // as sent; the decimal number for base-91
  Analog,      // one analog channel, calibrated
  Bit,         // one bit, 0/1 after its sense
  Notes,       // the line's notes, ";"-separated
  Definition,  // the line of the PARM, UNIT, EQNS or BITS message the row used
  Report,      // the report text
};

struct StationColumn {
  StationColumnKind kind = StationColumnKind::Frame;
  int index = 0;  // Analog: 0 to 19; Bit: 0 to 7; Definition: the kind
};

// frame, [log,] time, station, sequence, the analog channels, the bits, notes,
// and, unless the profile is built in, parm_line, unit_line, eqns_line,
// bits_line.
std::vector<StationColumn> DefaultStationColumns(int analogChannels, bool builtIn, bool withLog);

// Column names: frame, log, line, time, station, sequence, A1 … A20 (the
// analog channels by position), B1 … B8, notes, parm_line, unit_line,
// eqns_line, bits_line, report. False on an empty list or an unknown name,
// which is then in *bad.
bool ParseStationColumns(std::string_view list, std::vector<StationColumn>& columns,
                         std::string* bad);
std::string StationColumnNames();

// What a row is written with besides the decoded report.
struct StationRowPlace {
  long long frame = 0;
  std::string_view log;
};

// The header names an analog channel "<name> [<unit>]" and a bit
// "<name> [<label>]" (the name alone without a unit or label), each cell
// unique.
std::string StationCsvHeader(const std::vector<StationColumn>& columns,
                             const StationChannels& channels);
void AppendStationCsvRow(std::string& out, const std::vector<StationColumn>& columns,
                         const StationRowPlace& place, const StationRow& row);

// {"frame", ["log",] "line", ["time",] "station", "sequence", "analog" (the
// raw values as sent, null for an empty field), ["bits" (as sent, B1 first),]
// "values" (name → calibrated), ["bit_values" (name → on),] ["units" (name →
// unit or label, where defined),] ["title",] "definitions" (kind → line,
// "profile"), ["notes"]}.
void AppendStationJsonRow(std::string& out, const StationRowPlace& place, const StationRow& row,
                          bool withLog);
// An object with the chosen columns as keys in their order; an analog channel
// or bit that the report did not carry is left out.
void AppendStationJsonColumns(std::string& out, const std::vector<StationColumn>& columns,
                              const StationRowPlace& place, const StationRow& row);

}  // namespace orva
