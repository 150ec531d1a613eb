#pragma once

// Plain, slow restatements of the decoding rules, written apart from decoder/
// so that the fuzz targets compare two independent readings of the same rules.

#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orva::fuzz {

struct ReferenceLine {
  std::string_view text;
  // Index of the CR or LF that ends the line; the data's size when none does.
  std::size_t end;
};

// A line ends at CR, CR LF or LF; nothing follows a final line end.
std::vector<ReferenceLine> ReferenceLines(std::string_view data);

// 1-based position of the first "T#" when three characters and a comma follow
// it, else 0.
std::size_t ReferenceFindReport(std::string_view line);

// False when the field does not start with a number (after blanks, tabs and
// line feeds are dropped); *value is then 0.
bool ReferenceFieldNumber(std::string_view field, double* value);
double ReferenceLeadingNumber(std::string_view field);

struct ReferenceSlot {
  std::string report;
  std::string statusBits;
  std::array<double, 20> values{};
  std::bitset<20> written;
};

// What storing `report` makes of a slot that held `slot` before; returns how
// many fields were not carried (no number, or a value that is not finite).
int ReferenceStore(std::string_view report, ReferenceSlot& slot);

// Equal to the last bit, or both NaN (whose payload the rules do not fix).
bool SameValue(double a, double b);

}  // namespace orva::fuzz
