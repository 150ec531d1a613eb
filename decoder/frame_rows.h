#pragma once

#include <string>
#include <string_view>

#include "record_store.h"

namespace orva {

// Text for people and tools that expect Unicode: the bytes themselves when they
// are valid UTF-8, otherwise each byte read as Latin-1.
std::string Utf8OrLatin1(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

// CSV: "frame,status_bits,<channel> [<unit>] ×20,report", one row per frame,
// RFC 4180 quoting, LF line ends. A channel the run did not write into the slot
// is an empty cell. Report and status bits are the log's bytes unchanged.
// A number in shortest round-trip form; a non-finite one is null.
void AppendJsonNumber(std::string& out, double value);

std::string CsvHeader();
// A channel's column name as CsvHeader writes it, "<name> [<unit>]".
std::string CsvChannelColumn(int channel);
void AppendCsvRow(std::string& out, int frame, const TelemetryRecord& record);

// JSON Lines: one object per frame with the channels the run wrote, numbers in
// shortest round-trip form, non-finite values as null.
void AppendJsonRow(std::string& out, int frame, const TelemetryRecord& record);

}  // namespace orva
