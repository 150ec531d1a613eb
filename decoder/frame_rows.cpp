/*
 * Renders each decoded telemetry record as one CSV row or one JSON object per line, appended to a
 * caller's string so rows can be batched before writing. A column list, either the default one or
 * one parsed from comma-separated names, drives CSV rows and AppendJsonColumns, while
 * AppendJsonRow ignores it and writes a fixed set of keys. Named columns come from one table used
 * for parsing, for header names and for JSON keys; channel columns are named by the channel list.
 * Text cells are escaped so that spreadsheets read no formula and JSON carries no raw control
 * bytes. Channels a record did not write are left empty in CSV and left out of JSON.
 */
#include "frame_rows.h"

#include <array>
#include <charconv>
#include <cmath>

#include "line_fields.h"
#include "value_text.h"

namespace orva {
namespace {

// The one source of column names: ParseColumns, CsvHeader, ColumnNames and the JSON keys all read
// it, so renaming an entry changes both the accepted option text and the output. Its order is the
// order ColumnNames lists them in.
constexpr std::array<std::pair<std::string_view, ColumnKind>, 9> kNamedColumns = {{
    {"frame", ColumnKind::Frame},
    {"log", ColumnKind::Log},
    {"line", ColumnKind::Line},
    {"time", ColumnKind::Time},
    {"time_utc", ColumnKind::TimeUtc},
    {"source", ColumnKind::Source},
    {"sequence", ColumnKind::Sequence},
    {"status_bits", ColumnKind::StatusBits},
    {"report", ColumnKind::Report},
}};

// Channel has no entry in the table, so it yields an empty view; the JSON and CSV writers handle
// channel columns before asking for a name.
std::string_view NameOf(ColumnKind kind) {
  for (const auto& [name, k] : kNamedColumns) {
    if (k == kind) return name;
  }
  return {};
}

// The buffer has room for the 19 digits and the sign of a 64-bit value, and result.ptr marks the
// end of the digits.
void AppendInteger(std::string& out, long long n) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, result.ptr);
}

// What a byte asks of a CSV cell: nothing, quoting (a comma or a quote), or
// the slow path of SafeText (a control character or a byte beyond ASCII).
enum CellNeed : unsigned char { kAsIs = 0, kQuoting = 1, kSafeText = 2 };

// Built at compile time: every C0 control except tab, DEL, and every byte from 0x80 up needs
// SafeText; comma and quote need quoting; every other byte, tab included, is kept as is.
constexpr std::array<unsigned char, 256> kCellNeeds = [] {
  std::array<unsigned char, 256> needs{};
  for (unsigned c = 0; c < 256; ++c) {
    if ((c < 0x20 && c != '\t') || c >= 0x7F) needs[c] = kSafeText;
  }
  needs[','] = kQuoting;
  needs['"'] = kQuoting;
  return needs;
}();

// ORs the flags of every byte, so one pass tells whether a cell can be copied straight (0), only
// quoted (bit 1), or must be rewritten first (bit 2). An empty view gives 0.
unsigned CellNeeds(std::string_view bytes) {
  unsigned needs = 0;
  for (const char c : bytes) needs |= kCellNeeds[static_cast<unsigned char>(c)];
  return needs;
}

// Each quote is doubled. For a"b the loop copies a" and adds a second quote, then appends b,
// giving "a""b".
void AppendQuoted(std::string& out, std::string_view field) {
  out.push_back('"');
  for (std::size_t quote; (quote = field.find('"')) != std::string_view::npos;) {
    out.append(field.substr(0, quote + 1));
    out.push_back('"');
    field.remove_prefix(quote + 1);
  }
  out.append(field);
  out.push_back('"');
}

