#include "aprs_telemetry.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace orva {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the number a value field starts with, 0 when it starts with
// none: an optional sign, digits with an optional point (one digit at least:
// "45.7", "-7.3", ".5", "5."), then an optional exponent ("1e3"). A blank is
// never part of a number.
std::size_t NumberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// The value of a number NumberLength found. False when it lies beyond the
// range of a double; one too small for a double reads as the nearest it holds.
bool ReadValue(std::string_view text, double& value) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  // Up to 15 digits make an exact integer, and 10^k for k <= 22 is exact: one
  // division then rounds exactly as reading the decimal text would. Most values
  // take this way, which is much quicker than the general conversion.
  if (text.size() <= 16 && text.find_first_of("eE") == std::string_view::npos) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    long long mantissa = 0;
    std::size_t decimals = 0;
    std::size_t digits = 0;
    bool after = false;
    for (const char c : text) {
      if (c == '.') {
        after = true;
        continue;
      }
      mantissa = mantissa * 10 + (c - '0');
      ++digits;
      if (after) ++decimals;
    }
    if (digits <= 15) {
      value = static_cast<double>(mantissa) / kPowers[decimals];
      if (negative) value = -value;
      return true;
    }
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // from_chars says so for a number too small as well; strtod tells the two
    // apart, giving the nearest tiny value or an infinity.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    value = strtod_l(std::string(text).c_str(), nullptr, cLocale);
  } else if (error != std::errc()) {
    return false;
  }
  if (!std::isfinite(value)) return false;
  if (negative) value = -value;
  return true;
}

bool AllBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

