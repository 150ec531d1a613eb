#include "line_fields.h"

#include <algorithm>

namespace orva {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAlnum(char c) {
  return IsDigit(c) || IsLetter(c);
}

// Reads a fixed number of digits at p as a number within [lo, hi].
bool Digits(std::string_view s, std::size_t p, std::size_t count, int lo, int hi) {
  if (p + count > s.size()) return false;
  int n = 0;
  for (std::size_t i = p; i < p + count; ++i) {
    if (!IsDigit(s[i])) return false;
    n = n * 10 + (s[i] - '0');
  }
  return n >= lo && n <= hi;
}

bool At(std::string_view s, std::size_t p, char c) {
  return p < s.size() && s[p] == c;
}

// A time ends the line or stands before something that cannot continue it.
bool EndsTime(std::string_view s, std::size_t p) {
  return p == s.size() || !IsAlnum(s[p]);
}

// "HH:MM:SS" at p. Only its shape counts: a time that cannot be (24:00:00,
// 23:59:61) is still the line's time field, so that the sender after it is
// found; it simply has no UTC time.
bool TimeOfDay(std::string_view s, std::size_t p) {
  return Digits(s, p, 2, 0, 99) && At(s, p + 2, ':') && Digits(s, p + 3, 2, 0, 99) &&
         At(s, p + 5, ':') && Digits(s, p + 6, 2, 0, 99);
}

// The length of the zone at p, 0 when there is none.
std::size_t ZoneLength(std::string_view s, std::size_t p) {
  if (At(s, p, 'Z')) return 1;
  if (At(s, p, '+') || At(s, p, '-')) {
    if (!Digits(s, p + 1, 2, 0, 23)) return 0;
    if (At(s, p + 3, ':') && Digits(s, p + 4, 2, 0, 59)) return 6;
    if (Digits(s, p + 3, 2, 0, 59)) return 5;
    return 3;
  }
  const std::size_t blank = At(s, p, ' ') ? 1 : 0;
  if (s.substr(p + blank, 3) == "UTC") return blank + 3;
  return 0;
}

// ".123" at p: its length, 0 when there is none.
std::size_t FractionLength(std::string_view s, std::size_t p) {
  if (!At(s, p, '.') || p + 1 >= s.size() || !IsDigit(s[p + 1])) return 0;
  std::size_t q = p + 1;
  while (q < s.size() && IsDigit(s[q])) ++q;
  return q - p;
}

// "2026-12-13 04:26:33", "2026/12/13T04:26:33.5+01:00" …: the length of such a
// timestamp at the start of s, 0 when there is none.
std::size_t IsoTimeLength(std::string_view s) {
  if (!Digits(s, 0, 4, 0, 9999)) return 0;
  const char sep = s.size() > 4 ? s[4] : '\0';
  if (sep != '-' && sep != '/') return 0;
  if (!Digits(s, 5, 2, 1, 12) || !At(s, 7, sep) || !Digits(s, 8, 2, 1, 31)) return 0;
  if (!At(s, 10, ' ') && !At(s, 10, 'T')) return 0;
  if (!TimeOfDay(s, 11)) return 0;
  std::size_t p = 19 + FractionLength(s, 19);
  const std::size_t zone = ZoneLength(s, p);
  // A zone is only taken when what follows it ends the timestamp.
  if (zone > 0 && EndsTime(s, p + zone)) p += zone;
  return EndsTime(s, p) ? p : 0;
}

// syslog's "Dec 13 04:26:33", the day padded with a blank below 10.
std::size_t SyslogTimeLength(std::string_view s) {
  static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (s.size() < 15 || s[0] < 'A' || s[0] > 'S') return 0;
  bool month = false;
  for (std::size_t m = 0; m < kMonths.size(); m += 3)
    month |= s.substr(0, 3) == kMonths.substr(m, 3);
  if (!month || s[3] != ' ') return 0;
  const bool day = (s[4] == ' ' && Digits(s, 5, 1, 1, 9)) || Digits(s, 4, 2, 1, 31);
  if (!day || s[6] != ' ' || !TimeOfDay(s, 7)) return 0;
  return EndsTime(s, 15) ? 15 : 0;
}

// A Unix time: ten digits and an optional fraction (from 2001 to 2286 it has a
// UTC time; ten zeros are a time field all the same). Only taken before `next`
// or a blank, so that a line of digits is not read as one.
std::size_t UnixTimeLength(std::string_view s, char next) {
  if (!Digits(s, 0, 1, 0, 9) || !Digits(s, 1, 9, 0, 999999999)) return 0;
  const std::size_t p = 10 + FractionLength(s, 10);
  if (p == s.size()) return 0;
  return s[p] == next || s[p] == ' ' || s[p] == '\t' ? p : 0;
}

// The length of the timestamp at the start of s, 0 when there is none. A
// Unix time must be followed by `next` or a blank.
std::size_t TimeLength(std::string_view s, char next) {
  if (const std::size_t n = IsoTimeLength(s); n > 0) return n;
  if (const std::size_t n = SyslogTimeLength(s); n > 0) return n;
  return UnixTimeLength(s, next);
}

std::size_t SkipBlanks(std::string_view s, std::size_t p) {
  while (At(s, p, ' ') || At(s, p, '\t')) ++p;
  return p;
}

// The end of the word at p (the next blank or tab, or the line's end).
std::size_t WordEnd(std::string_view s, std::size_t p) {
  while (p < s.size() && s[p] != ' ' && s[p] != '\t') ++p;
  return p;
}

// syslog's host and tag after its time, "station direwolf[812]: " or a tag
// alone: words that no packet starts with, since the tag ends in ":" and
// neither holds a ">".
std::size_t SkipHostAndTag(std::string_view s, std::size_t p) {
  const auto isTag = [&](std::size_t from, std::size_t to) {
    const std::string_view word = s.substr(from, to - from);
    return word.size() > 1 && word.back() == ':' && word.find('>') == std::string_view::npos;
  };
  const std::size_t first = WordEnd(s, p);
  if (isTag(p, first)) return SkipBlanks(s, first);
  const std::string_view host = s.substr(p, first - p);
  if (host.empty() || host.find_first_of(">:") != std::string_view::npos) return p;
  const std::size_t tag = SkipBlanks(s, first);
  const std::size_t tagEnd = WordEnd(s, tag);
  return tag > first && isTag(tag, tagEnd) ? SkipBlanks(s, tagEnd) : p;
}

// Dire Wolf's "[0.3] ", "[0] ", "[0H] ", "[ig] " and, with its -T option,
// "[0.3 <time in -T's format>] ". The blank after the "]" is not needed, so
// that a bracket never becomes part of a source. Returns where the packet starts, or p when
// the text at p is none of them; *time is what -T wrote, *sent whether the
// channel is one of a transmission ("[0H]", "[0L]": the channel and the
// queue's priority).
std::size_t SkipDireWolfChannel(std::string_view s, std::size_t p, std::string_view* time,
                                bool* sent) {
  if (!At(s, p, '[')) return p;
  std::size_t q = p + 1;
  bool priority = false;
  if (s.substr(q, 2) == "ig") {
    q += 2;
  } else {
    if (!At(s, q, '0') && !Digits(s, q, 1, 1, 9)) return p;
    while (q < s.size() && IsDigit(s[q])) ++q;
    priority = (At(s, q, 'H') || At(s, q, 'L')) && (At(s, q + 1, ']') || At(s, q + 1, ' '));
    while (q < s.size() && q - p <= 16 && (IsAlnum(s[q]) || s[q] == '.')) ++q;
  }
  std::string_view written;
  if (At(s, q, ' ')) {
    // -T takes any strftime format; what it wrote runs to the "]".
    const std::size_t close = s.find(']', q + 1);
    if (close == std::string_view::npos || close - q > 64) return p;
    written = s.substr(q + 1, close - q - 1);
    bool digit = false;
    for (const char c : written) {
      if (c == '[' || c == '>' || static_cast<unsigned char>(c) < 0x20) return p;
      digit |= IsDigit(c);
    }
    if (!digit) return p;
    q = close;
  }
  if (!At(s, q, ']')) return p;
  *time = written;
  *sent = priority;
  return SkipBlanks(s, q + 1);
}

// aprx's port and direction after its time: "N0TEST-2  R ", "APRSIS    R ",
// "N0TEST-2  T* ". The port is a call or a name without ">" or ":", so no
// packet's source is taken for one. Returns where the packet starts, or p.
std::size_t SkipAprxPort(std::string_view s, std::size_t p, bool* sent) {
  std::size_t q = p;
  while (q < s.size() && q - p <= 16 && (IsAlnum(s[q]) || s[q] == '-')) ++q;
  if (q == p || !At(s, q, ' ')) return p;
  q = SkipBlanks(s, q);
  if (!At(s, q, 'R') && !At(s, q, 'T') && !At(s, q, 'd')) return p;
  const char direction = s[q++];
  if (At(s, q, '*')) {
    ++q;
  } else if (At(s, q, ' ') && At(s, q + 1, '*') && At(s, q + 2, ' ')) {
    q += 2;
  }
  if (!At(s, q, ' ')) return p;
  *sent = direction == 'T';
  return SkipBlanks(s, q);
}

// What a receiver program prints before the packet: multimon-ng's "APRS: " or
// Dire Wolf's channel.
std::size_t SkipReceiverPrefix(std::string_view s, std::size_t p, LineLead& lead) {
  if (s.substr(p).starts_with("APRS: ")) return SkipBlanks(s, p + 6);
  std::string_view written;
  const std::size_t after = SkipDireWolfChannel(s, p, &written, &lead.transmitted);
  if (after != p && lead.time.empty()) lead.time = written;
  return after;
}

// No blank, tab or colon: a callsign as a packet's source can be.
bool CouldBeSource(std::string_view text) {
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == ':') return false;
  }
  return true;
}

}  // namespace