// A CSV cell of log text. Line ends and other controls become U+FFFD, so only
// commas and quotes ever call for quoting.
void AppendCsvCell(std::string& out, std::string_view bytes) {
  unsigned needs = CellNeeds(bytes);
  // Reused from cell to cell, so that odd bytes cost no allocation each time.
  thread_local std::string safe;
  // The flags are recomputed on the rewritten text, which can still hold commas or quotes. Only
  // the quoting bit is kept, because the U+FFFD characters written in place of bad bytes are
  // themselves bytes beyond ASCII and would set the SafeText bit again.
  if (needs & kSafeText) {
    safe.clear();
    AppendSafeText(safe, bytes);
    bytes = safe;
    needs = CellNeeds(bytes) & kQuoting;
  }
  // A spreadsheet takes a cell starting with one of these for a formula, and a
  // sender or a name received over the air must never compute anything there:
  // the cell is kept as text by a leading apostrophe. Standard input's name
  // "-" is no formula.
  const bool formula = !bytes.empty() && bytes != "-" &&
                       std::string_view("=+-@\t\r").find(bytes.front()) != std::string_view::npos;
  // Example: a source =A1,B1 is a formula and also holds a comma, so it is written as "'=A1,B1",
  // with the apostrophe inside the quotes. The thread_local buffer is reused so that this costs no
  // allocation per cell.
  if (needs & kQuoting) {
    if (formula) {
      thread_local std::string text;
      text.assign("'").append(bytes);
      AppendQuoted(out, text);
    } else {
      AppendQuoted(out, bytes);
    }
    return;
  }
  // With no comma or quote the cell stays unquoted: -5 is written as '-5, while a lone - is
  // written as it is.
  if (formula) out.push_back('\'');
  out.append(bytes);
}

// The channels' JSON keys with their colon, made once.
const std::array<std::string, kChannelCount>& ChannelKeys() {
  // Built on the first call and then kept. Each key is the channel's trimmed name as a JSON string
  // followed by a colon, indexed by channel number, so rows append it without escaping it again.
  static const std::array<std::string, kChannelCount> keys = [] {
    std::array<std::string, kChannelCount> k;
    for (int i = 0; i < kChannelCount; ++i) {
      AppendJsonString(k[static_cast<std::size_t>(i)],
                       TrimmedName(Channels()[static_cast<std::size_t>(i)]));
      k[static_cast<std::size_t>(i)].push_back(':');
    }
    return k;
  }();
  return keys;
}

std::string_view SequenceOf(const TelemetryRecord& record) {
  // Takes three characters of the report from index 2. substr clamps the length, so a 4-character
  // report yields 2 characters. A report shorter than 2 yields an empty view, because the start is
  // clamped to the report's size.
  return std::string_view(record.Report).substr(std::min<std::size_t>(2, record.Report.size()), 3);
}

// The line's time in ISO 8601 UTC; nothing when it has none.
void AppendTimeUtc(std::string& out, const RowSource& row) {
  // The default-constructed LogZone named kUtc is used when row.zone is null.
  static const LogZone kUtc;
  const std::optional<UtcTime> time =
      LogTimeToUtc(LineTime(row.line), row.zone != nullptr ? *row.zone : kUtc);
  // A time that cannot be converted appends nothing. That leaves an empty CSV cell, or in JSON an
  // empty string between the quotes that AppendJsonColumns adds.
  if (time) AppendUtcText(out, *time);
}

bool Written(const TelemetryRecord& record, int channel) {
  return record.written.test(static_cast<std::size_t>(channel));
}

}  // namespace

// A first pass checks whether every byte is printable ASCII other than a quote or a backslash; if
// so, the bytes go out verbatim. Otherwise the text is first made UTF-8 by Utf8OrLatin1 and then
// escaped byte by byte.
void AppendJsonString(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  bool plain = true;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      plain = false;
      break;
    }
  }
  if (plain) {
    out.append(bytes);
    out.push_back('"');
    return;
  }
  const std::string text = Utf8OrLatin1(bytes);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    // DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in UTF-8) are
    // as able to upset a terminal as the C0 ones: escaped like them.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      const auto code = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out.push_back(kHex[code >> 4]);
      out.push_back(kHex[code & 15]);
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

