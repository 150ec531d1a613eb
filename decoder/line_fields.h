#pragma once

#include <cstddef>
#include <string_view>

namespace orva {

// What a log line tells besides its report, for the columns of orva-decode and
// for accepting a line by its sender. Every reader of a line's time or sender
// goes through ReadLineLead, so that a receiver's way of printing is learnt in
// one place.

// The front of a log line: its timestamp and where the packet starts.
//
// A line is a packet ("SOURCE>DEST,PATH:INFO") after what a logger or a
// receiver puts before it:
// - a timestamp, alone or in "[...]", then blanks. A timestamp is a date
//   YYYY-MM-DD or YYYY/MM/DD, a blank or "T", a time HH:MM:SS, then an optional
//   fraction (".123") and an optional zone ("Z", "+01:00", "+0100", "+01",
//   "UTC" with or without a blank before it); or syslog's "Dec 13 04:26:33"
//   ("Dec  3" for a one-digit day); or a Unix time, ten digits with an
//   optional fraction, followed by a blank or the "]". A timestamp must end the
//   line or be followed by something other than a letter or digit.
// - after a syslog time, the host and the program's tag ("station
//   direwolf[812]: "), as syslog and journalctl write them;
// - multimon-ng's "APRS: ", with its --timestamp "2026-12-13 04:49:05: "
//   before it;
// - Dire Wolf's channel in brackets and a blank: "[0] ", "[0.3] ", "[0H] ",
//   "[ig] ", with its -T timestamp inside the brackets after a blank
//   ("[0.3 2026-12-13 04:26:33] "), which is the line's time when nothing
//   before it was. "[0H] " and "[0L] " are what it sent itself (digipeated,
//   its beacons);
// - after a timestamp, aprx's RF log: the port's call padded with blanks, the
//   direction ("R" received, "T" transmitted, or "d"), a
//   "*" for a packet that came from APRS-IS, then a blank
//   ("2026-12-13 18:12:20.659 N0TEST-2  R ORVA-1>...").
// NUL bytes before all of it are skipped: a log truncated under a writer
// that does not append continues after a run of them.
struct LineLead {
  std::string_view time;     // the timestamp as written, "" when there is none
  std::size_t packet = 0;    // where the packet starts in the line
  bool transmitted = false;  // the receiving station sent the packet itself
};
LineLead ReadLineLead(std::string_view line);

// The timestamp the line starts with, as written (ReadLineLead), or "".
std::string_view LineTime(std::string_view line);

// The packet's source callsign: the text before the first ">" of the packet.
// "" when there is no ">" or the text before it is empty or holds a blank, tab
// or ":" (then the line is not a packet as a station logs it).
std::string_view LineSource(std::string_view line);

// LineSource(line) == call, without looking past the call's own length.
bool SourceIs(std::string_view line, std::string_view call);

}  // namespace orva