LineLead ReadLineLead(std::string_view whole) {
  LineLead lead;
  const std::size_t nuls = std::min(whole.find_first_not_of('\0'), whole.size());
  // Positions are counted in the whole line; the NULs are skipped as a block.
  const std::string_view line = whole.substr(nuls);
  std::size_t p = 0;
  if (At(line, 0, '[')) {
    const std::string_view inner = line.substr(1);
    const std::size_t n = TimeLength(inner, ']');
    if (n > 0 && At(inner, n, ']')) {
      lead.time = inner.substr(0, n);
      p = n + 2;
    }
  } else if (const std::size_t n = TimeLength(line, ' '); n > 0) {
    lead.time = line.substr(0, n);
    p = n;
    // multimon-ng's --timestamp ends in ": " before its "APRS: ".
    if (line.substr(p).starts_with(": APRS: ")) p += 2;
  }
  if (p > 0) {
    p = SkipBlanks(line, p);
    if (IsLetter(lead.time.front())) {
      p = SkipHostAndTag(line, p);
    } else if (line.front() != '[') {
      p = SkipAprxPort(line, p, &lead.transmitted);
    }
  }
  lead.packet = nuls + SkipReceiverPrefix(line, p, lead);
  return lead;
}

std::string_view LineTime(std::string_view line) {
  return ReadLineLead(line).time;
}

std::string_view LineSource(std::string_view line) {
  const std::string_view packet = line.substr(ReadLineLead(line).packet);
  const std::size_t gt = packet.find('>');
  if (gt == std::string_view::npos || gt == 0) return {};
  const std::string_view source = packet.substr(0, gt);
  return CouldBeSource(source) ? source : std::string_view();
}

bool SourceIs(std::string_view line, std::string_view call) {
  if (call.empty() || call.find('>') != std::string_view::npos || !CouldBeSource(call)) {
    return false;
  }
  const std::size_t start = ReadLineLead(line).packet;
  return line.substr(start).starts_with(call) && At(line, start + call.size(), '>');
}

}  // namespace orva
