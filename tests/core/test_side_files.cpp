/*
 * Checks the side files that a decoding run writes next to a log: how their names follow from the
 * log's name, the TLM header, and how a SideFile writes lines through an OutputFileFactory. A
 * SideFile is opened on a factory and a path, fed with AppendLine, and ended with Finish or
 * Discard. Once a write fails it stays failed and keeps the first error text. Real disk files, a
 * file-size limit and a held lock are used to check cut-short writes, lock-file modes, archive
 * buffering, devices, and how DecodeLogFile reports a locked file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "decoder/side_files.h"
#include "test_support.h"

namespace orva {
namespace {

struct NameCase {
  const char* log;
  const char* tlm;
};

class SideFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SideFileNameTest, NamesAfterTheLogsOwnName) {
  EXPECT_EQ(TlmPathFor(GetParam().log), GetParam().tlm);
}

// The name is cut at the first dot of its last path component, so "pass.2007.txt" gives "pass.tlm"
// while dots in folder names stay; a name without a dot just gets ".tlm".
INSTANTIATE_TEST_SUITE_P(
    Table, SideFileNameTest,
    ::testing::Values(NameCase{"/logs/pass1.txt", "/logs/pass1.tlm"},
                      NameCase{"/logs/set.2/pass.txt", "/logs/set.2/pass.tlm"},
                      NameCase{"/logs/pass.2007.txt", "/logs/pass.tlm"},
                      NameCase{"/logs/pass", "/logs/pass.tlm"},
                      NameCase{"/home/u/.local/pass", "/home/u/.local/pass.tlm"},
                      NameCase{"pass.txt", "pass.tlm"}, NameCase{"./pass.txt", "./pass.tlm"},
                      NameCase{"/logs/pass.tlm", "/logs/pass.tlm"}));

TEST(SideFileName, RawUsesTheSameRule) {
  EXPECT_EQ(RawPathFor("/logs/set.2/pass.2007.txt"), "/logs/set.2/pass.raw");
}

TEST(TlmHeader, HasTheTitleThreeBlanksAndTheRuleOfEqualsSigns) {
  // "ORVA Telemetry Decoder" is 22 characters, so a non-blank at index 25 means exactly three
  // blanks follow the title.
  EXPECT_TRUE(TlmHeaderLine1().starts_with("ORVA Telemetry Decoder   "));
  EXPECT_NE(TlmHeaderLine1()[25], ' ');
  EXPECT_EQ(kTlmHeaderLine2, std::string(54, '='));
}

// A disk that takes `capacity` bytes and then refuses, part-way through a write.
class FullDisk final : public OutputFileFactory {
 public:
  // The files of this factory share one byte budget. Each write stores what still fits in
  // `written` and returns false when it could not take everything.
  explicit FullDisk(std::size_t capacity) : capacity_(capacity) {}
  // The path and the error output are ignored, so creation never fails.
  std::unique_ptr<OutputFile> Create(const std::string&, std::string*) override {
    return std::make_unique<File>(this);
  }
  std::string written;

 private:
  class File final : public OutputFile {
   public:
    explicit File(FullDisk* disk) : disk_(disk) {}
    bool Write(std::string_view bytes) override {
      // These are the bytes left in the budget; a larger write is cut at this point, as a full
      // disk cuts it.
      const std::size_t room = disk_->capacity_ - disk_->written.size();
      disk_->written.append(bytes.substr(0, room));
      return bytes.size() <= room;
    }
    bool Close() override { return true; }
    std::string errorText() const override { return "No space left on device"; }

   private:
    FullDisk* disk_;
  };
  std::size_t capacity_;
};

TEST(SideFile, StopsAtTheFirstFailureAndKeepsItsReason) {
  // A 100 KiB budget cannot hold 10000 lines of 30 characters plus line ends, so the file fails
  // part-way. After that it is no longer active, and Finish reports the failure too.
  FullDisk disk(100 * 1024);
  SideFile file;
  ASSERT_TRUE(file.Open(disk, "x.raw"));
  for (int i = 0; i < 10000 && !file.failed(); ++i) file.AppendLine(std::string(30, 'a'));
  EXPECT_TRUE(file.failed());
  EXPECT_FALSE(file.active());
  EXPECT_EQ(file.errorText(), "No space left on device");
  EXPECT_FALSE(file.Finish());
}

TEST(SideFile, WritesEveryLineWithCrLfByFinish) {
  testing::TempDir dir;
  SideFile file;
  ASSERT_TRUE(file.Open(DiskFiles(), dir / "a.raw"));
  file.AppendLine("one");
  file.AppendLine("");
  // Each line gets CR LF added. An empty line becomes a bare CR LF, and a line feed inside a line
  // is written unchanged.
  file.AppendLine("three\nwith a line feed");
  EXPECT_TRUE(file.Finish());
  EXPECT_EQ(testing::ReadFile(dir / "a.raw"), "one\r\n\r\nthree\nwith a line feed\r\n");
}

// Opening over a directory fails, and errorText carries the system's reason.
TEST(SideFile, CannotBeCreatedWhereAFolderStands) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "pass.raw");
  SideFile file;
  EXPECT_FALSE(file.Open(DiskFiles(), dir / "pass.raw"));
  EXPECT_EQ(file.errorText(), "Is a directory");
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

// The file-size limit makes the kernel refuse a write part-way, as a full disk
// does: an archive keeps its whole lines.
TEST(SideFile, ACutShortWriteLeavesOnlyWholeLinesInAnArchive) {
  testing::TempDir dir;
  SideFile file;
  const std::string line = "ORVA-1>APRS:T#001,1,2,3,4,5,00000000";
  bool finished = true;
  {
    testing::FileSizeLimit limit(100000);
    EXPECT_TRUE(file.Open(ArchiveFiles(), dir / "cut.raw"));
    for (int i = 0; i < 10000; ++i) file.AppendLine(line);
    finished = file.Finish();
  }

  EXPECT_FALSE(finished);
  EXPECT_EQ(file.errorText(), "File too large (the file-size limit was reached)");
  const std::string bytes = testing::ReadFile(dir / "cut.raw");
  ASSERT_FALSE(bytes.empty());
  EXPECT_LE(bytes.size(), 100000u);
  // Each line is 36 characters plus CR LF, 38 bytes, so at most 2631 whole lines (99978 bytes) fit
  // under 100000. The size must be a multiple of 38 that ends in a complete line.
  EXPECT_EQ(bytes.size() % (line.size() + 2), 0u);
  EXPECT_TRUE(bytes.ends_with(line + "\r\n"));
}

}  // namespace
}  // namespace orva

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "decoder/unique_fd.h"

namespace orva {
namespace {

// Another run's hold on a side file, as it keeps it while it writes.
class HeldLock {
 public:
  // Takes the exclusive flock on the side file's lock file without waiting. The lock lasts until
  // the UniqueFd is closed with this object.
  explicit HeldLock(const std::string& path)
      : fd_(::open(SideFileLockPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    EXPECT_EQ(::flock(fd_.get(), LOCK_EX | LOCK_NB), 0);
  }

 private:
  UniqueFd fd_;
};

// While the lock is held elsewhere, Open fails with kSideFileLocked and leaves the content in
// place. Once the lock is gone, Open replaces the old content, leaving only the new line.
TEST(SideFile, ALockedFileIsLeftExactlyAsItWas) {
  testing::TempDir dir;
  const std::string path = dir / "pass.raw";
  testing::WriteFile(path, "another run's line\r\n");
  {
    HeldLock other(path);
    SideFile file;
    EXPECT_FALSE(file.Open(DiskFiles(), path));
    EXPECT_EQ(file.errorText(), kSideFileLocked);
    EXPECT_EQ(testing::ReadFile(path), "another run's line\r\n");
  }
  SideFile file;
  ASSERT_TRUE(file.Open(DiskFiles(), path));
  file.AppendLine("mine");
  EXPECT_TRUE(file.Finish());
  EXPECT_EQ(testing::ReadFile(path), "mine\r\n");
}

// A lock file is the run's own business: nobody else may read or plant
// anything through it, whatever the umask.
TEST(SideFile, ItsLockFileIsTheRunsOwnUnderAnyUmask) {
  testing::TempDir dir;
  // With umask 0 the requested mode passes through unmasked, so a 0600 lock file shows the mode is
  // chosen by the opening code itself.
  const ::mode_t before = ::umask(0);
  for (OutputFileFactory* files : {&DiskFiles(), &ArchiveFiles()}) {
    SideFile file;
    ASSERT_TRUE(file.Open(*files, dir / "pass.raw"));
    struct stat info {};
    ASSERT_EQ(::stat(SideFileLockPath(dir / "pass.raw").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    file.Discard();
  }
  ::umask(before);
}

TEST(SideFile, AnArchiveHasItsLinesOnTheDiskBeforeTheEnd) {
  testing::TempDir dir;
  SideFile file;
  ASSERT_TRUE(file.Open(ArchiveFiles(), dir / "a.tlm"));
  file.AppendLine("one");
  // Archive lines are buffered: nothing reaches the file after AppendLine until WriteThrough or
  // SyncToDisk pushes it out.
  EXPECT_EQ(testing::ReadFile(dir / "a.tlm"), "");
  file.WriteThrough();
  EXPECT_EQ(testing::ReadFile(dir / "a.tlm"), "one\r\n");
  file.AppendLine("two");
  file.SyncToDisk();
  EXPECT_EQ(testing::ReadFile(dir / "a.tlm"), "one\r\ntwo\r\n");
  EXPECT_TRUE(file.Finish());
}

// A station that wants no RAW archive may point it at /dev/null.
TEST(SideFile, ADeviceIsWrittenWithoutLockOrLength) {
  testing::TempDir dir;
  std::filesystem::create_symlink("/dev/null", dir / "pass.raw");
  SideFile file;
  ASSERT_TRUE(file.Open(DiskFiles(), dir / "pass.raw"));
  // A second SideFile opens the same device path while the first is open, so no lock is held on a
  // device. Both Finish calls must still succeed.
  SideFile second;
  EXPECT_TRUE(second.Open(DiskFiles(), dir / "pass.raw"));
  file.AppendLine("line");
  file.SyncToDisk();
  EXPECT_TRUE(file.Finish());
  EXPECT_TRUE(second.Finish());
}

// The window shows this message in red; orva-decode prints it on stderr.
TEST(SideFile, ARunNamesTheLockedFileAndGoesOnWithoutIt) {
  testing::TempDir dir;
  const std::string log = dir / "pass.txt";
  testing::WriteFile(log, "ORVA-1 T#001,1,2,3,4,5,00000000\r\n");
  testing::WriteFile(dir / "pass.raw", "kept\r\n");
  HeldLock other(dir / "pass.raw");
  auto state = std::make_unique<DecoderState>();
  testing::FakeObserver observer;
  // The default settings make the run try both side files. The locked RAW file is reported once
  // through the observer and left as it was, while the run still reaches its first frame and
  // writes the TLM file.
  const RunResult result = DecodeLogFile(log, RunSettings{}, *state, observer);
  EXPECT_TRUE(result.sideFileFailed);
  EXPECT_EQ(result.end, RunEnd::FirstFrame);
  ASSERT_EQ(observer.messages.size(), 1u);
  EXPECT_EQ(observer.messages[0], "The RAW file " + dir / "pass.raw" +
                                      " was not written: another run is writing it, so it was "
                                      "left untouched.\n");
  EXPECT_EQ(testing::ReadFile(dir / "pass.raw"), "kept\r\n");
  EXPECT_TRUE(testing::ReadFile(dir / "pass.tlm").ends_with("T#001,1,2,3,4,5,00000000\r\n"));
}

}  // namespace
}  // namespace orva
