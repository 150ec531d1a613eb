// A TNC's byte stream, as arbitrary bytes: the KISS framing and the AX.25
// decoding behind it.
//
// Input: the bytes the TNC sends, fed in two reads cut where the first byte
// says, so that frames split between reads are met too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "decoder/line_fields.h"
#include "tnc/ax25_frame.h"
#include "tnc/kiss_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  long long frames = 0;
  long long skipped = 0;
  orva::KissDecoder kiss(
      [&](std::string_view ax25) {
        ++frames;
        FUZZ_CHECK(ax25.size() < orva::KissDecoder::kMaxFrame);
        std::string line = "kept";
        if (orva::Ax25ToTnc2(ax25, line)) {
          // A frame that is not taken leaves the text as it was.
          FUZZ_CHECK(line == "kept");
          return;
        }
        const std::string_view text = std::string_view(line).substr(4);
        // One line: a packet whose source is read back as written, with
        // nothing a log reader would take for a line end.
        FUZZ_CHECK(text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
        const std::size_t gt = text.find('>');
        FUZZ_CHECK(gt != std::string_view::npos && gt > 0 && gt <= 9);
        FUZZ_CHECK(text.find(':') != std::string_view::npos);
        FUZZ_CHECK(orva::LineSource(text) == text.substr(0, gt));
      },
      [&](orva::FrameSkip) { ++skipped; });
  const std::size_t cut = std::min<std::size_t>(data[0], bytes.size());
  kiss.Feed(bytes.substr(0, cut));
  kiss.Feed(bytes.substr(cut));
  // Every FEND ends at most one frame.
  long long fends = 0;
  for (const char c : bytes) fends += c == '\xC0' ? 1 : 0;
  FUZZ_CHECK(frames + skipped <= fends);
  return 0;
}
