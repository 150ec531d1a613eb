#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log_time.h"
#include "record_store.h"
#include "safe_text.h"

namespace orva {

// The columns a row can carry, in CSV and in JSON Lines.
enum class ColumnKind : std::uint8_t {
  Frame,       // the frame number
  Log,         // the log's name as given
  Line,        // the 1-based number of the report's line in its log
  Time,        // the timestamp the line starts with (LineTime)
  TimeUtc,     // the same in ISO 8601 UTC, "" when the line has none that is a full date and time
  Source,      // the packet's source callsign (LineSource)
  Sequence,    // the report's three-character sequence field
  StatusBits,  // field 6 as received
  Channel,     // one of the twenty channels
  Report,      // the report text
};

struct Column {
  ColumnKind kind = ColumnKind::Frame;
  int channel = 0;  // for ColumnKind::Channel
};

// "frame,status_bits,<channel> ×20,report"; with the log column after "frame"
// when several logs are decoded in one call.
std::vector<Column> DefaultColumns(bool withLog);

// Reads a comma-separated list of column names: frame, log, line, time,
// time_utc, source, sequence, status_bits, the trimmed channel names, report. False on
// an empty list or a name that is none of these; *bad is then that name.
bool ParseColumns(std::string_view list, std::vector<Column>& columns, std::string* bad);

// The valid names, ", "-separated, for a usage message.
std::string ColumnNames();

// What one row is made of. The line is the log line the report stands in.
struct RowSource {
  long long frame = 0;
  std::string_view log;
  long long lineNumber = 0;
  std::string_view line;
  const TelemetryRecord* record = nullptr;
  const LogZone* zone = nullptr;  // for times without a zone; UTC when null
};

// A JSON string of log bytes: read as Utf8OrLatin1, control characters escaped.
void AppendJsonString(std::string& out, std::string_view bytes);

// A CSV cell of log bytes: SafeText, quoted when it holds a comma or a quote.
void AppendCsvTextCell(std::string& out, std::string_view bytes);

// A channel value's CSV cell: ValueText's 15 significant digits, nothing for
// a value that is not finite (an empty cell, never "NaN" or "Infinity").
void AppendCsvNumber(std::string& out, double value);

// A number as its CSV cell writes it (ValueText: 15 significant digits), which
// is a valid JSON number; a non-finite one is null.
void AppendJsonNumber(std::string& out, double value);

// CSV with RFC 4180 quoting and LF line ends. A channel cell holds the channel's
// name and unit in the header ("Temp Batt A [°C]") and is empty when the
// frame's report did not carry the channel. Every text cell is SafeText.
std::string CsvHeader(const std::vector<Column>& columns);
void AppendCsvRow(std::string& out, const std::vector<Column>& columns, const RowSource& row);
// A channel's column name as CsvHeader writes it, "<name> [<unit>]".
std::string CsvChannelColumn(int channel);

// JSON Lines, numbers as AppendJsonNumber writes them.
// The default object: {"frame":…,["log":…,]"status_bits":…,"report":…,
// "values":{…}} with the channels the run wrote; the log is left out when
// withLog is false.
void AppendJsonRow(std::string& out, const RowSource& row, bool withLog);
// An object with the chosen columns as keys in their order; a channel the
// report did not carry is left out.
void AppendJsonColumns(std::string& out, const std::vector<Column>& columns, const RowSource& row);

}  // namespace orva
