#include "telemetry_definitions.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "aprs_packet.h"

namespace orva {
namespace {

constexpr std::size_t kAddresseeWidth = 9;
constexpr std::size_t kLongestMessageId = 5;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Calls f(index, field) for each comma-separated field; returns their count.
template <typename F>
int ForEachField(std::string_view list, F f) {
  int index = 0;
  std::size_t p = 0;
  while (true) {
    const std::size_t comma = list.find(',', p);
    f(index, list.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p));
    ++index;
    if (comma == std::string_view::npos) return index;
    p = comma + 1;
  }
}

enum class Coefficient { Number, NotANumber, BeyondRange };

// A coefficient: a decimal number, with exponent ("1e-3") and sign allowed.
// One beyond the range of a double reads as an infinity, so that the channel
// it calibrates is not carried rather than shown with another formula.
Coefficient ReadCoefficient(std::string_view text, double& value) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.starts_with('+')) return Coefficient::NotANumber;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (end != last) return Coefficient::NotANumber;
  if (error == std::errc::result_out_of_range) {
    // from_chars says so for a number too small as well: strtod tells the two
    // apart, giving the nearest tiny value or an infinity.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    value = strtod_l(std::string(text).c_str(), nullptr, cLocale);
    return std::isfinite(value) ? Coefficient::Number : Coefficient::BeyondRange;
  }
  if (error != std::errc() || !std::isfinite(value)) return Coefficient::NotANumber;
  return Coefficient::Number;
}

void ReadNames(std::string_view list, DefinitionMessage& message, Note extra) {
  const int count = ForEachField(list, [&](int i, std::string_view field) {
    field = TrimBlanks(field);
    if (i < kNamedChannels && !field.empty()) message.texts[i] = std::string(field);
  });
  if (count > kNamedChannels) message.notes.Add(extra);
}

void ReadEqns(std::string_view list, DefinitionMessage& message) {
  const int count = ForEachField(list, [&](int i, std::string_view field) {
    field = TrimBlanks(field);
    if (i >= kCoefficients) return;
    if (field.empty()) {
      // "EQNS." alone says nothing; an empty field among others keeps its default.
      if (!list.empty()) message.notes.Add(Note::EqnsEmpty);
      return;
    }
    double value = 0;
    switch (ReadCoefficient(field, value)) {
      case Coefficient::Number:
        message.coefficients[i] = value;
        break;
      case Coefficient::NotANumber:
        message.notes.Add(Note::EqnsInvalid);
        break;
      case Coefficient::BeyondRange:
        message.coefficients[i] = value;
        message.notes.Add(Note::EqnsRange);
        break;
    }
  });
  if (count > kCoefficients) message.notes.Add(Note::EqnsExtra);
  // Fourteen coefficients leave the fifth channel without its c: read as far
  // as they go, the missing ones keep their defaults.
  if (!list.empty() && count < kCoefficients && count % 3 != 0) {
    message.notes.Add(Note::EqnsShort);
  }
}

bool IsBit(char c) {
  return c == '0' || c == '1';
}

// The sense is eight binary digits; the title follows them, after a comma by
// common habit or straight after the eighth digit ("11111111WX3in1Plus20").
// A message without any digits is a title alone.
void ReadSense(std::string_view text, DefinitionMessage& message) {
  std::size_t lead = 0;
  while (lead < text.size() && IsBit(text[lead])) ++lead;
  const std::size_t comma = text.find(',');
  std::string_view digits;
  std::string_view title;
  if (lead == kBitChannels || (comma == std::string_view::npos && lead < kBitChannels)) {
    digits = text.substr(0, lead);
    title = text.substr(lead);
    if (title.starts_with(',')) title.remove_prefix(1);
  } else if (comma != std::string_view::npos) {
    digits = TrimBlanks(text.substr(0, comma));
    title = text.substr(comma + 1);
  } else {
    // More than eight digits and no comma: the digits are a sense too long.
    digits = text.substr(0, lead);
    title = text.substr(lead);
  }
  title = TrimBlanks(title);
  if (!title.empty()) message.title = std::string(title);
  for (std::size_t i = 0; i < digits.size() && i < kBitChannels; ++i) {
    if (!IsBit(digits[i])) {
      message.notes.Add(Note::SenseInvalid);
      continue;
    }
    message.sense[i] = digits[i];
  }
  if (digits.size() > kBitChannels) message.notes.Add(Note::SenseInvalid);
  if (digits.size() < kBitChannels) message.notes.Add(Note::SenseShort);
}

}  // namespace

