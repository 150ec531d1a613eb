/*
 * Gives plain restatements of the decoder's rules, which the fuzzers compare against: splitting a
 * log into lines, finding a report, reading a field's number, and storing one report into a slot
 * through the channel table and its calibration formulas. A field's number is an &H or &O integer
 * or the longest decimal prefix. Each is converted by one strtod call in the C locale, so it is
 * rounded once. ReferenceStore builds on ReferenceFieldNumber and Apply, and SameValue compares
 * the results bit for bit.
 */
#include "reference.h"

#include <locale.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "check.h"

namespace orva::fuzz {
namespace {

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// strtod reads the number the way C does whatever locale the process is in.
double CStrtod(const std::string& text, std::size_t* used) {
  // The locale is made once and kept, and strtod_l reads "." as the decimal point even where the
  // process locale uses ",".
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, c);
  *used = static_cast<std::size_t>(end - text.c_str());
  return value;
}

// The digits are turned into bits and read back as a hexadecimal floating
// literal, so the integer is rounded to a double once, whatever its length.
double UnsignedInteger(std::string_view text, int bitsPerDigit) {
  std::vector<bool> bits;
  for (const char c : text) {
    int digit = -1;
    if (IsDecimalDigit(c)) digit = c - '0';
    if (bitsPerDigit == 4 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (bitsPerDigit == 4 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // Reading stops at the first character outside the base: for octal, '8' and '9' pass
    // IsDecimalDigit but fail digit >= 8.
    if (digit < 0 || digit >= (1 << bitsPerDigit)) break;
    for (int b = bitsPerDigit - 1; b >= 0; --b) bits.push_back(((digit >> b) & 1) != 0);
  }
  if (bits.empty()) return 0;
  while (bits.size() % 4 != 0) bits.insert(bits.begin(), false);
  std::string literal = "0x";
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    const int nibble = bits[i] * 8 + bits[i + 1] * 4 + bits[i + 2] * 2 + bits[i + 3];
    literal.push_back("0123456789abcdef"[nibble]);
  }
  std::size_t used = 0;
  const double value = CStrtod(literal, &used);
  // The literal holds only hex digits after "0x", so strtod must consume all of it.
  FUZZ_CHECK(used == literal.size());
  return value;
}

// Length of the longest prefix of the form [sign] digits [. digits] [E [sign] digits]
// with at least one mantissa digit; 0 when there is none.
std::size_t DecimalPrefix(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissaDigits = 0;
  while (i < s.size() && IsDecimalDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    std::size_t j = i + 1;
    while (j < s.size() && IsDecimalDigit(s[j])) ++j, ++mantissaDigits;
    i = j;
  }
  // The mantissa needs a digit on one side of the point: ".5" and "5." are taken, but "." and "-."
  // give 0.
  if (mantissaDigits == 0) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t exponentStart = j;
    while (j < s.size() && IsDecimalDigit(s[j])) ++j;
    // An exponent without digits is left out: "1e+" gives length 1, so only "1" is read.
    if (j > exponentStart) i = j;
  }
  return i;
}

enum class Formula { Temperature, Tenth, Current, SolarVolts, Reference, Raw };

// field indexes the report's comma-separated fields: 0 holds "T#" and the sequence, 1 to 5 the
// analog values, and frameType is compared with the first two characters of field 6.
struct Source {
  const char* frameType;
  int field;
  Formula formula;
};

// Indexed by channel: which frame type and field fill it, and how.
constexpr std::array<Source, 20> kSources = {{
    {"10", 1, Formula::Temperature},  // 0 Temp Batt A
    {"00", 1, Formula::Temperature},  // 1 Temp Batt B
    {"00", 3, Formula::Temperature},  // 2 Temp Laser
    {"10", 2, Formula::Temperature},  // 3 Temp Solar X
    {"10", 3, Formula::Temperature},  // 4 Temp Solar Y
    {"10", 4, Formula::Temperature},  // 5 Temp Solar Z
    {"10", 5, Formula::Temperature},  // 6 Temp Retro
    {"11", 1, Formula::Tenth},        // 7 BUS Volts
    {"11", 5, Formula::Reference},    // 8 5V Ref
    {"11", 2, Formula::SolarVolts},   // 9 Solar X Volts
    {"11", 3, Formula::SolarVolts},   // 10 Solar Y Volts
    {"11", 4, Formula::SolarVolts},   // 11 Solar Z Volts
    {"01", 1, Formula::Tenth},        // 12 Laser Volts
    {"01", 2, Formula::Current},      // 13 A1 Current
    {"01", 3, Formula::Current},      // 14 A2 Current
    {"01", 4, Formula::Current},      // 15 B1 Current
    {"01", 5, Formula::Current},      // 16 B2 Current
    {"00", 2, Formula::Raw},          // 17 Clock
    {"00", 4, Formula::Raw},          // 18 Time to Go
    {"00", 5, Formula::Raw},          // 19 On Time
}};

// The parentheses fix the order of rounding, which SameValue's bit comparison depends on; for
// Temperature, x = 100 gives (10 - 34) + 71.34 - 33.49 = 13.85.
double Apply(Formula formula, double x) {
  switch (formula) {
    case Formula::Temperature: {
      const double a = ((0.00001 * x) * x) * x;
      const double b = (0.0034 * x) * x;
      return ((a - b) + 0.7134 * x) - 33.49;
    }
    case Formula::Tenth:
      return 0.1 * x;
    case Formula::Current:
      return (1.7 * x) - 4;
    case Formula::SolarVolts:
      return ((-0.0196) * x) + 1;
    case Formula::Reference:
      return 0.0235 * x;
    case Formula::Raw:
      return x;
  }
  std::abort();
}

}  // namespace

