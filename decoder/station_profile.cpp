/*
 * Reads a station profile line by line, trimming blanks and tabs and skipping blank and "#" lines,
 * then hands each remaining line to ReadDefinitionText. Each message goes into the profile's slot
 * for its kind. The first line that is not a definition, repeats a kind or carries a defect note
 * ends the read with "line N: …".
 */
#include "station_profile.h"

namespace orva {

bool ReadStationProfile(std::string_view text, StationProfile& profile, std::string* error) {
  profile = StationProfile{};
  long long number = 0;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t end = text.find_first_of("\r\n", p);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(p, end - p);
    // CR LF counts as one line end and a lone CR or LF as one each, so "a\r\rb" reads as "a", an
    // empty line, then "b".
    p = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    ++number;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    DefinitionMessage message;
    if (!ReadDefinitionText(line, message)) {
      *error = "line " + std::to_string(number) +
               ": not a PARM., UNIT., EQNS. or BITS. line (or a # comment)";
      return false;
    }
    auto& slot = profile.kinds[static_cast<int>(message.kind)];
    if (slot) {
      *error = "line " + std::to_string(number) + ": a second " +
               std::string(DefinitionKindName(message.kind)) + " line";
      return false;
    }
    // A remark such as sender-other does not stop the profile; any other note does.
    if (message.notes.HasDefect()) {
      *error = "line " + std::to_string(number) + ": " + message.notes.Text();
      return false;
    }
    slot = std::move(message);
  }
  return true;
}

}  // namespace orva
