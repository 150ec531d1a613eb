#pragma once

#include <optional>
#include <string_view>

#include "record_store.h"

namespace orva {

// The 1-based position of the report in the line, or 0 when the line holds none.
// Only the first "T#" is tested: it must be followed by exactly three characters
// and a comma.
std::size_t FindReport(std::string_view line);

// Splits the report text at its commas and writes Report, StatusBits and the
// five calibrated values of its frame type into the slot. A report with fewer
// than seven fields gets its Report, an empty StatusBits and no value. A field
// that holds no number (FieldNumber), or whose calibrated value is not finite,
// leaves its channel as it was: not carried, never an invented 0. Returns how
// many fields did so.
int StoreReport(std::string_view report, TelemetryRecord& slot);

// The leading-number rule: blanks, tabs and line feeds are skipped anywhere;
// then a decimal number with optional sign, point and exponent, or "&H"/"&O"
// followed by hexadecimal or octal digits. nullopt when the field does not
// start with one (empty, "abc", "nan", "inf", "&H" alone); a number beyond
// the range of a double reads as an infinity.
std::optional<double> FieldNumber(std::string_view field);
// The same, with 0 for a field that holds no number.
double LeadingNumber(std::string_view field);

// 0.00001·x³ − 0.0034·x² + 0.7134·x − 33.49, evaluated in a fixed order so the
// result is the same on every machine.
double TempFromCounts(double x);

}  // namespace orva
