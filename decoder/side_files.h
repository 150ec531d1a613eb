#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orva {

// The three header lines of a TLM file: the title, three blanks and the author
// credit; 54 equals signs; an empty line.
std::string TlmHeaderLine1();
inline constexpr std::string_view kTlmHeaderLine2 =
    "======================================================";

// The side file's path: the log's folder, then the log's own file name up to
// its first "." (the whole name when it has none), then the extension (".tlm",
// ".raw"). Dots in folder names never count.
std::string SideFilePath(std::string_view logPath, std::string_view extension);
inline std::string TlmPathFor(std::string_view logPath) {
  return SideFilePath(logPath, ".tlm");
}
inline std::string RawPathFor(std::string_view logPath) {
  return SideFilePath(logPath, ".raw");
}

// Why a side file was left alone: another run holds its lock.
inline constexpr std::string_view kSideFileLocked = "another run is writing it";

// Where a run holds the lock of a side file: a hidden file beside it
// (".pass.raw.lock" for "pass.raw"). The lock cannot be on the side file
// itself: a completed run renames its fresh file over the old one, and a lock
// on the old file would be gone with it while the run still counts as writing.
std::string SideFileLockPath(std::string_view path);

// Where side-file bytes go. Writes are buffered; every line ends with CR LF.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // All return false on failure; then errorText() says why.
  virtual bool Write(std::string_view bytes) = 0;
  // Asks the disk to keep what was written, even through a power cut.
  virtual bool Sync() { return true; }
  // Completes the file: a file that replaces an earlier one takes its place
  // now, and not before.
  virtual bool Close() = 0;
  // Gives the file up: whatever stood under its name before is left as it was.
  virtual void Discard() {}
  // Cuts the file back to its first `size` bytes, which is where the next
  // write goes. False when the file cannot be cut (then errorText says why).
  virtual bool Truncate(std::size_t /*size*/) { return false; }
  // Whether the run's lines reach the disk as they are written (a live
  // archive) rather than replacing the earlier file only when complete.
  virtual bool writesThrough() const { return false; }
  // False when the run adds to what the file already held (so a TLM file
  // already has its header).
  virtual bool startsEmpty() const { return true; }
  virtual std::string errorText() const = 0;
};

// Opens side files. The run uses the real one; tests inject failures here.
class OutputFileFactory {
 public:
  virtual ~OutputFileFactory() = default;
  // Prepares the file, locked against other runs until it is closed or
  // discarded. Null on failure with the reason in *error; kSideFileLocked when
  // another run is writing the file, which is then left untouched.
  virtual std::unique_ptr<OutputFile> Create(const std::string& path, std::string* error) = 0;
};

// A run's side files on the disk: written under a temporary name in the same
// folder and renamed over the old file only when the run completes, so an
// interrupted or failed run leaves the earlier file exactly as it was.
OutputFileFactory& DiskFiles();
// A live archive: the file is emptied once locked and written through, so a
// line already shown is on the disk even if the run is killed.
OutputFileFactory& ArchiveFiles();
// A live archive that is added to: what the file held is kept, and the run's
// lines are written through after it. A file that an earlier run left ending
// in the middle of a line gets its line end first.
OutputFileFactory& AppendingArchiveFiles();

// One side file of a run: header, one line per append, closed at the end. After
// the first failure it drops everything else and keeps its message.
class SideFile {
 public:
  SideFile() = default;
  bool Open(OutputFileFactory& files, const std::string& path);
  void AppendLine(std::string_view line);
  // A line too long to hold in memory, written piece by piece before it is
  // known whether it belongs in the file: Begin marks where it starts, Part
  // adds its bytes, End completes it with CR LF, Drop takes it out again.
  void BeginLongLine();
  void AppendLongLinePart(std::string_view bytes);
  void EndLongLine();
  void DropLongLine();
  // Hands every complete line to the file now instead of when the buffer fills.
  void WriteThrough();
  // WriteThrough, then Sync when anything reached the file since the last one.
  void SyncToDisk();
  // Marks the file as not written without touching the disk.
  void Refuse(const std::string& path, std::string why) {
    path_ = path;
    Fail(std::move(why));
  }
  bool Finish();  // flushes and closes; false if anything failed
  // Gives the file up, leaving the earlier one in place; false when the file
  // could not be written at all.
  bool Discard();
  // Whether its lines went to the disk as written (an archive, a device)
  // rather than into a file that replaces the old one when complete.
  bool writesThrough() const { return writtenThrough_; }
  // Whether the file held nothing before this run (false: it is added to).
  bool startsEmpty() const { return !file_ || file_->startsEmpty(); }
  bool active() const { return file_ != nullptr; }
  bool failed() const { return failed_; }
  const std::string& path() const { return path_; }
  const std::string& errorText() const { return error_; }

 private:
  void Fail(std::string why);

  std::unique_ptr<OutputFile> file_;
  std::string path_;
  std::string pending_;         // complete lines not yet handed to the file
  std::size_t handedOver_ = 0;  // bytes handed to the file so far
  std::size_t longLineStart_ = 0;
  std::string error_;
  bool failed_ = false;
  bool unsynced_ = false;  // bytes reached the file since the last Sync
  bool writtenThrough_ = false;
};

}  // namespace orva
