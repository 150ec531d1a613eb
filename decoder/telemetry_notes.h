#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orva {

// What a telemetry line or definition message did that the protocol does not
// quite allow, but that real stations send and that is read anyway. Each has a
// short code for the per-line notes.
enum class Note : std::uint8_t {
  SequenceLong,       // more than three sequence characters ("T#51752")
  ValueEmpty,         // an analog field left empty: that value is absent
  ValueText,          // a value field went on with text, or held no number: the values
                      // end there and the rest is the comment
  ValueRange,         // a value beyond the range of a double: that value is absent
  ValuesShort,        // fewer than five analog values
  BitsShort,          // fewer than eight binary digits: the others are absent
  BitsLong,           // more than eight binary digits: the ninth starts the comment
  FieldsExtra,        // more comma-separated fields after the five values and the bits
  AddresseeUnpadded,  // a message addressee shorter than its nine characters
  ParmExtra,          // more than 13 names: the rest is ignored
  UnitExtra,          // more than 13 units or labels
  EqnsExtra,          // more than 15 coefficients
  EqnsEmpty,          // an empty coefficient: the default is kept
  EqnsInvalid,        // a coefficient that is not a number: the default is kept
  EqnsRange,          // a coefficient beyond a double: its channel is not carried
  EqnsShort,          // a number of coefficients that cuts a channel's three short
  SenseShort,         // fewer than eight sense digits: the rest stay 1
  SenseInvalid,       // a sense character other than 0 or 1
  SenderOther,        // definitions sent by another station than they describe
  kCount,
};

// The code written in the notes, such as "value-empty".
std::string_view NoteCode(Note note);

// A remark tells something worth knowing without any defect in the line:
// --strict keeps such lines.
bool IsRemark(Note note);

class NoteSet {
 public:
  void Add(Note note) { bits_ |= 1u << static_cast<unsigned>(note); }
  bool Has(Note note) const { return (bits_ >> static_cast<unsigned>(note)) & 1u; }
  bool empty() const { return bits_ == 0; }
  bool HasDefect() const;
  void Merge(NoteSet other) { bits_ |= other.bits_; }
  // The codes, separated by ";" ("value-empty;bits-short"), in a fixed order.
  std::string Text() const;
  template <typename F>
  void ForEach(F f) const {
    for (unsigned i = 0; i < static_cast<unsigned>(Note::kCount); ++i) {
      if ((bits_ >> i) & 1u) f(static_cast<Note>(i));
    }
  }

 private:
  std::uint32_t bits_ = 0;
};

}  // namespace orva
