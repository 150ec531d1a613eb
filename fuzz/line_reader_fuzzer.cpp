// The log's line reader over arbitrary bytes, read in arbitrary pieces.
//
// Input: byte 0 picks the reader's block size (1 to 256), byte 1 how many
// piece sizes follow (0 to 7, its low three bits) and the longest line the
// reader holds at once (1 to 4 block sizes, the next two bits), then one byte
// per piece size (1 to 256); the rest is the log. The log is read twice:
// whole, as a run reads it, and handed over piece by piece as a growing log,
// as orva-decode --follow reads it. Lines longer than the reader holds come in
// pieces that are never longer than that and put together give the line.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "decoder/line_reader.h"
#include "decoder/unique_fd.h"
#include "reference.h"

namespace {

using orva::LineReader;
using orva::fuzz::ReferenceLine;

struct MemoryFile {
  MemoryFile() : fd(::memfd_create("orva-fuzz-log", MFD_CLOEXEC)) { FUZZ_CHECK(fd.valid()); }
  // pwrite leaves the read offset alone, so the reader sees the file grow.
  void Append(std::string_view bytes) {
    FUZZ_CHECK(::pwrite(fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(size)) ==
               static_cast<ssize_t>(bytes.size()));
    size += bytes.size();
  }
  orva::UniqueFd fd;
  std::size_t size = 0;
};

// Puts the pieces of long lines together; `partial` holds the start of a line
// whose last piece has not come yet.
void Drain(LineReader& reader, std::size_t maxLine, std::vector<std::string>& lines,
           std::string& partial) {
  std::string_view line;
  while (reader.Next(line)) {
    FUZZ_CHECK(line.size() <= maxLine);
    partial.append(line);
    if (reader.lineContinues()) {
      FUZZ_CHECK(line.size() == maxLine);
      continue;
    }
    lines.push_back(std::move(partial));
    partial.clear();
  }
  FUZZ_CHECK(reader.error() == 0);
}

void CheckSame(const std::vector<std::string>& lines, const std::vector<ReferenceLine>& expected,
               std::size_t count) {
  FUZZ_CHECK(lines.size() == count);
  for (std::size_t i = 0; i < count; ++i) FUZZ_CHECK(lines[i] == expected[i].text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t blockSize = input.empty() ? 1 : 1 + static_cast<std::uint8_t>(input[0]);
  if (!input.empty()) input.remove_prefix(1);
  std::vector<std::size_t> pieces;
  std::size_t maxLine = blockSize;
  if (!input.empty()) {
    const std::size_t count = static_cast<std::uint8_t>(input[0]) % 8;
    maxLine = blockSize * (1 + (static_cast<std::uint8_t>(input[0]) >> 3) % 4);
    input.remove_prefix(1);
    for (std::size_t i = 0; i < count && !input.empty(); ++i) {
      pieces.push_back(1 + static_cast<std::uint8_t>(input[0]));
      input.remove_prefix(1);
    }
  }
  if (pieces.empty()) pieces.push_back(input.size() + 1);
  const std::vector<ReferenceLine> expected = orva::fuzz::ReferenceLines(input);

  {
    MemoryFile log;
    log.Append(input);
    LineReader reader(log.fd.get(), blockSize, maxLine);
    std::vector<std::string> lines;
    std::string partial;
    Drain(reader, maxLine, lines, partial);
    FUZZ_CHECK(partial.empty());
    CheckSame(lines, expected, expected.size());
    std::string_view line;
    FUZZ_CHECK(!reader.Next(line));
  }

  {
    MemoryFile log;
    LineReader reader(log.fd.get(), blockSize, maxLine);
    reader.HoldPartialLastLine(true);
    std::vector<std::string> lines;
    std::string partial;
    std::size_t written = 0;
    for (std::size_t piece = 0; written < input.size(); ++piece) {
      const std::size_t n = std::min(pieces[piece % pieces.size()], input.size() - written);
      log.Append(input.substr(written, n));
      written += n;
      reader.Resume();
      Drain(reader, maxLine, lines, partial);
      // Every line whose end has arrived is out, and no line before its end;
      // of a long line only whole pieces, and what is held stays bounded.
      std::size_t complete = 0;
      while (complete < expected.size() && expected[complete].end < written) ++complete;
      CheckSame(lines, expected, complete);
      if (!partial.empty()) {
        FUZZ_CHECK(complete < expected.size());
        FUZZ_CHECK(expected[complete].text.starts_with(partial));
      }
    }
    // The log is complete now: a last line without a line end comes out too,
    // as at the end of a live run, and nothing after it.
    std::string_view line;
    if (reader.TakeHeldLine(line)) {
      partial.append(line);
      lines.push_back(std::move(partial));
      partial.clear();
    }
    FUZZ_CHECK(!reader.TakeHeldLine(line));
    FUZZ_CHECK(partial.empty());
    CheckSame(lines, expected, expected.size());
  }
  return 0;
}