long long SequenceNumber(std::string_view sequence) {
  if (sequence.empty() || sequence.size() > 15) return -1;
  long long n = 0;
  for (const char c : sequence) {
    if (!IsDigit(c)) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The bits field: up to eight binary digits, then the comment.
void ReadBits(std::string_view field, AprsTelemetry& report) {
  std::size_t n = 0;
  while (n < field.size() && n < kBitChannels && (field[n] == '0' || field[n] == '1')) ++n;
  report.bits.fill('0');
  for (std::size_t i = 0; i < n; ++i) report.bits[i] = field[i];
  report.bitsSent = static_cast<int>(n);
  if (n > 0 && n < kBitChannels) report.notes.Add(Note::BitsShort);
  if (n == kBitChannels && n < field.size() && (field[n] == '0' || field[n] == '1')) {
    report.notes.Add(Note::BitsLong);
  }
  report.comment = field.substr(n);
  // ",6,7" after the bits, or a sixth value where the bits belong.
  if (report.comment.starts_with(',') || (n == 0 && NumberLength(report.comment) > 0)) {
    report.notes.Add(Note::FieldsExtra);
  }
}

// Fields are a few characters long: a plain loop finds their end quicker than
// a library search, whose call costs more than the search.
std::size_t CommaFrom(std::string_view text, std::size_t p) {
  while (p < text.size() && text[p] != ',') ++p;
  return p < text.size() ? p : std::string_view::npos;
}

bool Base91Char(char c) {
  return c >= '!' && c <= '{';
}

int Base91Pair(std::string_view s, std::size_t p) {
  return (s[p] - '!') * 91 + (s[p + 1] - '!');
}

// The sequence and one to five values, and a bits value after five: 4 to 14
// base-91 characters, an even number.
bool WellFormedBase91(std::string_view s) {
  if (s.size() < 4 || s.size() > 14 || s.size() % 2 != 0) return false;
  for (const char c : s) {
    if (!Base91Char(c)) return false;
  }
  return true;
}

}  // namespace

bool ReadTelemetryReport(std::string_view text, AprsTelemetry& report) {
  report = AprsTelemetry{};
  if (!text.starts_with("T#")) return false;
  std::size_t p = 2;
  const std::string_view afterHash = text.substr(p);
  // "T#MIC" is followed by a comma or, from some encoders, straight by the
  // first value ("T#MIC199,…").
  if (afterHash.starts_with("MIC") &&
      (afterHash.size() == 3 || afterHash[3] == ',' || IsDigit(afterHash[3]) ||
       afterHash[3] == '-' || afterHash[3] == '.')) {
    report.sequence = afterHash.substr(0, 3);
    p += 3;
    if (p < text.size() && text[p] == ',') ++p;
  } else {
    const std::size_t comma = CommaFrom(text, p);
    if (comma == std::string_view::npos || comma == p) return false;
    report.sequence = text.substr(p, comma - p);
    for (const char c : report.sequence) {
      if (!IsAlnum(c)) return false;
    }
    if (report.sequence.size() > 3) report.notes.Add(Note::SequenceLong);
    report.sequenceNumber = SequenceNumber(report.sequence);
    p = comma + 1;
  }
  if (p >= text.size() && !text.ends_with(',')) return false;  // no value field at all

  // The values end at the first character that cannot continue a number: a
  // field that goes on with text is the last value, one that holds no number
  // ends them before it, and the rest is the comment.
  bool ended = false;
  for (int i = 0; i < kAnalogChannels && !ended; ++i) {
    const std::size_t comma = CommaFrom(text, p);
    const std::size_t fieldEnd = comma == std::string_view::npos ? text.size() : comma;
    const std::string_view field = text.substr(p, fieldEnd - p);
    const std::size_t length = NumberLength(field);
    if (field.empty()) {
      report.notes.Add(Note::ValueEmpty);
    } else if (length == 0) {
      report.notes.Add(Note::ValueText);
      report.comment = text.substr(p);
      ended = true;
      break;
    } else if (ReadValue(field.substr(0, length), report.analog[i])) {
      report.present |= static_cast<std::uint8_t>(1u << i);
    } else {
      report.analog[i] = 0;
      report.notes.Add(Note::ValueRange);
    }
    report.analogSent = i + 1;
    if (length < field.size()) {
      // Blanks ending the packet are no text.
      if (comma != std::string_view::npos || !AllBlank(field.substr(length))) {
        report.notes.Add(Note::ValueText);
      }
      report.comment = text.substr(p + length);
      ended = true;
    } else if (comma == std::string_view::npos) {
      ended = true;  // no bits field
    }
    p = fieldEnd + 1;
  }
  if (report.analogSent < kAnalogChannels) report.notes.Add(Note::ValuesShort);
  if (!ended) ReadBits(text.substr(p), report);
  return true;
}

bool ReadBase91Telemetry(std::string_view info, AprsTelemetry& report) {
  report = AprsTelemetry{};
  // Position packets: with or without timestamp or messaging, and Mic-E.
  if (info.empty() || std::string_view("!=/@'`").find(info[0]) == std::string_view::npos) {
    return false;
  }
  std::string_view found;
  std::size_t open = info.find('|');
  while (open != std::string_view::npos) {
    const std::size_t close = info.find('|', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view inner = info.substr(open + 1, close - open - 1);
    if (WellFormedBase91(inner)) found = inner;
    open = close;
  }
  if (found.empty()) return false;
  report.base91 = true;
  report.sequenceNumber = Base91Pair(found, 0);
  const int pairs = static_cast<int>(found.size() / 2) - 1;
  const int analog = pairs > kAnalogChannels ? kAnalogChannels : pairs;
  for (int i = 0; i < analog; ++i) {
    report.analog[i] = Base91Pair(found, 2 + 2 * static_cast<std::size_t>(i));
    report.present |= static_cast<std::uint8_t>(1u << i);
  }
  report.analogSent = analog;
  report.bits.fill('0');
  if (pairs > kAnalogChannels) {
    const int value = Base91Pair(found, 12) & 0xFF;
    for (int b = 0; b < kBitChannels; ++b) report.bits[b] = ((value >> b) & 1) ? '1' : '0';
    report.bitsSent = kBitChannels;
  }
  return true;
}

bool ReadAnyTelemetry(std::string_view info, AprsTelemetry& report) {
  if (info.starts_with("T#")) return ReadTelemetryReport(info, report);
  return ReadBase91Telemetry(info, report);
}

}  // namespace orva
