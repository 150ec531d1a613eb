// The follower's record of where its archive stopped, and an archive that
// holds its lines while the disk is full.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "decoder/side_files.h"
#include "decoder/unique_fd.h"
#include "station/archive_state.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(ArchiveState, SitsHiddenBesideTheSideFiles) {
  EXPECT_EQ(ArchiveStatePath("/var/log/orva/pass.txt"), "/var/log/orva/.pass.follow");
  EXPECT_EQ(ArchiveStatePath("rx.log"), ".rx.follow");
  EXPECT_EQ(ArchiveStatePath("a.b/stdin"), "a.b/.stdin.follow");
  // One record per set of side files.
  EXPECT_EQ(ArchiveStatePath("rx.log", true, true), ".rx.follow");
  EXPECT_EQ(ArchiveStatePath("/srv/rx.log", true, false), "/srv/.rx.raw.follow");
  EXPECT_EQ(ArchiveStatePath("/srv/rx.log", false, true), "/srv/.rx.tlm.follow");
}

// The tail of the bytes before a record's offset tells a file that still
// holds them from one rewritten in place, also after a restart.
TEST(ArchiveState, KeepsTheTailOfTheLogBeforeItsOffset) {
  TempDir dir;
  const std::string log = dir / "rx.log";
  WriteFile(log, std::string(100, 'a') + "last line\r\n");
  UniqueFd fd(::open(log.c_str(), O_RDONLY));
  ArchiveRecord record{1, 2, 111, false, 2, 0, 0, -1, ""};
  const LogTail tail = ReadLogTail(fd.get(), record.offset);
  EXPECT_EQ(tail.length, kLogTailBytes);
  record.tailLength = tail.length;
  record.tailSum = tail.sum;
  EXPECT_TRUE(TailMatches(fd.get(), record));

  const std::string path = dir / ".rx.follow";
  ArchiveStateFile file;
  std::string why;
  ASSERT_TRUE(file.Open(path, &why)) << why;
  ASSERT_TRUE(file.Write(ArchiveState{record, record}, true));
  ArchiveState read;
  ASSERT_EQ(ReadArchiveState(path, read, &why), StateRead::Read) << why;
  EXPECT_EQ(read.latest->tailLength, tail.length);
  EXPECT_EQ(read.latest->tailSum, tail.sum);

  const std::vector<std::string> rewrites = {std::string(100, 'b') + "last line\r\n",
                                             std::string(100, 'a') + "LAST line\r\n" + "more",
                                             "short"};
  for (const std::string& bytes : rewrites) {
    WriteFile(log, bytes);
    EXPECT_FALSE(TailMatches(fd.get(), *read.latest)) << bytes;
  }
  // A record written before tails were kept is taken as it is.
  record.tailLength = 0;
  EXPECT_TRUE(TailMatches(fd.get(), record));
}

TEST(ArchiveState, ReadsBackWhatWasWrittenAndRewritesInPlace) {
  TempDir dir;
  const std::string path = dir / ".pass.follow";
  ArchiveStateFile file;
  std::string why;
  ASSERT_TRUE(file.Open(path, &why)) << why;
  ArchiveState state;
  state.synced = ArchiveRecord{2049, 77, 4096, true, 120, 118, 5000, -1, "2026-12-13"};
  state.latest = ArchiveRecord{2049, 78, 17, false, 1, 119, 5040, -1, ""};
  ASSERT_TRUE(file.Write(state, true));
  const auto size = std::filesystem::file_size(path);
  state.latest->offset = 123456789012LL;
  ASSERT_TRUE(file.Write(state, false));
  EXPECT_EQ(std::filesystem::file_size(path), size);

  ArchiveState read;
  ASSERT_EQ(ReadArchiveState(path, read, &why), StateRead::Read) << why;
  ASSERT_TRUE(read.synced && read.latest);
  EXPECT_EQ(read.synced->inode, 77u);
  EXPECT_TRUE(read.synced->afterCr);
  EXPECT_EQ(read.synced->line, 120);
  EXPECT_EQ(read.synced->tlm, -1);
  EXPECT_EQ(read.synced->day, "2026-12-13");
  EXPECT_EQ(read.latest->day, "");
  EXPECT_EQ(read.latest->offset, 123456789012LL);
  EXPECT_EQ(read.latest->frame, 119);
  EXPECT_EQ(read.latest->raw, 5040);
}

