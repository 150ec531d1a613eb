/*
 * Turns raw log bytes into displayable text. IsValidUtf8 decides, for the whole input at once,
 * whether multi-byte sequences stay as UTF-8 or each high byte is re-encoded as Latin-1.
 * AppendSafeText then replaces C0, DEL and C1 controls with U+FFFD, and IsPlainText lets printable
 * ASCII be copied unchanged. Utf8OrLatin1 converts without replacing any controls.
 */
#include "safe_text.h"

namespace orva {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsControl(unsigned char c) {
  return (c < 0x20 && c != '\t') || c == 0x7F;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    // Only the second byte gets this narrowed range; later continuation bytes take the full 0x80
    // to 0xBF.
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // no overlong forms
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    // A sequence cut off at the end makes the whole input invalid, so callers fall back to Latin-1
    // for every byte.
    if (i + len > n) return false;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (second < lo || second > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if (b < 0x80 || b > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

std::string Utf8OrLatin1(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      // A Latin-1 byte is its own code point, written in two bytes: 0xE9 gives C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool IsPlainText(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // The test c >= 0x7F covers DEL and every high byte, so any non-ASCII input takes the slower
    // path.
    if (c >= 0x7F || IsControl(c)) return false;
  }
  return true;
}

void AppendSafeText(std::string& out, std::string_view bytes) {
  if (IsPlainText(bytes)) {
    out.append(bytes);
    return;
  }
  // Decided once: one bad sequence anywhere sends every high byte through the Latin-1 branch.
  const bool utf8 = IsValidUtf8(bytes);
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (IsControl(c)) {
        out.append(kReplacement);
      } else {
        out.push_back(static_cast<char>(c));
      }
      ++i;
    } else if (!utf8) {
      // Latin-1: 0x80 to 0x9F are the C1 controls.
      if (c < 0xA0) {
        out.append(kReplacement);
      } else {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
      ++i;
    } else {
      // The input was validated, so the lead byte alone gives the length, and bytes[i + 1] exists.
      const std::size_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
      if (c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
        out.append(kReplacement);
      } else {
        out.append(bytes.substr(i, len));
      }
      i += len;
    }
  }
}

std::string SafeText(std::string_view bytes) {
  std::string out;
  AppendSafeText(out, bytes);
  return out;
}

}  // namespace orva
