#include "value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace orva {

std::string ValueText(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

  // Fifteen significant digits, correctly rounded: "d.dddddddddddddde±x".
  // to_chars, unlike printf, ignores the process locale.
  char buf[40];
  const auto result =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t ePos = text.find('e');
  std::string digits;
  digits.reserve(15);
  for (const char c : text.substr(0, ePos)) {
    if (c != '.') digits.push_back(c);
  }
  std::string_view expText = text.substr(ePos + 1);
  if (expText.front() == '+') expText.remove_prefix(1);
  int exponent = 0;
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  const std::size_t last = digits.find_last_not_of('0');
  if (last == std::string::npos) return "0";
  digits.resize(last + 1);

  std::string out;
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
        out.append(digits, 0, intDigits);
        out += decimalSeparator;
        out.append(digits, intDigits);
      }
    }
    return out;
  }

  out += digits[0];
  if (digits.size() > 1) {
    out += decimalSeparator;
    out.append(digits, 1);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  out += exp;
  return out;
}

}  // namespace orva
