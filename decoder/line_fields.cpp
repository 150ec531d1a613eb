#include "line_fields.h"

namespace orva {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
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

// The length of the timestamp at the start of s, 0 when there is none.
std::size_t TimestampLength(std::string_view s) {
  if (!Digits(s, 0, 4, 0, 9999)) return 0;
  const char sep = s.size() > 4 ? s[4] : '\0';
  if (sep != '-' && sep != '/') return 0;
  if (!Digits(s, 5, 2, 1, 12) || !At(s, 7, sep) || !Digits(s, 8, 2, 1, 31)) return 0;
  if (!At(s, 10, ' ') && !At(s, 10, 'T')) return 0;
  if (!Digits(s, 11, 2, 0, 23) || !At(s, 13, ':') || !Digits(s, 14, 2, 0, 59) || !At(s, 16, ':') ||
      !Digits(s, 17, 2, 0, 60)) {
    return 0;
  }
  std::size_t p = 19;
  if (At(s, p, '.') && p + 1 < s.size() && IsDigit(s[p + 1])) {
    ++p;
    while (p < s.size() && IsDigit(s[p])) ++p;
  }
  const std::size_t zone = ZoneLength(s, p);
  // A zone is only taken when what follows it ends the timestamp.
  if (zone > 0 && (p + zone == s.size() || !IsAlnum(s[p + zone]))) p += zone;
  if (p < s.size() && IsAlnum(s[p])) return 0;
  return p;
}

// The timestamp and where the packet starts after it.
struct Lead {
  std::string_view time;
  std::size_t packet = 0;
};

Lead ReadLead(std::string_view line) {
  Lead lead;
  if (At(line, 0, '[')) {
    const std::string_view inner = line.substr(1);
    const std::size_t n = TimestampLength(inner);
    if (n > 0 && At(inner, n, ']')) {
      lead.time = inner.substr(0, n);
      lead.packet = n + 2;
    }
  } else if (const std::size_t n = TimestampLength(line); n > 0) {
    lead.time = line.substr(0, n);
    lead.packet = n;
  }
  if (lead.packet > 0) {
    while (At(line, lead.packet, ' ') || At(line, lead.packet, '\t')) ++lead.packet;
  }
  return lead;
}

// No blank, tab or colon: a callsign as a packet's source can be.
bool CouldBeSource(std::string_view text) {
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == ':') return false;
  }
  return true;
}

}  // namespace

std::string_view LineTime(std::string_view line) {
  return ReadLead(line).time;
}

std::string_view LineSource(std::string_view line) {
  const std::string_view packet = line.substr(ReadLead(line).packet);
  const std::size_t gt = packet.find('>');
  if (gt == std::string_view::npos || gt == 0) return {};
  const std::string_view source = packet.substr(0, gt);
  return CouldBeSource(source) ? source : std::string_view();
}

bool SourceIs(std::string_view line, std::string_view call) {
  if (call.empty() || call.find('>') != std::string_view::npos || !CouldBeSource(call)) {
    return false;
  }
  const std::size_t start = ReadLead(line).packet;
  return line.substr(start).starts_with(call) && At(line, start + call.size(), '>');
}

}  // namespace orva