// A damaged record is dropped; the other one still counts.
TEST(ArchiveState, ADamagedRecordIsNotTrusted) {
  TempDir dir;
  const std::string path = dir / ".pass.follow";
  {
    ArchiveStateFile file;
    std::string why;
    ASSERT_TRUE(file.Open(path, &why));
    ArchiveState state;
    state.synced = ArchiveRecord{1, 2, 30, false, 3, 3, 90, 200, ""};
    state.latest = ArchiveRecord{1, 2, 40, false, 4, 4, 120, 230, ""};
    ASSERT_TRUE(file.Write(state, true));
  }
  std::string text = ReadFile(path);
  const std::size_t digit = text.find("offset=40");
  ASSERT_NE(digit, std::string::npos);
  text[digit + 7] = '9';  // offset=90: a torn or edited record
  WriteFile(path, text);
  ArchiveState read;
  std::string why;
  ASSERT_EQ(ReadArchiveState(path, read, &why), StateRead::Read);
  EXPECT_FALSE(read.latest);
  ASSERT_TRUE(read.synced);
  EXPECT_EQ(read.synced->offset, 30);

  struct Case {
    const char* text;
    StateRead expected;
  };
  for (const Case& c :
       {Case{"", StateRead::Corrupt}, Case{"hello\n", StateRead::Corrupt},
        Case{"orva-decode follow state 1\n", StateRead::Corrupt},
        Case{"orva-decode follow state 1\nsynced dev=1 ino=2\n", StateRead::Corrupt}}) {
    WriteFile(path, c.text);
    EXPECT_EQ(ReadArchiveState(path, read, &why), c.expected) << c.text;
  }
  std::filesystem::remove(path);
  EXPECT_EQ(ReadArchiveState(path, read, &why), StateRead::Missing);
}

// A file that refuses writes for want of room until told otherwise.
class FullDisk final : public OutputFile {
 public:
  FullDisk(bool& full, std::string& written) : full_(full), written_(written) {}
  bool Write(std::string_view bytes) override {
    if (full_) return false;
    written_.append(bytes);
    return true;
  }
  bool Close() override { return true; }
  bool writesThrough() const override { return true; }
  int errorCode() const override { return ENOSPC; }
  std::string errorText() const override { return "No space left on device"; }

 private:
  bool& full_;
  std::string& written_;
};

class FullDiskFiles final : public OutputFileFactory {
 public:
  std::unique_ptr<OutputFile> Create(const std::string&, std::string*) override {
    return std::make_unique<FullDisk>(full, written);
  }
  bool full = true;
  std::string written;
};

// Tries the stalled file again until the held lines went out.
void WriteOnceThereIsRoom(SideFile& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (file.stalled() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    file.WriteThrough();
  }
}

TEST(ArchiveHold, HeldLinesAreWrittenWhenThereIsRoomAndTheExcessIsCounted) {
  FullDiskFiles files;
  SideFile file;
  ASSERT_TRUE(file.Open(files, "pass.raw"));
  file.SetHoldLimit(10);
  file.AppendLine("one");  // 5 bytes with its line end
  file.WriteThrough();
  EXPECT_TRUE(file.stalled());
  EXPECT_FALSE(file.failed());
  file.AppendLine("two");
  file.AppendLine("three");  // beyond the limit: lost, and counted
  file.AppendLine("x");      // beyond too
  EXPECT_EQ(file.TakeDroppedLines(), 2);

  files.full = false;
  // Tried again only after a pause, so a full disk is not hammered.
  WriteOnceThereIsRoom(file);
  EXPECT_FALSE(file.stalled());
  EXPECT_EQ(files.written, "one\r\ntwo\r\n");
  file.AppendLine("four");
  EXPECT_TRUE(file.Finish());
  EXPECT_EQ(files.written, "one\r\ntwo\r\nfour\r\n");
}

