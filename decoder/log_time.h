#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orva {

// The zone a log's times are in when they carry none of their own.
struct LogZone {
  std::string name;       // an IANA zone name such as "Europe/Berlin"; "" for a fixed offset
  int offsetSeconds = 0;  // east of UTC, for a fixed offset
  // The moment the log is read (seconds since 1970), which gives a syslog time
  // its year; 0 for the clock's time when the time is read.
  long long readAt = 0;
  // The latest time read from the log's lines in this zone. Times in a log do
  // not go back an hour: a local time that the end of summer time makes
  // ambiguous is its second occurrence when the first would be before it.
  mutable std::optional<long long> lastLineSeconds;
};

// "UTC", "Z", "+01:00", "-0330", "+01", or an IANA zone name that the system's
// zone database holds. False, with *error saying why, otherwise.
bool ParseLogZone(std::string_view text, LogZone& zone, std::string* error);

// A moment in UTC: seconds since 1970-01-01T00:00:00Z and the fraction of a
// second as the log wrote it (up to nine digits are kept).
struct UtcTime {
  long long seconds = 0;
  int nanos = 0;
  int fractionDigits = 0;

  friend bool operator<(const UtcTime& a, const UtcTime& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanos < b.nanos;
  }
  friend bool operator<=(const UtcTime& a, const UtcTime& b) { return !(b < a); }
};

// The time a log line starts with (the text LineTime gives) in UTC: a date and
// a time of day with an optional zone, a time without a zone being in `zone`;
// a Unix time (seconds since 1970, an optional fraction); or syslog's
// "Dec 13 04:26:33", in `zone`, in the latest year that puts it no more than a
// day after zone.readAt (a December line read in January is of the year
// before). nullopt for anything else, such as a time of day without a date.
// A local time that occurs twice (the hour the clocks go back) is the first
// occurrence, or the second when the first is before the log's latest time.
std::optional<UtcTime> LogTimeToUtc(std::string_view text, const LogZone& zone);

// ISO 8601 in UTC: "2026-12-13T04:26:33Z", with the fraction the log gave.
std::string UtcText(const UtcTime& time);
void AppendUtcText(std::string& out, const UtcTime& time);

// A bound of --since or --until: a date and time as LogTimeToUtc reads it, the
// seconds optional ("2026-12-13 04:26"), or a date alone ("2026-12-13", its
// midnight). A bound without a zone is in `zone`; a local time that occurs
// twice is its first occurrence. nullopt when it is neither.
std::optional<UtcTime> ParseTimeBound(std::string_view text, const LogZone& zone);

}  // namespace orva