// CR, LF and CR LF each end a line, and the recorded end is the index of the terminator's first
// byte. Empty lines are kept: "a\n\nb" gives "a", "", "b". Empty data gives no line.
std::vector<ReferenceLine> ReferenceLines(std::string_view data) {
  std::vector<ReferenceLine> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < data.size()) {
    if (data[i] == '\r' || data[i] == '\n') {
      lines.push_back({data.substr(start, i - start), i});
      if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < data.size()) lines.push_back({data.substr(start), data.size()});
  return lines;
}

std::size_t ReferenceFindReport(std::string_view line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == 'T' && line[i + 1] == '#') {
      // Only the first "T#" counts, and only with a comma five places after the 'T'. The position
      // of '#' is returned, so a 'T' at index 0 gives 1, 0 means none, and callers start the
      // report at p - 1.
      return i + 5 < line.size() && line[i + 5] == ',' ? i + 1 : 0;
    }
  }
  return 0;
}

// Spaces, tabs and line feeds are removed everywhere, even inside the number, so "1 2" reads as
// 12.
bool ReferenceFieldNumber(std::string_view field, double* value) {
  std::string s;
  for (const char c : field) {
    if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
  }
  *value = 0;
  for (const auto& [prefix, bits] : {std::pair{"&H", 4}, std::pair{"&O", 3}}) {
    if (s.size() < 2 || s.compare(0, 2, prefix) != 0) continue;
    const char first = s.size() > 2 ? s[2] : '\0';
    const bool digit = bits == 4 ? std::isxdigit(static_cast<unsigned char>(first)) != 0
                                 : first >= '0' && first <= '7';
    // The prefixes are case-sensitive. "&H" without a valid first digit fails with value 0, and it
    // is not retried as a decimal.
    if (!digit) return false;
    *value = UnsignedInteger(s.substr(2), bits);
    return true;
  }
  const std::size_t length = DecimalPrefix(s);
  if (length == 0) return false;
  const std::string prefix = s.substr(0, length);
  std::size_t used = 0;
  *value = CStrtod(prefix, &used);
  FUZZ_CHECK(used == prefix.size());
  return true;
}

double ReferenceLeadingNumber(std::string_view field) {
  double value = 0;
  // A field without a number reads as 0.
  ReferenceFieldNumber(field, &value);
  return value;
}

int ReferenceStore(std::string_view report, ReferenceSlot& slot) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= report.size(); ++i) {
    if (i == report.size() || report[i] == ',') {
      fields.push_back(report.substr(start, i - start));
      start = i + 1;
    }
  }
  slot.report = std::string(report);
  // A trailing comma adds an empty last field. With fewer than seven fields the slot still takes
  // the report text, but gets empty bits and no value.
  if (fields.size() < 7) {
    slot.statusBits.clear();
    return 0;
  }
  int notCarried = 0;
  slot.statusBits = std::string(fields[6]);
  const std::string_view frameType = fields[6].substr(0, 2);
  for (std::size_t channel = 0; channel < kSources.size(); ++channel) {
    const Source& source = kSources[channel];
    // Channels of other frame types keep what the slot held, so reports stored one after another
    // into one slot are layered.
    if (frameType != source.frameType) continue;
    double x = 0;
    const bool number = ReferenceFieldNumber(fields[static_cast<std::size_t>(source.field)], &x);
    const double value = Apply(source.formula, x);
    // A channel is not carried, only counted, when it has no number or the result is not finite;
    // for example, Current with 1.1e308 overflows to infinity.
    if (!number || !std::isfinite(value)) {
      ++notCarried;
      continue;
    }
    slot.values[channel] = value;
    slot.written.set(channel);
  }
  return notCarried;
}

bool SameValue(double a, double b) {
  // Any two NaNs are equal whatever their payload; otherwise all bits must agree, so 0 and -0
  // differ.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace orva::fuzz
