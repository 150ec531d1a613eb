/*
 * Writes a station's decoded rows as CSV or JSON Lines. A column list drives the output; it comes
 * from DefaultStationColumns or from ParseStationColumns, which reads names from kNamed,
 * kDefinitionColumns and the numbered A and B forms. StationCsvHeader and AppendStationCsvRow take
 * that list, and they must get the same one so that the cells line up. AppendStationJsonColumns
 * also follows the list, while AppendStationJsonRow writes a fixed object instead. ColumnName
 * turns a column back into the name it was parsed from.
 */
#include "station_rows.h"

#include <array>
#include <charconv>

#include "channel_names.h"
#include "decoder/frame_rows.h"
#include "decoder/line_fields.h"

namespace orva {
namespace {

// Shared by ParseStationColumns and ColumnName, so a name read and a name printed agree; the three
// kinds that carry an index are not here.
constexpr std::array<std::pair<std::string_view, StationColumnKind>, 8> kNamed = {{
    {"frame", StationColumnKind::Frame},
    {"log", StationColumnKind::Log},
    {"line", StationColumnKind::Line},
    {"time", StationColumnKind::Time},
    {"station", StationColumnKind::Station},
    {"sequence", StationColumnKind::Sequence},
    {"notes", StationColumnKind::Notes},
    {"report", StationColumnKind::Report},
}};

// Indexed by a Definition column's index, which is the DefinitionKind value.
constexpr std::array<std::string_view, kDefinitionKinds> kDefinitionColumns = {
    "parm_line", "unit_line", "eqns_line", "bits_line"};

// 24 bytes hold any long long: at most 19 digits and a sign.
void AppendInteger(std::string& out, long long n) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, result.ptr);
}

// Analog and bit columns are numbered from 1, so index 6 gives "A7"; the other kinds take their
// names from the tables above.
std::string ColumnName(const StationColumn& column) {
  switch (column.kind) {
    case StationColumnKind::Analog:
      return "A" + std::to_string(column.index + 1);
    case StationColumnKind::Bit:
      return "B" + std::to_string(column.index + 1);
    case StationColumnKind::Definition:
      return std::string(kDefinitionColumns[static_cast<std::size_t>(column.index)]);
    default:
      for (const auto& [name, kind] : kNamed) {
        if (kind == column.kind) return std::string(name);
      }
  }
  return {};
}

// "A7" → 6 when 1 ≤ 7 ≤ limit.
bool Numbered(std::string_view name, char letter, int limit, int& index) {
  // The letter matches in either case, "b3" as well as "B3"; the named columns match only as
  // written.
  if (name.size() < 2 || (name[0] != letter && name[0] != letter + ('a' - 'A'))) return false;
  int n = 0;
  const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
  // The number must fill the rest of the name with no leading zero. "A07", "A7x", "A-1" and an
  // out-of-range "A99999999999" all fail, and so does "A21" with a limit of 20.
  if (error != std::errc() || end != name.data() + name.size() || name[1] == '0' || n < 1 ||
      n > limit) {
    return false;
  }
  index = n - 1;
  return true;
}

// "Temp [C]", "Cutdown [fired]"; the name alone without a unit or label.
std::string NamedHeader(const std::string& name, const std::string& unit) {
  return unit.empty() ? name : name + " [" + unit + "]";
}

// A column past the defined names keeps its plain number: with 12 names, index 14 gives "A15".
std::string AnalogHeader(const StationChannels& channels, int i) {
  if (i >= static_cast<int>(channels.analogNames.size())) return "A" + std::to_string(i + 1);
  return NamedHeader(channels.analogNames[static_cast<std::size_t>(i)],
                     channels.analogUnits[static_cast<std::size_t>(i)]);
}

std::string BitHeader(const StationChannels& channels, int b) {
  return NamedHeader(channels.bitNames[static_cast<std::size_t>(b)],
                     channels.bitLabels[static_cast<std::size_t>(b)]);
}

void AppendSequenceJson(std::string& out, const StationRow& row) {
  // A base-91 sequence is written as its decimal number, any other as the sequence text in a JSON
  // string.
  if (row.sent->base91) {
    AppendInteger(out, row.sent->sequenceNumber);
  } else {
    AppendJsonString(out, row.sent->sequence);
  }
}

void AppendSequenceCsv(std::string& out, const StationRow& row) {
  // The same choice as the JSON form, with the text written as a CSV cell.
  if (row.sent->base91) {
    AppendInteger(out, row.sent->sequenceNumber);
  } else {
    AppendCsvTextCell(out, row.sent->sequence);
  }
}

