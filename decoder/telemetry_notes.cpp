/*
 * Maps each note to its short code, tells remarks apart from defects, and joins a set's codes with
 * ";" in ForEach order.
 */
#include "telemetry_notes.h"

#include <array>

namespace orva {

std::string_view NoteCode(Note note) {
  // The table is indexed by the Note's value, so each code must sit at its Note's position.
  static constexpr std::array<std::string_view, static_cast<std::size_t>(Note::kCount)> kCodes = {
      "sequence-long", "value-empty", "value-text",    "value-range",        "values-short",
      "bits-short",    "bits-long",   "fields-extra",  "addressee-unpadded", "parm-extra",
      "unit-extra",    "eqns-extra",  "eqns-empty",    "eqns-invalid",       "eqns-range",
      "eqns-short",    "sense-short", "sense-invalid", "sender-other",
  };
  return kCodes[static_cast<std::size_t>(note)];
}

// Only SenderOther is a remark; HasDefect counts every other note as a defect.
bool IsRemark(Note note) {
  return note == Note::SenderOther;
}

bool NoteSet::HasDefect() const {
  bool defect = false;
  ForEach([&](Note note) { defect = defect || !IsRemark(note); });
  return defect;
}

std::string NoteSet::Text() const {
  std::string text;
  ForEach([&](Note note) {
    if (!text.empty()) text += ';';
    text += NoteCode(note);
  });
  return text;
}

}  // namespace orva
