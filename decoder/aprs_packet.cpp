#include "aprs_packet.h"

#include "line_fields.h"

namespace orva {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// "SOURCE>HEADER:INFO" with a source free of blanks and colons.
bool SplitPacket(std::string_view text, AprsPacket& packet) {
  const std::size_t gt = text.find('>');
  if (gt == std::string_view::npos || gt == 0) return false;
  const std::string_view source = text.substr(0, gt);
  if (source.find_first_of(" \t:") != std::string_view::npos) return false;
  const std::size_t colon = text.find(':', gt + 1);
  if (colon == std::string_view::npos) return false;
  packet.source = source;
  packet.info = text.substr(colon + 1);
  return true;
}

}  // namespace

bool ReadAprsPacket(std::string_view line, AprsPacket& packet) {
  const std::string_view source = LineSource(line);
  if (source.empty()) return false;
  const std::size_t start = static_cast<std::size_t>(source.data() - line.data());
  // LineSource has found the ">" after the source already.
  const std::size_t colon = line.find(':', start + source.size() + 1);
  if (colon == std::string_view::npos) return false;
  packet.source = source;
  packet.info = line.substr(colon + 1);
  packet.thirdParty = false;
  // A source only follows a timestamp and its blanks: what stands before it is
  // the timestamp, in brackets or not, read once more than needed otherwise.
  std::string_view lead = line.substr(0, start);
  while (!lead.empty() && (lead.back() == ' ' || lead.back() == '\t')) lead.remove_suffix(1);
  if (lead.starts_with('[') && lead.ends_with(']')) lead = lead.substr(1, lead.size() - 2);
  packet.time = lead;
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

bool SameCall(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

}  // namespace orva