// A line too long for memory is no exception to the limit: while the disk
// is full it is left out whole and counted, and the lines around it are kept.
// A long line that turns out not to be the run's loses nothing.
TEST(ArchiveHold, ALongLineBeyondTheLimitIsLeftOutWhole) {
  FullDiskFiles files;
  SideFile file;
  ASSERT_TRUE(file.Open(files, "pass.raw"));
  file.SetHoldLimit(16);
  file.AppendLine("one");
  file.WriteThrough();
  ASSERT_TRUE(file.stalled());
  file.BeginLongLine();
  for (int i = 0; i < 4; ++i) file.AppendLongLinePart("abcdef");
  // Until its end it is not known whether the line is lost: the run waits
  // with its "resumed" message meanwhile.
  EXPECT_TRUE(file.losingLongLine());
  EXPECT_EQ(file.TakeDroppedLines(), 0);
  file.EndLongLine();
  EXPECT_FALSE(file.losingLongLine());
  file.BeginLongLine();
  for (int i = 0; i < 4; ++i) file.AppendLongLinePart("ghijkl");
  file.DropLongLine();
  file.AppendLine("two");
  EXPECT_EQ(file.TakeDroppedLines(), 1);

  files.full = false;
  WriteOnceThereIsRoom(file);
  EXPECT_TRUE(file.Finish());
  EXPECT_EQ(files.written, "one\r\ntwo\r\n");
}

// Any other failure still ends the file at once.
TEST(ArchiveHold, OnlyAFullDiskIsWaitedOut) {
  class Broken final : public OutputFileFactory {
   public:
    std::unique_ptr<OutputFile> Create(const std::string&, std::string*) override {
      class Failing final : public OutputFile {
       public:
        bool Write(std::string_view) override { return false; }
        bool Close() override { return true; }
        bool writesThrough() const override { return true; }
        int errorCode() const override { return EIO; }
        std::string errorText() const override { return "Input/output error"; }
      };
      return std::make_unique<Failing>();
    }
  } files;
  SideFile file;
  ASSERT_TRUE(file.Open(files, "pass.raw"));
  file.AppendLine("one");
  file.WriteThrough();
  EXPECT_FALSE(file.stalled());
  EXPECT_TRUE(file.failed());
  EXPECT_EQ(file.errorText(), "Input/output error");
}

// An archive taken up again: its last lines match the log's, and those are
// not written a second time; the first that differs ends the comparing.
TEST(ArchiveReplay, LinesTheFileHoldsAreSkippedUntilOneDiffers) {
  TempDir dir;
  const std::string path = dir / "pass.raw";
  WriteFile(path, "a\r\nb\r\nc\r\n");
  SideFile file;
  ASSERT_TRUE(file.Open(ArchiveFiles(), path));
  EXPECT_EQ(file.sizeWhenOpened(), 9u);
  file.ReplayFrom(3);
  EXPECT_TRUE(file.Replay("b"));
  EXPECT_FALSE(file.Replay("x"));
  EXPECT_TRUE(file.replayMismatched());
  EXPECT_FALSE(file.Replay("c"));
  file.AppendLine("x");
  EXPECT_TRUE(file.Finish());
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\nc\r\nx\r\n");
}

TEST(ArchiveReplay, AFileCutInALineGetsItsLineEndFirst) {
  TempDir dir;
  const std::string path = dir / "pass.raw";
  WriteFile(path, "a\r\nhalf a li");
  SideFile file;
  ASSERT_TRUE(file.Open(ArchiveFiles(), path));
  file.ReplayFrom(0);
  EXPECT_TRUE(file.Replay("a"));
  EXPECT_FALSE(file.Replay("half a line"));
  file.AppendLine("half a line");
  EXPECT_TRUE(file.Finish());
  EXPECT_EQ(ReadFile(path), "a\r\nhalf a li\r\nhalf a line\r\n");
}

}  // namespace
}  // namespace orva
