#pragma once

#include <string>

namespace orva {

// The display text of a channel value: at most 15 significant digits,
// positional notation from 0.0001 up to 1e15, exponent notation beyond
// ("1.5E-05", "1E+15"); no thousands separators.
std::string ValueText(double value, char decimalSeparator = '.');
// The same, appended to out.
void AppendValueText(std::string& out, double value, char decimalSeparator = '.');

}  // namespace orva
