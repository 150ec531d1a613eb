#include "ax25_frame.h"

#include <cstdint>

namespace orva {
namespace {

constexpr std::size_t kAddressBytes = 7;
// Destination, source and up to eight digipeaters.
constexpr std::size_t kMaxAddresses = 10;
constexpr std::uint8_t kUiControl = 0x03;
constexpr std::uint8_t kPollFinal = 0x10;

std::uint8_t Byte(std::string_view s, std::size_t i) {
  return static_cast<std::uint8_t>(s[i]);
}

// One address: six characters shifted left by one, blank-padded, then the
// SSID byte. False when a character is not one a callsign has.
bool AppendAddress(std::string_view address, std::string& out) {
  std::size_t length = 0;
  bool padding = false;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::uint8_t shifted = Byte(address, i);
    if ((shifted & 1) != 0) return false;  // only the SSID byte ends the field
    const char c = static_cast<char>(shifted >> 1);
    if (c == ' ') {
      padding = true;
      continue;
    }
    const bool callChar = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!callChar || padding) return false;
    ++length;
  }
  if (length == 0) return false;
  for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<char>(Byte(address, i) >> 1));
  const int ssid = (Byte(address, 6) >> 1) & 0x0F;
  if (ssid != 0) out += "-" + std::to_string(ssid);
  return true;
}

}  // namespace

std::optional<FrameSkip> Ax25ToTnc2(std::string_view frame, std::string& out) {
  // The addresses run until the one whose SSID byte has its low bit set.
  std::size_t count = 0;
  while (count < kMaxAddresses) {
    const std::size_t end = (count + 1) * kAddressBytes;
    if (end > frame.size()) return FrameSkip::BadAddress;
    ++count;
    if ((Byte(frame, end - 1) & 1) != 0) break;
    if (count == kMaxAddresses) return FrameSkip::BadAddress;
  }
  if (count < 2) return FrameSkip::BadAddress;
  const std::size_t control = count * kAddressBytes;
  // A UI frame has its control byte and the protocol id.
  if (control + 2 > frame.size()) return FrameSkip::NotUi;
  if ((Byte(frame, control) & ~kPollFinal) != kUiControl) return FrameSkip::NotUi;

  const std::size_t start = out.size();
  const auto address = [&](std::size_t n) {
    return frame.substr(n * kAddressBytes, kAddressBytes);
  };
  bool ok = AppendAddress(address(1), out);
  out.push_back('>');
  ok = ok && AppendAddress(address(0), out);
  std::size_t lastRepeated = 0;
  for (std::size_t n = 2; n < count; ++n) {
    if ((Byte(frame, n * kAddressBytes + 6) & 0x80) != 0) lastRepeated = n;
  }
  for (std::size_t n = 2; ok && n < count; ++n) {
    out.push_back(',');
    ok = AppendAddress(address(n), out);
    if (n == lastRepeated) out.push_back('*');
  }
  if (!ok) {
    out.resize(start);
    return FrameSkip::BadAddress;
  }
  out.push_back(':');
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : frame.substr(control + 2)) {
    if (c == '\r' || c == '\n' || c == '\0') {
      out += "<0x";
      out.push_back(kHex[(static_cast<std::uint8_t>(c) >> 4) & 0xF]);
      out.push_back(kHex[c & 0xF]);
      out.push_back('>');
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

}  // namespace orva
