#include "report_parser.h"

#include <locale.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orva {
namespace {

enum class Formula { Temp, Tenth, Current, SolarVolts, Ref, Raw };

struct Cell {
  int channel;
  Formula formula;
};

// Which channel each of fields 1 to 5 feeds, by frame type "00", "01", "10", "11".
constexpr std::array<std::array<Cell, 5>, 4> kCalibration = {{
    {{{1, Formula::Temp},
      {17, Formula::Raw},
      {2, Formula::Temp},
      {18, Formula::Raw},
      {19, Formula::Raw}}},
    {{{12, Formula::Tenth},
      {13, Formula::Current},
      {14, Formula::Current},
      {15, Formula::Current},
      {16, Formula::Current}}},
    {{{0, Formula::Temp},
      {3, Formula::Temp},
      {4, Formula::Temp},
      {5, Formula::Temp},
      {6, Formula::Temp}}},
    {{{7, Formula::Tenth},
      {9, Formula::SolarVolts},
      {10, Formula::SolarVolts},
      {11, Formula::SolarVolts},
      {8, Formula::Ref}}},
}};

double Calibrate(Formula formula, double x) {
  switch (formula) {
    case Formula::Temp:
      return TempFromCounts(x);
    case Formula::Tenth:
      return 0.1 * x;
    case Formula::Current:
      return (1.7 * x) - 4;
    case Formula::SolarVolts:
      return (-0.0196 * x) + 1;
    case Formula::Ref:
      return 0.0235 * x;
    case Formula::Raw:
      return x;
  }
  return x;
}

int FrameTypeIndex(std::string_view frameType) {
  static constexpr std::array<std::string_view, 4> kTypes = {"00", "01", "10", "11"};
  for (int i = 0; i < 4; ++i) {
    if (frameType == kTypes[i]) return i;
  }
  return -1;
}

bool IsSkipped(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int DigitValue(char c, int base) {
  int v = -1;
  if (IsDigit(c)) {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

// strtod with "." as the decimal point whatever the process locale says.
double ParseDecimalC(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text.c_str(), nullptr, cLocale);
}

// Reads the longest prefix of `s` that forms a number; `s` holds no skipped characters.
std::optional<double> ReadNumber(std::string_view s) {
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'O')) {
    const int base = s[1] == 'H' ? 16 : 8;
    const int bitsPerDigit = base == 16 ? 4 : 3;
    // Summing digit by digit in a double would round again at every digit once
    // the integer passes 2^53. Instead the leading 61 to 64 bits are kept
    // exactly, the rest only as a count and a flag for whether any was set, so
    // the integer is rounded to a double once, as a decimal one is.
    std::uint64_t leading = 0;
    int droppedBits = 0;
    bool droppedOne = false;
    if (s.size() == 2 || DigitValue(s[2], base) < 0) return std::nullopt;
    for (std::size_t i = 2; i < s.size(); ++i) {
      const int d = DigitValue(s[i], base);
      if (d < 0) break;
      if ((leading >> (64 - bitsPerDigit)) == 0) {
        leading = (leading << bitsPerDigit) | static_cast<std::uint64_t>(d);
      } else {
        // Past 2^1024 the result is infinity anyway; the cap keeps the count
        // from overflowing on a field of hundreds of millions of digits.
        droppedBits = std::min(droppedBits + bitsPerDigit, 2048);
        droppedOne = droppedOne || d != 0;
      }
    }
    return std::ldexp(static_cast<double>(leading | (droppedOne ? 1 : 0)), droppedBits);
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const std::size_t mantissaStart = i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      end = j;
    }
  }
  const std::string_view number = s.substr(mantissaStart, end - mantissaStart);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range || ptr != number.data() + number.size()) {
    // from_chars leaves the value alone on overflow and underflow; strtod gives
    // infinity or the nearest tiny value, which is what the number means.
    value = ParseDecimalC(std::string(number));
  }
  return negative ? -value : value;
}

}  // namespace

std::size_t FindReport(std::string_view line) {
  const std::size_t at = line.find("T#");
  if (at == std::string_view::npos) return 0;
  if (at + 5 >= line.size() || line[at + 5] != ',') return 0;
  return at + 1;
}

double TempFromCounts(double x) {
  const double a = ((0.00001 * x) * x) * x;
  const double b = (0.0034 * x) * x;
  return ((a - b) + 0.7134 * x) - 33.49;
}

std::optional<double> FieldNumber(std::string_view field) {
  // Almost every field is a short run of decimal digits: read it as an integer,
  // which gives the same double as the general path, only sooner.
  if (!field.empty() && field.size() <= 15) {
    std::uint64_t n = 0;
    bool digitsOnly = true;
    for (const char c : field) {
      if (!IsDigit(c)) {
        digitsOnly = false;
        break;
      }
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (digitsOnly) return static_cast<double>(n);
  }
  const bool clean = field.find_first_of(std::string_view(" \t\n", 3)) == std::string_view::npos;
  if (clean) return ReadNumber(field);
  std::string packed;
  packed.reserve(field.size());
  for (const char c : field) {
    if (!IsSkipped(c)) packed.push_back(c);
  }
  return ReadNumber(packed);
}

double LeadingNumber(std::string_view field) {
  return FieldNumber(field).value_or(0);
}

int StoreReport(std::string_view report, TelemetryRecord& slot) {
  std::array<std::string_view, 7> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  while (count < fields.size()) {
    const std::size_t comma = report.find(',', start);
    if (comma == std::string_view::npos) {
      fields[count++] = report.substr(start);
      break;
    }
    fields[count++] = report.substr(start, comma - start);
    start = comma + 1;
  }

  slot.Report.assign(report);
  if (count < fields.size()) {
    slot.StatusBits.clear();
    return 0;
  }
  const std::string_view status = fields[6];
  slot.StatusBits.assign(status);
  const int type = FrameTypeIndex(status.substr(0, 2));
  if (type < 0) return 0;
  int notCarried = 0;
  for (int f = 0; f < 5; ++f) {
    const Cell& cell = kCalibration[type][f];
    // A value calibrated from nothing (an empty or garbled field) would look
    // like a measurement: -33.49 °C for a temperature. It is left out instead.
    const std::optional<double> x = FieldNumber(fields[f + 1]);
    const double value = x ? Calibrate(cell.formula, *x) : 0;
    if (!x || !std::isfinite(value)) {
      ++notCarried;
      continue;
    }
    slot.Values[cell.channel] = value;
    slot.written.set(cell.channel);
  }
  return notCarried;
}

}  // namespace orva
