#pragma once

// Strict readers of the rows orva-decode prints, written apart from decoder/
// so that the row writing is judged by a reading of its own.

#include <string>
#include <string_view>
#include <vector>

namespace orva::fuzz {

using CsvRecord = std::vector<std::string>;

// Reads CSV as a strict RFC 4180 reader does, records ending in LF. Stricter
// than most: a quote only ever opens or closes a quoted cell, and no cell
// holds a CR or LF (our cells never carry control characters). False on
// anything else, or on bytes that are not UTF-8.
bool ReadStrictCsv(std::string_view text, std::vector<CsvRecord>& records);

// True when the text is exactly one JSON value (RFC 8259), with no white
// space around it; strings must be UTF-8 without raw control characters.
bool IsJsonValue(std::string_view text);
// The same, and no object holds a key twice.
bool IsJsonValueWithUniqueKeys(std::string_view text);

}  // namespace orva::fuzz
