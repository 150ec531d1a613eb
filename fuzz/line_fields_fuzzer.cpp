// The recognisers of a line's timestamp and source, and the safe text that
// orva-decode prints for people, over arbitrary bytes.
//
// Input: the whole input is one log line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "decoder/line_fields.h"
#include "decoder/safe_text.h"

namespace {

bool IsControlByte(unsigned char c) {
  return (c < 0x20 && c != '\t') || c == 0x7F;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  // The time and the packet's start lie in the line, the time before the packet.
  const orva::LineLead lead = orva::ReadLineLead(line);
  FUZZ_CHECK(lead.packet <= size);
  const std::string_view time = orva::LineTime(line);
  FUZZ_CHECK(time == lead.time);
  if (!time.empty()) {
    FUZZ_CHECK(time.data() >= line.data());
    FUZZ_CHECK(time.data() + time.size() <= line.data() + lead.packet);
    FUZZ_CHECK(time.find('>') == std::string_view::npos);
  }

  // The source is the packet's first piece, which a ">" follows, with no blank in it.
  const std::string_view source = orva::LineSource(line);
  if (!source.empty()) {
    FUZZ_CHECK(source.data() == line.data() + lead.packet);
    FUZZ_CHECK(source.data() >= line.data() && source.data() + source.size() < line.data() + size);
    FUZZ_CHECK(source.data()[source.size()] == '>');
    FUZZ_CHECK(source.find_first_of(" \t:>") == std::string_view::npos);
    FUZZ_CHECK(orva::SourceIs(line, source));
  }
  FUZZ_CHECK(orva::SourceIs(line, "ORVA-1") == (source == "ORVA-1"));

  // Safe text is valid UTF-8 without a control character other than TAB.
  const std::string safe = orva::SafeText(line);
  FUZZ_CHECK(orva::IsValidUtf8(safe));
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const auto c = static_cast<unsigned char>(safe[i]);
    FUZZ_CHECK(!IsControlByte(c));
    // U+0080 to U+009F, the C1 controls.
    if (c == 0xC2 && i + 1 < safe.size()) {
      FUZZ_CHECK(static_cast<unsigned char>(safe[i + 1]) >= 0xA0);
    }
  }
  if (orva::IsPlainText(line)) FUZZ_CHECK(safe == line);
  return 0;
}
