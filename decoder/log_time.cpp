#include "log_time.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace orva {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads exactly `count` digits at p into *n.
bool Digits(std::string_view s, std::size_t p, std::size_t count, int* n) {
  if (p + count > s.size()) return false;
  int v = 0;
  for (std::size_t i = p; i < p + count; ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
  }
  *n = v;
  return true;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// "Z", "UTC", "+01:00", "+0100", "+01" (and the same with "-"), optionally
// after one blank; the whole of s. *offset is east of UTC.
bool ReadOffset(std::string_view s, int* offset) {
  if (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (s == "Z" || s == "UTC") {
    *offset = 0;
    return true;
  }
  if (s.empty() || (s[0] != '+' && s[0] != '-')) return false;
  int hours = 0;
  int minutes = 0;
  if (!Digits(s, 1, 2, &hours) || hours > 23) return false;
  if (s.size() == 6 && s[3] == ':') {
    if (!Digits(s, 4, 2, &minutes)) return false;
  } else if (s.size() == 5) {
    if (!Digits(s, 3, 2, &minutes)) return false;
  } else if (s.size() != 3) {
    return false;
  }
  if (minutes > 59) return false;
  *offset = (s[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  return true;
}

// The zone database's folder: TZDIR as the C library reads it, else the usual one.
std::string ZoneFolder() {
  const char* dir = std::getenv("TZDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

bool IsZoneFile(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
  std::ifstream in(ZoneFolder() + "/" + name, std::ios::binary);
  char magic[4] = {};
  return in.read(magic, 4) && std::string_view(magic, 4) == "TZif";
}

// A wall-clock time in a named zone, through the C library, which knows the
// zone's rules. The program reads no local time anywhere else, so the
// process's zone is simply set to the log's (once).
long long NamedZoneToUtc(const std::string& name, long long days, int secondOfDay,
                         const std::optional<long long>& after) {
  static std::string active;
  if (active != name) {
    ::setenv("TZ", (":" + name).c_str(), 1);
    ::tzset();
    active = name;
  }
  // The date's fields are recovered from the day count, so that mktime sees
  // a normal date.
  const std::time_t noonUtc = static_cast<std::time_t>(days * 86400 + 43200);
  std::tm date{};
  ::gmtime_r(&noonUtc, &date);
  std::tm tm{};
  tm.tm_year = date.tm_year;
  tm.tm_mon = date.tm_mon;
  tm.tm_mday = date.tm_mday;
  tm.tm_hour = secondOfDay / 3600;
  tm.tm_min = secondOfDay / 60 % 60;
  tm.tm_sec = secondOfDay % 60;
  // Each reading of the wall-clock time that the zone's rules allow: in the
  // hour the clocks go back, there are two, whatever the C library would pick.
  auto reading = [&tm](int isDst) -> std::optional<long long> {
    std::tm asked = tm;
    asked.tm_isdst = isDst;
    const std::time_t seconds = std::mktime(&asked);
    std::tm back{};
    if (!::localtime_r(&seconds, &back) || back.tm_isdst != isDst || back.tm_mday != tm.tm_mday ||
        back.tm_hour != tm.tm_hour || back.tm_min != tm.tm_min || back.tm_sec != tm.tm_sec) {
      return std::nullopt;
    }
    return static_cast<long long>(seconds);
  };
  const std::optional<long long> summer = reading(1);
  const std::optional<long long> winter = reading(0);
  if (summer && winter && *summer != *winter) {
    const long long first = std::min(*summer, *winter);
    const long long second = std::max(*summer, *winter);
    return after && first < *after ? second : first;
  }
  if (summer) return *summer;
  if (winter) return *winter;
  // A time the clocks skipped, or a leap second: as the C library reads it.
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

// after: the log's latest time, for a line; none for a bound.
long long ToUtc(long long days, int secondOfDay, const std::optional<int>& ownOffset,
                const LogZone& zone, const std::optional<long long>& after = std::nullopt) {
  if (ownOffset) return days * 86400 + secondOfDay - *ownOffset;
  if (!zone.name.empty()) return NamedZoneToUtc(zone.name, days, secondOfDay, after);
  return days * 86400 + secondOfDay - zone.offsetSeconds;
}

// The fraction's digits at s (after the point); nine are kept.
void ReadFraction(std::string_view digits, UtcTime& time) {
  time.fractionDigits = static_cast<int>(std::min<std::size_t>(digits.size(), 9));
  int nanos = 0;
  for (int i = 0; i < 9; ++i) {
    nanos = nanos * 10 + (i < time.fractionDigits ? digits[static_cast<std::size_t>(i)] - '0' : 0);
  }
  time.nanos = nanos;
}

// Date, optional time of day, optional zone. secondsOptional: "HH:MM" will do;
// dateAlone: the date may stand by itself.
std::optional<UtcTime> ReadDateTime(std::string_view s, const LogZone& zone, bool secondsOptional,
                                    bool dateAlone) {
  int y = 0;
  int mo = 0;
  int d = 0;
  if (!Digits(s, 0, 4, &y) || s.size() < 10 || (s[4] != '-' && s[4] != '/') || s[7] != s[4] ||
      !Digits(s, 5, 2, &mo) || !Digits(s, 8, 2, &d)) {
    return std::nullopt;
  }
  if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return std::nullopt;
  const long long days = DaysFromCivil(y, mo, d);
  UtcTime time;
  if (s.size() == 10) {
    if (!dateAlone) return std::nullopt;
    time.seconds = ToUtc(days, 0, std::nullopt, zone);
    return time;
  }
  if (s[10] != ' ' && s[10] != 'T') return std::nullopt;
  int h = 0;
  int mi = 0;
  int sec = 0;
  if (!Digits(s, 11, 2, &h) || s.size() < 16 || s[13] != ':' || !Digits(s, 14, 2, &mi)) {
    return std::nullopt;
  }
  std::size_t p = 16;
  if (p < s.size() && s[p] == ':') {
    if (!Digits(s, p + 1, 2, &sec)) return std::nullopt;
    p += 3;
    if (p + 1 < s.size() && s[p] == '.' && IsDigit(s[p + 1])) {
      const std::size_t start = ++p;
      while (p < s.size() && IsDigit(s[p])) ++p;
      ReadFraction(s.substr(start, p - start), time);
    }
  } else if (!secondsOptional) {
    return std::nullopt;
  }
  // A leap second's 60 is taken as the first second of the next minute.
  if (h > 23 || mi > 59 || sec > 60) return std::nullopt;
  std::optional<int> ownOffset;
  if (p < s.size()) {
    int offset = 0;
    if (!ReadOffset(s.substr(p), &offset)) return std::nullopt;
    ownOffset = offset;
  }
  time.seconds = ToUtc(days, h * 3600 + mi * 60 + sec, ownOffset, zone,
                       dateAlone ? std::nullopt : zone.lastLineSeconds);
  return time;
}

// Seconds since 1970, digits with an optional fraction.
std::optional<UtcTime> ReadUnixTime(std::string_view s) {
  std::size_t p = 0;
  long long seconds = 0;
  while (p < s.size() && IsDigit(s[p]) && p < 12) seconds = seconds * 10 + (s[p++] - '0');
  if (p == 0) return std::nullopt;
  UtcTime time;
  time.seconds = seconds;
  if (p < s.size() && s[p] == '.' && p + 1 < s.size()) {
    const std::size_t start = ++p;
    while (p < s.size() && IsDigit(s[p])) ++p;
    ReadFraction(s.substr(start, p - start), time);
  }
  // Before 2001 a ten-digit time has a leading zero: no receiver's clock.
  if (p != s.size() || seconds < 1000000000) return std::nullopt;
  return time;
}

// syslog's "Dec 13 04:26:33" ("Dec  3" below the 10th), which carries no year.
std::optional<UtcTime> ReadSyslogTime(std::string_view s, const LogZone& zone) {
  static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (s.size() != 15 || s[3] != ' ' || s[6] != ' ' || s[9] != ':' || s[12] != ':') {
    return std::nullopt;
  }
  const std::size_t m = kMonths.find(s.substr(0, 3));
  if (m == std::string_view::npos || m % 3 != 0) return std::nullopt;
  const int month = static_cast<int>(m / 3) + 1;
  int day = 0;
  if (s[4] == ' ' ? !Digits(s, 5, 1, &day) : !Digits(s, 4, 2, &day)) return std::nullopt;
  int h = 0;
  int mi = 0;
  int sec = 0;
  if (!Digits(s, 7, 2, &h) || !Digits(s, 10, 2, &mi) || !Digits(s, 13, 2, &sec) || h > 23 ||
      mi > 59 || sec > 60) {
    return std::nullopt;
  }
  const long long readAt =
      zone.readAt != 0 ? zone.readAt : static_cast<long long>(std::time(nullptr));
  // A day's slack for the zones and for a clock that is a little behind.
  const long long latest = readAt + 86400;
  const std::time_t readTime = static_cast<std::time_t>(readAt);
  std::tm readDate{};
  ::gmtime_r(&readTime, &readDate);
  const int thisYear = readDate.tm_year + 1900 + 1;
  // Back to the latest year the date exists in (29 February) and that is not
  // after the log was read.
  for (int year = thisYear; year > thisYear - 10; --year) {
    if (day < 1 || day > DaysInMonth(year, month)) continue;
    const long long seconds = ToUtc(DaysFromCivil(year, month, day), h * 3600 + mi * 60 + sec,
                                    std::nullopt, zone, zone.lastLineSeconds);
    if (seconds <= latest) {
      UtcTime time;
      time.seconds = seconds;
      return time;
    }
  }
  return std::nullopt;
}

}  // namespace

bool ParseLogZone(std::string_view text, LogZone& zone, std::string* error) {
  int offset = 0;
  if (text != " " && !text.starts_with(' ') && ReadOffset(text, &offset)) {
    zone = LogZone{};
    zone.offsetSeconds = offset;
    return true;
  }
  const std::string name(text);
  if (IsZoneFile(name)) {
    zone = LogZone{};
    zone.name = name;
    return true;
  }
  *error = "unknown zone '" + name +
           "' (use an IANA name such as Europe/Berlin, or an offset such as +01:00)";
  return false;
}

std::optional<UtcTime> LogTimeToUtc(std::string_view text, const LogZone& zone) {
  std::optional<UtcTime> time;
  if (text.size() >= 10 && (text[4] == '-' || text[4] == '/')) {
    time = ReadDateTime(text, zone, false, false);
  } else if (!text.empty() && !IsDigit(text.front())) {
    time = ReadSyslogTime(text, zone);
  } else {
    time = ReadUnixTime(text);
  }
  if (time && (!zone.lastLineSeconds || *zone.lastLineSeconds < time->seconds)) {
    zone.lastLineSeconds = time->seconds;
  }
  return time;
}

std::optional<UtcTime> ParseTimeBound(std::string_view text, const LogZone& zone) {
  return ReadDateTime(text, zone, true, true);
}

void AppendUtcText(std::string& out, const UtcTime& time) {
  const long long days = time.seconds >= 0 ? time.seconds / 86400 : (time.seconds - 86399) / 86400;
  const long long secondOfDay = time.seconds - days * 86400;
  // Civil date from the day count.
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  // Room for any long long in each field, so that nothing is ever cut.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", y, m, d,
                secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
  out += buf;
  if (time.fractionDigits > 0) {
    std::snprintf(buf, sizeof buf, ".%09d", time.nanos);
    out.append(buf, static_cast<std::size_t>(1 + time.fractionDigits));
  }
  out += 'Z';
}

std::string UtcText(const UtcTime& time) {
  std::string out;
  AppendUtcText(out, time);
  return out;
}

}  // namespace orva