// The default layout is frame, then log when asked for, then status bits, every channel in channel
// order, and report last.
std::vector<Column> DefaultColumns(bool withLog) {
  std::vector<Column> columns = {{ColumnKind::Frame, 0}};
  if (withLog) columns.push_back({ColumnKind::Log, 0});
  columns.push_back({ColumnKind::StatusBits, 0});
  for (int i = 0; i < kChannelCount; ++i) columns.push_back({ColumnKind::Channel, i});
  columns.push_back({ColumnKind::Report, 0});
  return columns;
}

// Splits on commas without trimming, so "frame, log" fails on " log", and a trailing comma gives
// an empty name that has to match like any other. Duplicate names are kept as repeated columns. On
// failure, columns holds the names accepted so far and *bad holds the first unknown one.
bool ParseColumns(std::string_view list, std::vector<Column>& columns, std::string* bad) {
  columns.clear();
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    bool found = false;
    for (const auto& [known, kind] : kNamedColumns) {
      if (name == known) {
        columns.push_back({kind, 0});
        found = true;
      }
    }
    // Channels are searched only when no named column matched, so a named column wins over a
    // channel whose trimmed name is the same.
    for (int i = 0; i < kChannelCount && !found; ++i) {
      if (name == TrimmedName(Channels()[static_cast<std::size_t>(i)])) {
        columns.push_back({ColumnKind::Channel, i});
        found = true;
      }
    }
    if (!found) {
      *bad = std::string(name);
      return false;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// Names are listed in table order, separated by a comma and a space, with the channel names
// inserted just before report. Report is the last entry in the table, so no separator follows it.
std::string ColumnNames() {
  std::string names;
  for (const auto& [name, kind] : kNamedColumns) {
    if (kind == ColumnKind::Report) {
      for (const ChannelInfo& channel : Channels()) names += TrimmedName(channel) + ", ";
    }
    names += name;
    if (kind != ColumnKind::Report) names += ", ";
  }
  return names;
}

// A non-finite value leaves the cell empty, the same as a channel that was not written.
void AppendCsvNumber(std::string& out, double value) {
  if (std::isfinite(value)) AppendValueText(out, value, '.');
}

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The CSV cell's text is a JSON number too ("1.5E-05" included), so a
  // value reads the same in both: 12.1, not the 12.100000000000001 that
  // 0.1 * 121 computes to.
  AppendValueText(out, value, '.');
}

// The header is the name with its unit in brackets: a channel x with unit V gives x [V]. It passes
// through AppendCsvCell, so a comma in a unit is quoted. at() throws for a channel number outside
// Channels().
std::string CsvChannelColumn(int channel) {
  const ChannelInfo& info = Channels().at(static_cast<std::size_t>(channel));
  std::string column;
  AppendCsvCell(column, TrimmedName(info) + " [" + info.Unit + "]");
  return column;
}

// Named column headers are appended raw; the table's names are plain lowercase words with
// underscores, so they need no escaping.
std::string CsvHeader(const std::vector<Column>& columns) {
  std::string header;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) header.push_back(',');
    if (columns[i].kind == ColumnKind::Channel) {
      header += CsvChannelColumn(columns[i].channel);
    } else {
      header.append(NameOf(columns[i].kind));
    }
  }
  header.push_back('\n');
  return header;
}

// Each column produces exactly one cell, possibly an empty one, so every row has the same number
// of commas whatever the record holds.
void AppendCsvRow(std::string& out, const std::vector<Column>& columns, const RowSource& row) {
  const TelemetryRecord& record = *row.record;
  const std::size_t start = out.size();
  bool first = true;
  for (const Column& column : columns) {
    if (!first) out.push_back(',');
    first = false;
    switch (column.kind) {
      case ColumnKind::Frame:
        AppendInteger(out, row.frame);
        break;
      case ColumnKind::Log:
        AppendCsvCell(out, row.log);
        break;
      case ColumnKind::Line:
        AppendInteger(out, row.lineNumber);
        break;
      case ColumnKind::Time:
        AppendCsvCell(out, LineTime(row.line));
        break;
      case ColumnKind::TimeUtc:
        AppendTimeUtc(out, row);
        break;
      case ColumnKind::Source:
        AppendCsvCell(out, LineSource(row.line));
        break;
      case ColumnKind::Sequence:
        AppendCsvCell(out, SequenceOf(record));
        break;
      case ColumnKind::StatusBits:
        AppendCsvCell(out, record.StatusBits);
        break;
      case ColumnKind::Channel:
        if (Written(record, column.channel)) {
          AppendCsvNumber(out, record.Values[static_cast<std::size_t>(column.channel)]);
        }
        break;
      case ColumnKind::Report:
        AppendCsvCell(out, record.Report);
        break;
    }
  }
  // A row of one empty cell would be an empty line, which CSV readers skip:
  // quoted, it stays a row.
  if (out.size() == start) out += "\"\"";
  // Example: with a single channel column whose value was not written, nothing was appended, so
  // the row is "" followed by the newline.
  out.push_back('\n');
}