std::string_view DefinitionKindName(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Parm:
      return "PARM";
    case DefinitionKind::Unit:
      return "UNIT";
    case DefinitionKind::Eqns:
      return "EQNS";
    case DefinitionKind::Bits:
      return "BITS";
  }
  return {};
}

bool ReadDefinitionText(std::string_view text, DefinitionMessage& message) {
  message = DefinitionMessage{};
  if (text.size() < 5 || text[4] != '.') return false;
  const std::string_view head = text.substr(0, 4);
  const std::string_view body = text.substr(5);
  if (head == "PARM") {
    message.kind = DefinitionKind::Parm;
    ReadNames(body, message, Note::ParmExtra);
  } else if (head == "UNIT") {
    message.kind = DefinitionKind::Unit;
    ReadNames(body, message, Note::UnitExtra);
  } else if (head == "EQNS") {
    message.kind = DefinitionKind::Eqns;
    ReadEqns(body, message);
  } else if (head == "BITS") {
    message.kind = DefinitionKind::Bits;
    ReadSense(body, message);
  } else {
    return false;
  }
  return true;
}

bool ReadDefinitionMessage(std::string_view info, std::string_view sender,
                           DefinitionMessage& message) {
  if (!info.starts_with(':')) return false;
  const std::size_t colon = info.find(':', 1);
  if (colon == std::string_view::npos || colon > kAddresseeWidth + 1) return false;
  const std::string_view addressee = TrimBlanks(info.substr(1, colon - 1));
  if (addressee.empty()) return false;
  std::string_view text = info.substr(colon + 1);
  // A message ID: "{" and one to five characters ending the message.
  if (const std::size_t brace = text.rfind('{'); brace != std::string_view::npos &&
                                                 text.size() - brace - 1 >= 1 &&
                                                 text.size() - brace - 1 <= kLongestMessageId) {
    text = text.substr(0, brace);
  }
  if (!ReadDefinitionText(text, message)) return false;
  message.addressee = std::string(addressee);
  if (colon != kAddresseeWidth + 1) message.notes.Add(Note::AddresseeUnpadded);
  if (!SameCall(sender, addressee)) message.notes.Add(Note::SenderOther);
  return true;
}

StationDefinitions::StationDefinitions() {
  for (const DefinitionKind kind :
       {DefinitionKind::Parm, DefinitionKind::Unit, DefinitionKind::Eqns, DefinitionKind::Bits}) {
    ResetKind(kind);
  }
}

void StationDefinitions::ResetKind(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Parm:
      for (int i = 0; i < kNamedChannels; ++i) {
        names[i] = i < kAnalogChannels ? "A" + std::to_string(i + 1)
                                       : "B" + std::to_string(i - kAnalogChannels + 1);
      }
      break;
    case DefinitionKind::Unit:
      units.fill(std::string());
      break;
    case DefinitionKind::Eqns:
      eqns.fill({0.0, 1.0, 0.0});
      break;
    case DefinitionKind::Bits:
      sense.fill('1');
      title.clear();
      break;
  }
}

void StationDefinitions::Apply(const DefinitionMessage& message) {
  ResetKind(message.kind);
  switch (message.kind) {
    case DefinitionKind::Parm:
    case DefinitionKind::Unit: {
      auto& target = message.kind == DefinitionKind::Parm ? names : units;
      for (int i = 0; i < kNamedChannels; ++i) {
        if (message.texts[i]) target[i] = *message.texts[i];
      }
      break;
    }
    case DefinitionKind::Eqns:
      for (int i = 0; i < kCoefficients; ++i) {
        if (message.coefficients[i]) eqns[i / 3][i % 3] = *message.coefficients[i];
      }
      break;
    case DefinitionKind::Bits:
      for (int i = 0; i < kBitChannels; ++i) {
        if (message.sense[i]) sense[i] = *message.sense[i];
      }
      if (message.title) title = *message.title;
      break;
  }
}

double StationDefinitions::Calibrate(int channel, double raw) const {
  const auto& [a, b, c] = eqns[channel];
  return a * raw * raw + b * raw + c;
}

}  // namespace orva