void AppendDefinitionJson(std::string& out, long long line) {
  // kProfileDefinition becomes the string "profile" and any other value its line number; callers
  // leave out kDefaultDefinition before calling.
  if (line == kProfileDefinition) {
    out += "\"profile\"";
  } else {
    AppendInteger(out, line);
  }
}

void AppendNotesJson(std::string& out, NoteSet notes) {
  // An empty set writes [], otherwise the codes in the order ForEach gives.
  out.push_back('[');
  bool first = true;
  notes.ForEach([&](Note note) {
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(out, NoteCode(note));
  });
  out.push_back(']');
}

// The bits as sent: a "T#" report's digits, base-91's eight; the built-in
// profile's status field as received.
std::string_view BitsSent(const StationRow& row) {
  // Only the first bitsSent characters of the bits buffer belong to the report.
  if (!row.statusBits.empty()) return row.statusBits;
  return std::string_view(row.sent->bits.data(), static_cast<std::size_t>(row.sent->bitsSent));
}

const std::string& BitName(const StationRow& row, int b) {
  return row.channels->bitNames[static_cast<std::size_t>(b)];
}

// ,"units":{name: unit or label} for the channels that have one, and the
// station's title, each only where defined.
void AppendUnitsJson(std::string& out, const StationRow& row) {
  const StationChannels& channels = *row.channels;
  bool first = true;
  // The first channel that has a text opens the "units" object, so a row without units writes no
  // key at all; the object is closed only if it was opened.
  auto unit = [&](const std::string& name, const std::string& text) {
    if (text.empty()) return;
    out += first ? ",\"units\":{" : ",";
    first = false;
    AppendJsonString(out, name);
    out.push_back(':');
    AppendJsonString(out, text);
  };
  // Analog channels past the row's channel count are left out, while every bit channel is tried.
  for (int i = 0; i < row.channelCount; ++i) {
    unit(channels.analogNames[static_cast<std::size_t>(i)],
         channels.analogUnits[static_cast<std::size_t>(i)]);
  }
  for (int b = 0; b < kBitChannels; ++b) {
    unit(channels.bitNames[static_cast<std::size_t>(b)],
         channels.bitLabels[static_cast<std::size_t>(b)]);
  }
  if (!first) out.push_back('}');
  if (!channels.title.empty()) {
    out += ",\"title\":";
    AppendJsonString(out, channels.title);
  }
}

}  // namespace

// Line and report are never among the defaults. With withLog false and builtIn true, three analog
// channels give frame, time, station, sequence, A1 to A3, the bits and notes.
std::vector<StationColumn> DefaultStationColumns(int analogChannels, bool builtIn, bool withLog) {
  std::vector<StationColumn> columns = {{StationColumnKind::Frame}};
  if (withLog) columns.push_back({StationColumnKind::Log});
  columns.push_back({StationColumnKind::Time});
  columns.push_back({StationColumnKind::Station});
  columns.push_back({StationColumnKind::Sequence});
  for (int i = 0; i < analogChannels; ++i) columns.push_back({StationColumnKind::Analog, i});
  for (int b = 0; b < kBitChannels; ++b) columns.push_back({StationColumnKind::Bit, b});
  columns.push_back({StationColumnKind::Notes});
  if (!builtIn) {
    for (int k = 0; k < kDefinitionKinds; ++k) {
      columns.push_back({StationColumnKind::Definition, k});
    }
  }
  return columns;
}

bool ParseStationColumns(std::string_view list, std::vector<StationColumn>& columns,
                         std::string* bad) {
  // On failure columns still holds the columns read before the bad name.
  columns.clear();
  std::size_t p = 0;
  while (true) {
    // The list is split at each comma without trimming, so "frame, time" fails on " time". An
    // empty list or a trailing comma gives an empty name, which is unknown.
    const std::size_t comma = list.find(',', p);
    const std::string_view name =
        list.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p);
    StationColumn column;
    bool known = false;
    // Named columns are tried first, then definition names, then A and B numbers; a name may
    // repeat, giving the same column twice.
    for (const auto& [n, kind] : kNamed) {
      if (n == name) {
        column.kind = kind;
        known = true;
      }
    }
    for (int k = 0; k < kDefinitionKinds && !known; ++k) {
      if (kDefinitionColumns[static_cast<std::size_t>(k)] == name) {
        column = {StationColumnKind::Definition, k};
        known = true;
      }
    }
    if (!known && Numbered(name, 'A', kMaxStationChannels, column.index)) {
      column.kind = StationColumnKind::Analog;
      known = true;
    }
    if (!known && Numbered(name, 'B', kBitChannels, column.index)) {
      column.kind = StationColumnKind::Bit;
      known = true;
    }
    if (!known) {
      *bad = std::string(name);
      return false;
    }
    columns.push_back(column);
    if (comma == std::string_view::npos) return true;
    p = comma + 1;
  }
}

