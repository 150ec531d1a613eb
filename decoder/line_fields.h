#pragma once

#include <string_view>

namespace orva {

// What a log line tells besides its report, for the columns of orva-decode and
// for accepting a line by its sender.

// The timestamp the line starts with, as written (without the brackets when it
// stands in "[...]"), or "" when there is none. A timestamp is a date
// YYYY-MM-DD or YYYY/MM/DD, a blank or "T", a time HH:MM:SS, then an optional
// fraction (".123") and an optional zone ("Z", "+01:00", "+0100", "+01", "UTC"
// with or without a blank before it). It must end the line or be followed by
// something other than a letter or digit; in brackets, by the "]".
std::string_view LineTime(std::string_view line);

// The packet's source callsign: the text before the first ">" of the packet,
// which starts after any timestamp and the blanks that follow it. "" when there
// is no ">" or the text before it is empty or holds a blank, tab or ":" (then
// the line is not a packet as a station logs it).
std::string_view LineSource(std::string_view line);

// LineSource(line) == call, without looking past the call's own length.
bool SourceIs(std::string_view line, std::string_view call);

}  // namespace orva
