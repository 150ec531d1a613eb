#include "value_text.h"

#include <charconv>
#include <cmath>

namespace orva {

void AppendValueText(std::string& out, double value, char decimalSeparator) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  // A zero has no sign, also when the calibration made it -0.
  if (value == 0) {
    out += '0';
    return;
  }
  // The general format with fifteen significant digits is the rule itself:
  // correctly rounded, positional for exponents -4 to 14, trailing zeros
  // dropped, the exponent signed and at least two digits long. to_chars,
  // unlike printf, ignores the process locale.
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  for (const char* c = buf; c != result.ptr; ++c) {
    out += *c == '.' ? decimalSeparator : *c == 'e' ? 'E' : *c;
  }
}

std::string ValueText(double value, char decimalSeparator) {
  std::string out;
  AppendValueText(out, value, decimalSeparator);
  return out;
}

}  // namespace orva
