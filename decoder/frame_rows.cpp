#include "frame_rows.h"

#include <charconv>
#include <cmath>

#include "value_text.h"

namespace orva {
namespace {

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(std::string_view(",\"\r\n", 4)) == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char ch : Utf8OrLatin1(bytes)) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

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
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string CsvChannelColumn(int channel) {
  const ChannelInfo& info = Channels().at(static_cast<std::size_t>(channel));
  std::string column;
  AppendCsvField(column, TrimmedName(info) + " [" + info.Unit + "]");
  return column;
}

std::string CsvHeader() {
  std::string header = "frame,status_bits";
  for (int i = 0; i < kChannelCount; ++i) {
    header.push_back(',');
    header += CsvChannelColumn(i);
  }
  header += ",report\n";
  return header;
}

void AppendCsvRow(std::string& out, int frame, const TelemetryRecord& record) {
  out += std::to_string(frame);
  out.push_back(',');
  AppendCsvField(out, record.StatusBits);
  for (int i = 0; i < kChannelCount; ++i) {
    out.push_back(',');
    if (record.Written.test(static_cast<std::size_t>(i))) out += ValueText(record.Values[i], '.');
  }
  out.push_back(',');
  AppendCsvField(out, record.Report);
  out.push_back('\n');
}

void AppendJsonRow(std::string& out, int frame, const TelemetryRecord& record) {
  out += "{\"frame\":";
  out += std::to_string(frame);
  out += ",\"status_bits\":";
  AppendJsonString(out, record.StatusBits);
  out += ",\"report\":";
  AppendJsonString(out, record.Report);
  out += ",\"values\":{";
  bool first = true;
  for (int i = 0; i < kChannelCount; ++i) {
    if (!record.Written.test(static_cast<std::size_t>(i))) continue;
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(out, TrimmedName(Channels()[static_cast<std::size_t>(i)]));
    out.push_back(':');
    AppendJsonNumber(out, record.Values[i]);
  }
  out += "}}\n";
}

}  // namespace orva
