#include "value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

  // Fifteen significant digits, correctly rounded: "d.dddddddddddddde±x".
  // to_chars, unlike printf, ignores the process locale.
  char buf[40];
  const auto result =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t ePos = text.find('e');
  // The digits without the point, trailing zeros dropped.
  char digitBuf[16];
  std::size_t count = 0;
  for (const char c : text.substr(0, ePos)) {
    if (c != '.') digitBuf[count++] = c;
  }
  while (count > 0 && digitBuf[count - 1] == '0') --count;
  if (count == 0) {
    out += '0';
    return;
  }
  const std::string_view digits(digitBuf, count);
  std::string_view expText = text.substr(ePos + 1);
  if (expText.front() == '+') expText.remove_prefix(1);
  int exponent = 0;
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

  if (negative) out.push_back('-');
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      out += '0';
      out += decimalSeparator;
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
      } else {
        out += digits.substr(0, intDigits);
        out += decimalSeparator;
        out += digits.substr(intDigits);
      }
    }
    return;
  }

  out += digits[0];
  if (digits.size() > 1) {
    out += decimalSeparator;
    out += digits.substr(1);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  out += exp;
}

std::string ValueText(double value, char decimalSeparator) {
  std::string out;
  AppendValueText(out, value, decimalSeparator);
  return out;
}

}  // namespace orva
