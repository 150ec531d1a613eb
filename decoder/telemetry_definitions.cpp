#include "telemetry_definitions.h"

#include <charconv>
#include <cmath>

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

// A coefficient: a decimal number, with exponent ("1e-3") and sign allowed.
bool ReadCoefficient(std::string_view text, double& value) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.starts_with('+')) return false;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  return error == std::errc() && end == last && std::isfinite(value);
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
    if (i >= kCoefficients || field.empty()) return;
    double value = 0;
    if (ReadCoefficient(field, value)) {
      message.coefficients[i] = value;
    } else {
      message.notes.Add(Note::EqnsInvalid);
    }
  });
  if (count > kCoefficients) message.notes.Add(Note::EqnsExtra);
}

void ReadSense(std::string_view text, DefinitionMessage& message) {
  const std::size_t comma = text.find(',');
  const std::string_view digits = TrimBlanks(text.substr(0, comma));
  if (comma != std::string_view::npos) {
    const std::string_view title = TrimBlanks(text.substr(comma + 1));
    if (!title.empty()) message.title = std::string(title);
  }
  std::size_t i = 0;
  for (; i < digits.size() && i < kBitChannels; ++i) {
    if (digits[i] != '0' && digits[i] != '1') {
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
