/*
 * Tests a reader that splits the bytes of a file descriptor into lines at CR LF, LF or a lone CR,
 * however its reads cut them. ReadAll writes the bytes to an unlinked temporary file, rewinds it
 * and drains Next, joining pieces while lineContinues() reports the line still open. The table
 * runs each case at several block sizes. Other tests cover lines longer than a block or than
 * maxLine, a failed read, and a growing file whose unfinished last line is held back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoder/line_reader.h"

namespace orva {
namespace {

// The lines, a long one put together from its pieces; *longest is the
// largest piece the reader handed over.
std::vector<std::string> ReadAll(const std::string& bytes, std::size_t blockSize,
                                 std::size_t maxLine = LineReader::kMaxLine,
                                 std::size_t* longest = nullptr) {
  char path[] = "/tmp/orva-lines-XXXXXX";
  // mkstemp fills in the X's in place, so path must be a writable array. Unlinking at once leaves
  // the descriptor as the only handle, so no file stays behind.
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  ::unlink(path);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::lseek(fd, 0, SEEK_SET);
  LineReader reader(fd, blockSize, maxLine);
  std::vector<std::string> lines;
  std::string partial;
  std::string_view line;
  // A line longer than maxLine comes as several pieces, and each piece but the last has
  // lineContinues() true. partial joins them, so 128 bytes with maxLine 64 still give one 128-byte
  // line.
  while (reader.Next(line)) {
    if (longest != nullptr) *longest = std::max(*longest, line.size());
    partial.append(line);
    if (reader.lineContinues()) continue;
    lines.push_back(std::move(partial));
    partial.clear();
  }
  EXPECT_EQ(partial, "");
  EXPECT_EQ(reader.error(), 0);
  ::close(fd);
  return lines;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class LineReaderTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineReaderTest, SplitsAtEveryKindOfLineEndInAnyChunking) {
  // Blocks of 1 and 2 bytes put the CR and the LF of a CR LF in separate reads, and that must
  // still give a single line end.
  for (const std::size_t block : {1u, 2u, 3u, 5u, 64u, 65536u}) {
    EXPECT_EQ(ReadAll(GetParam().bytes, block), GetParam().lines) << "block " << block;
  }
}

// The cr_cr and lf_cr cases show that only CR followed by LF is one end; CR CR and LF CR are two
// ends, with an empty line between.
INSTANTIATE_TEST_SUITE_P(
    Table, LineReaderTest,
    ::testing::Values(
        LinesCase{"empty", "", {}}, LinesCase{"crlf", "ab\r\ncd\r\n", {"ab", "cd"}},
        LinesCase{"lf", "ab\ncd\n", {"ab", "cd"}}, LinesCase{"cr", "ab\rcd\r", {"ab", "cd"}},
        LinesCase{"no_final_end", "ab\r\ncd", {"ab", "cd"}},
        LinesCase{"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        LinesCase{"empty_lines", "\r\n\r\n", {"", ""}},
        LinesCase{"cr_cr", "a\r\rb", {"a", "", "b"}}, LinesCase{"lf_cr", "a\n\rb", {"a", "", "b"}},
        LinesCase{"binary", std::string("a\0b\xff\r\n", 6), {std::string("a\0b\xff", 4)}}),
    [](const auto& info) { return info.param.name; });

TEST(LineReader, ReadsALineLongerThanItsBlock) {
  const std::string big(3 * 1024 * 1024, 'x');
  const auto lines = ReadAll(big + "\r\nshort\r\n", 4096);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], big);
  EXPECT_EQ(lines[1], "short");
}

// However long a line, the reader holds at most maxLine bytes of it: longer
// ones come in pieces, also one that ends exactly at a piece's end.
TEST(LineReader, HandsALongLineOverInBoundedPieces) {
  // Lengths of 63, 64 and 65 put the CR LF just before, at and after the 64-byte piece limit.
  for (const std::size_t length : {63u, 64u, 65u, 128u, 1000u}) {
    const std::string long_(length, 'x');
    for (const std::string& end : {std::string("\r\n"), std::string()}) {
      std::size_t longest = 0;
      const std::vector<std::string> expected = end.empty()
                                                    ? std::vector<std::string>{long_ + "next"}
                                                    : std::vector<std::string>{long_, "next"};
      EXPECT_EQ(ReadAll(long_ + end + "next", 16, 64, &longest), expected) << length;
      EXPECT_LE(longest, 64u);
    }
  }
  std::size_t longest = 0;
  EXPECT_EQ(ReadAll(std::string(128, 'y'), 16, 64, &longest),
            std::vector<std::string>{std::string(128, 'y')});
  EXPECT_EQ(longest, 64u);
}

TEST(LineReader, ReportsAReadError) {
  // Opening a directory succeeds but reading it fails with EISDIR, so the first Next returns false
  // and error() keeps that code.
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  LineReader reader(fd);
  std::string_view line;
  EXPECT_FALSE(reader.Next(line));
  EXPECT_EQ(reader.error(), EISDIR);
  ::close(fd);
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

// The writer appends through its own descriptor while the reader reads the same unlinked file in
// 4-byte blocks. Each drain calls Resume first, then reads until Next returns false.
TEST(LineReader, HoldsAPartialLastLineUntilItsEndArrives) {
  char path[] = "/tmp/orva-grow-XXXXXX";
  const int writer = ::mkstemp(path);
  ASSERT_GE(writer, 0);
  const int fd = ::open(path, O_RDONLY);
  ::unlink(path);
  auto append = [&](std::string_view bytes) {
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  LineReader reader(fd, 4);
  reader.HoldPartialLastLine(true);
  std::vector<std::string> lines;
  auto drain = [&] {
    reader.Resume();
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
  };

  // b has no line end yet, so it is held and only a comes out; the c appended next joins it into
  // bc.
  append("a\r\nb");
  drain();
  EXPECT_EQ(lines, std::vector<std::string>{"a"});
  append("c\r");
  drain();
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "bc"}));
  append("\nd\n");  // the LF completes the CR LF of "bc", it is no empty line
  drain();
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "bc", "d"}));

  // The end of a live run: what is held back is a line after all, once.
  std::string_view line;
  EXPECT_FALSE(reader.TakeHeldLine(line));
  append("e\r\nlast");
  drain();
  ASSERT_TRUE(reader.TakeHeldLine(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(reader.TakeHeldLine(line));
  ::close(fd);
  ::close(writer);
}

}  // namespace
}  // namespace orva