// Lists the names ParseStationColumns accepts, written for a message; the A and B ranges here are
// fixed text, not built from kMaxStationChannels or kBitChannels.
std::string StationColumnNames() {
  return "frame, log, line, time, station, sequence, A1 ... A20, B1 ... B8, notes, parm_line, "
         "unit_line, eqns_line, bits_line, report";
}

std::string StationCsvHeader(const std::vector<StationColumn>& columns,
                             const StationChannels& channels) {
  std::string header;
  bool first = true;
  // The names are unique; a name with a unit may still read as another name.
  ChannelNames cells = StationColumnKeys();
  for (const StationColumn& column : columns) {
    if (!first) header.push_back(',');
    first = false;
    // Only cells built from the station's own names go through cells.Unique and AppendCsvTextCell;
    // the fixed column names are written as they are.
    if (column.kind == StationColumnKind::Analog) {
      AppendCsvTextCell(header,
                        cells.Unique(AnalogHeader(channels, column.index), ColumnName(column)));
    } else if (column.kind == StationColumnKind::Bit) {
      AppendCsvTextCell(header,
                        cells.Unique(BitHeader(channels, column.index), ColumnName(column)));
    } else {
      header += ColumnName(column);
    }
  }
  header.push_back('\n');
  return header;
}

void AppendStationCsvRow(std::string& out, const std::vector<StationColumn>& columns,
                         const StationRowPlace& place, const StationRow& row) {
  const std::size_t start = out.size();
  bool first = true;
  for (const StationColumn& column : columns) {
    if (!first) out.push_back(',');
    first = false;
    switch (column.kind) {
      case StationColumnKind::Frame:
        AppendInteger(out, place.frame);
        break;
      case StationColumnKind::Log:
        AppendCsvTextCell(out, place.log);
        break;
      case StationColumnKind::Line:
        AppendInteger(out, row.lineNumber);
        break;
      case StationColumnKind::Time:
        AppendCsvTextCell(out, LineTime(row.line));
        break;
      case StationColumnKind::Station:
        AppendCsvTextCell(out, row.station);
        break;
      case StationColumnKind::Sequence:
        AppendSequenceCsv(out, row);
        break;
      case StationColumnKind::Analog:
        // The cell stays empty when the column is past the row's channel count or the report had
        // no value there.
        if (column.index < row.channelCount && row.values[column.index]) {
          AppendCsvNumber(out, *row.values[column.index]);
        }
        break;
      case StationColumnKind::Bit:
        // A bit is 1 or 0, and empty when the row has no value for it.
        if (row.bitValues[column.index]) out.push_back(*row.bitValues[column.index] ? '1' : '0');
        break;
      case StationColumnKind::Notes:
        // Notes are appended as Text returns them, not through AppendCsvTextCell.
        out += row.notes.Text();
        break;
      case StationColumnKind::Definition: {
        const long long line = row.definitionLines[static_cast<std::size_t>(column.index)];
        // The cell holds "profile", the line number, or nothing for kDefaultDefinition.
        if (line == kProfileDefinition) {
          out += "profile";
        } else if (line != kDefaultDefinition) {
          AppendInteger(out, line);
        }
        break;
      }
      case StationColumnKind::Report:
        AppendCsvTextCell(out, row.report);
        break;
    }
  }
  // Only a single column with an empty cell leaves out unchanged, since more columns add commas;
  // writing "" keeps the row from being a blank line.
  if (out.size() == start) out += "\"\"";
  out.push_back('\n');
}

