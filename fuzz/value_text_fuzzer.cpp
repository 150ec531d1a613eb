// ValueText over arbitrary doubles, with "." or "," as the decimal separator.
//
// Input: byte 0 picks the separator (even: ".", odd: ","). Exactly eight more
// bytes are the double's bits; any other length is decimal text read by
// strtod, which reaches the values near a rounding or notation boundary that
// random bits almost never hit.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "check.h"
#include "decoder/value_text.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t Digits(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i - start;
}

// The double nearest to the value rounded to 15 significant digits.
double Rounded(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", value);
  return std::strtod(buffer, nullptr);
}

void CheckText(double value, char separator) {
  const std::string text = orva::ValueText(value, separator);
  if (std::isnan(value)) {
    FUZZ_CHECK(text == "NaN");
    return;
  }
  if (std::isinf(value)) {
    FUZZ_CHECK(text == (value < 0 ? "-Infinity" : "Infinity"));
    return;
  }
  if (value == 0) {
    FUZZ_CHECK(text == "0");
    return;
  }

  // -? digits (separator digits)? (E [+-] digits)?
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const std::size_t intStart = i;
  const std::size_t intDigits = Digits(text, i);
  const std::string_view integer = std::string_view(text).substr(intStart, intDigits);
  std::string_view fraction;
  if (i < text.size() && text[i] == separator) {
    const std::size_t start = ++i;
    fraction = std::string_view(text).substr(start, Digits(text, i));
    FUZZ_CHECK(!fraction.empty() && fraction.back() != '0');
  }
  const bool exponentForm = i < text.size() && text[i] == 'E';
  if (exponentForm) {
    ++i;
    FUZZ_CHECK(i < text.size() && (text[i] == '+' || text[i] == '-'));
    const std::size_t start = ++i;
    const std::size_t exponentDigits = Digits(text, i);
    FUZZ_CHECK(exponentDigits >= 2);
    FUZZ_CHECK(exponentDigits == 2 || text[start] != '0');
  }
  FUZZ_CHECK(i == text.size());
  FUZZ_CHECK(negative == (value < 0));
  FUZZ_CHECK(intDigits >= 1);

  std::string significant = std::string(integer) + std::string(fraction);
  significant.erase(0, significant.find_first_not_of('0'));
  FUZZ_CHECK(!significant.empty() && significant.size() <= 15);

  const double rounded = Rounded(value);
  const double magnitude = std::fabs(rounded);
  FUZZ_CHECK(exponentForm == (magnitude < 0.0001 || magnitude >= 1e15));
  if (exponentForm) {
    FUZZ_CHECK(intDigits == 1 && integer[0] != '0');
  } else {
    FUZZ_CHECK(integer == "0" ? magnitude < 1 : integer[0] != '0' && magnitude >= 1);
  }

  std::string plain = text;
  for (char& c : plain) {
    if (c == separator) c = '.';
  }
  char* end = nullptr;
  const double back = std::strtod(plain.c_str(), &end);
  FUZZ_CHECK(end == plain.c_str() + plain.size());
  FUZZ_CHECK(back == rounded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char separator = (data[0] & 1) != 0 ? ',' : '.';
  double value = 0;
  if (size == 1 + sizeof value) {
    std::memcpy(&value, data + 1, sizeof value);
  } else {
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    value = std::strtod(text.c_str(), nullptr);
  }
  CheckText(value, separator);
  return 0;
}