// Has a fixed shape and ignores any column list: frame, log when asked for, status bits, report,
// and a values object holding only written channels in channel order. Time, source and sequence
// never appear here.
void AppendJsonRow(std::string& out, const RowSource& row, bool withLog) {
  const TelemetryRecord& record = *row.record;
  out += "{\"frame\":";
  AppendInteger(out, row.frame);
  if (withLog) {
    out += ",\"log\":";
    AppendJsonString(out, row.log);
  }
  out += ",\"status_bits\":";
  AppendJsonString(out, record.StatusBits);
  out += ",\"report\":";
  AppendJsonString(out, record.Report);
  out += ",\"values\":{";
  bool first = true;
  for (int i = 0; i < kChannelCount; ++i) {
    if (!Written(record, i)) continue;
    if (!first) out.push_back(',');
    first = false;
    out += ChannelKeys()[static_cast<std::size_t>(i)];
    AppendJsonNumber(out, record.Values[static_cast<std::size_t>(i)]);
  }
  out += "}}\n";
}

// Follows the caller's column order. A channel that was not written is skipped together with its
// comma, so a list holding only unwritten channels gives {}. Duplicate columns give duplicate
// keys.
void AppendJsonColumns(std::string& out, const std::vector<Column>& columns, const RowSource& row) {
  const TelemetryRecord& record = *row.record;
  out.push_back('{');
  bool first = true;
  for (const Column& column : columns) {
    if (column.kind == ColumnKind::Channel) {
      if (!Written(record, column.channel)) continue;
      if (!first) out.push_back(',');
      first = false;
      out += ChannelKeys()[static_cast<std::size_t>(column.channel)];
      AppendJsonNumber(out, record.Values[static_cast<std::size_t>(column.channel)]);
      continue;
    }
    if (!first) out.push_back(',');
    first = false;
    out.push_back('"');
    out.append(NameOf(column.kind));
    out += "\":";
    switch (column.kind) {
      case ColumnKind::Frame:
        AppendInteger(out, row.frame);
        break;
      case ColumnKind::Log:
        AppendJsonString(out, row.log);
        break;
      case ColumnKind::Line:
        AppendInteger(out, row.lineNumber);
        break;
      case ColumnKind::Time:
        AppendJsonString(out, LineTime(row.line));
        break;
      case ColumnKind::TimeUtc:
        // AppendTimeUtc writes bare text, so the quotes are added here, and a missing time gives
        // "" rather than null.
        out.push_back('"');
        AppendTimeUtc(out, row);
        out.push_back('"');
        break;
      case ColumnKind::Source:
        AppendJsonString(out, LineSource(row.line));
        break;
      case ColumnKind::Sequence:
        AppendJsonString(out, SequenceOf(record));
        break;
      case ColumnKind::StatusBits:
        AppendJsonString(out, record.StatusBits);
        break;
      case ColumnKind::Report:
        AppendJsonString(out, record.Report);
        break;
      case ColumnKind::Channel:
        break;
    }
  }
  out += "}\n";
}

}  // namespace orva

namespace orva {

// Gives other files the file-local cell writer, with its formula guard and quoting.
void AppendCsvTextCell(std::string& out, std::string_view bytes) {
  AppendCsvCell(out, bytes);
}

}  // namespace orva