void AppendStationJsonRow(std::string& out, const StationRowPlace& place, const StationRow& row,
                          bool withLog) {
  out += "{\"frame\":";
  AppendInteger(out, place.frame);
  if (withLog) {
    out += ",\"log\":";
    AppendJsonString(out, place.log);
  }
  out += ",\"line\":";
  AppendInteger(out, row.lineNumber);
  if (const std::string_view time = LineTime(row.line); !time.empty()) {
    out += ",\"time\":";
    AppendJsonString(out, time);
  }
  out += ",\"station\":";
  AppendJsonString(out, row.station);
  out += ",\"sequence\":";
  AppendSequenceJson(out, row);
  out += ",\"analog\":[";
  // analog keeps the positions as sent, one entry per sent field, so the third value stays third
  // even when the second field was empty.
  for (int i = 0; i < row.sent->analogSent; ++i) {
    if (i > 0) out.push_back(',');
    if (row.sent->Has(i)) {
      AppendJsonNumber(out, row.sent->analog[static_cast<std::size_t>(i)]);
    } else {
      out += "null";
    }
  }
  out.push_back(']');
  if (const std::string_view bits = BitsSent(row); !bits.empty()) {
    out += ",\"bits\":";
    AppendJsonString(out, bits);
  }
  out += ",\"values\":{";
  bool first = true;
  // values holds only the channels that have a calibrated value, keyed by channel name.
  for (int i = 0; i < row.channelCount; ++i) {
    if (!row.values[static_cast<std::size_t>(i)]) continue;
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(out, row.channels->analogNames[static_cast<std::size_t>(i)]);
    out.push_back(':');
    AppendJsonNumber(out, *row.values[static_cast<std::size_t>(i)]);
  }
  out.push_back('}');
  // bit_values is written only when B1 has a value, and the loop stops at the first bit without
  // one, so only a leading run of bits appears. The b > 0 comma test relies on that run starting
  // at B1.
  if (row.bitValues[0]) {
    out += ",\"bit_values\":{";
    for (int b = 0; b < kBitChannels && row.bitValues[static_cast<std::size_t>(b)]; ++b) {
      if (b > 0) out.push_back(',');
      AppendJsonString(out, BitName(row, b));
      out += *row.bitValues[static_cast<std::size_t>(b)] ? ":true" : ":false";
    }
    out.push_back('}');
  }
  AppendUnitsJson(out, row);
  out += ",\"definitions\":{";
  first = true;
  // Definitions left at kDefaultDefinition are omitted, so a row where all of them are default
  // writes an empty object.
  for (int k = 0; k < kDefinitionKinds; ++k) {
    const long long line = row.definitionLines[static_cast<std::size_t>(k)];
    if (line == kDefaultDefinition) continue;
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(out, DefinitionKindName(static_cast<DefinitionKind>(k)));
    out.push_back(':');
    AppendDefinitionJson(out, line);
  }
  out.push_back('}');
  if (!row.notes.empty()) {
    out += ",\"notes\":";
    AppendNotesJson(out, row.notes);
  }
  out += "}\n";
}

// Unlike AppendStationJsonRow, this writes time even when it is empty, writes notes always as an
// array, and writes a default definition as null rather than leaving it out.
void AppendStationJsonColumns(std::string& out, const std::vector<StationColumn>& columns,
                              const StationRowPlace& place, const StationRow& row) {
  out.push_back('{');
  bool first = true;
  // key writes a comma before every key but the first, so a skipped analog or bit column leaves no
  // stray comma.
  auto key = [&](std::string_view name) {
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(out, name);
    out.push_back(':');
  };
  for (const StationColumn& column : columns) {
    switch (column.kind) {
      case StationColumnKind::Frame:
        key("frame");
        AppendInteger(out, place.frame);
        break;
      case StationColumnKind::Log:
        key("log");
        AppendJsonString(out, place.log);
        break;
      case StationColumnKind::Line:
        key("line");
        AppendInteger(out, row.lineNumber);
        break;
      case StationColumnKind::Time:
        key("time");
        AppendJsonString(out, LineTime(row.line));
        break;
      case StationColumnKind::Station:
        key("station");
        AppendJsonString(out, row.station);
        break;
      case StationColumnKind::Sequence:
        key("sequence");
        AppendSequenceJson(out, row);
        break;
      case StationColumnKind::Analog:
        // The key is the channel's name rather than its A number, and a channel the report lacks
        // gets no key at all.
        if (column.index < row.channelCount && row.values[column.index]) {
          key(row.channels->analogNames[static_cast<std::size_t>(column.index)]);
          AppendJsonNumber(out, *row.values[column.index]);
        }
        break;
      case StationColumnKind::Bit:
        if (row.bitValues[column.index]) {
          key(BitName(row, column.index));
          out += *row.bitValues[column.index] ? "true" : "false";
        }
        break;
      case StationColumnKind::Notes:
        key("notes");
        AppendNotesJson(out, row.notes);
        break;
      case StationColumnKind::Definition: {
        const long long line = row.definitionLines[static_cast<std::size_t>(column.index)];
        key(kDefinitionColumns[static_cast<std::size_t>(column.index)]);
        if (line == kDefaultDefinition) {
          out += "null";
        } else {
          AppendDefinitionJson(out, line);
        }
        break;
      }
      case StationColumnKind::Report:
        key("report");
        AppendJsonString(out, row.report);
        break;
    }
  }
  out += "}\n";
}

}  // namespace orva
