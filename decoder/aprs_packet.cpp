/*
 * Reads a log line as an APRS packet: source callsign and information field, found after the line
 * lead. Up to four nested third-party packets are unwrapped, each inner one replacing the outer.
 * Also checks a callsign's shape and compares callsigns without regard to case. Every view points
 * into the line given.
 */
#include "aprs_packet.h"

#include "line_fields.h"

namespace orva {
namespace {

char Upper(char c) {
  // Only ASCII letters change; any other byte is compared as it stands.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// "SOURCE>HEADER:INFO" with a source free of blanks and colons.
bool SplitPacket(std::string_view text, AprsPacket& packet) {
  const std::size_t gt = text.find('>');
  if (gt == std::string_view::npos || gt == 0) return false;
  const std::string_view source = text.substr(0, gt);
  if (source.find_first_of(" \t:") != std::string_view::npos) return false;
  // The colon is the first after '>', so "N0CALL>APRS,WIDE1-1:!4903.50N" gives source "N0CALL" and
  // info "!4903.50N".
  const std::size_t colon = text.find(':', gt + 1);
  if (colon == std::string_view::npos) return false;
  packet.source = source;
  packet.info = text.substr(colon + 1);
  return true;
}

}  // namespace

bool ReadAprsPacket(std::string_view line, AprsPacket& packet) {
  const LineLead lead = ReadLineLead(line);
  if (!SplitPacket(line.substr(lead.packet), packet)) return false;
  packet.thirdParty = false;
  packet.time = lead.time;
  packet.transmitted = lead.transmitted;
  // Gateways nest third-party packets; a few levels are all that is ever seen.
  for (int depth = 0; depth < 4 && packet.info.starts_with('}'); ++depth) {
    AprsPacket inner;
    if (!SplitPacket(packet.info.substr(1), inner)) break;
    packet.source = inner.source;
    packet.info = inner.info;
    packet.thirdParty = true;
  }
  return true;
}

bool IsStationCall(std::string_view call) {
  constexpr std::size_t kLongestBase = 9;
  constexpr std::size_t kLongestSsid = 2;
  const std::size_t dash = call.find('-');
  // With no dash, substr(0, npos) is the whole call. "M0XER-3" splits into "M0XER" and "3".
  // "M0XER-" fails on the empty SSID, and "A-B-C" fails because "B-C" holds a dash.
  const std::string_view base = call.substr(0, dash);
  const std::string_view ssid =
      dash == std::string_view::npos ? std::string_view() : call.substr(dash + 1);
  auto plain = [](std::string_view part) {
    for (const char c : part) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
        return false;
    }
    return true;
  };
  if (base.empty() || base.size() > kLongestBase || !plain(base)) return false;
  if (dash == std::string_view::npos) return true;
  return !ssid.empty() && ssid.size() <= kLongestSsid && plain(ssid);
}

bool SameCall(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

}  // namespace orva
