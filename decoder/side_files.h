#pragma once

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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
  // Reads back what the file holds (an archive taken up again compares its
  // last lines with the log's); the bytes read, or -1.
  virtual long long ReadAt(std::size_t /*offset*/, char* /*data*/, std::size_t /*size*/) {
    return -1;
  }
  // Bytes in the file, and of the last Write that failed, how many stayed in
  // it (whole lines).
  virtual std::size_t size() const { return 0; }
  virtual std::size_t keptOfLastWrite() const { return 0; }
  virtual int errorCode() const { return 0; }
  // What opening the file did that the user should hear of, or "".
  virtual std::string note() const { return {}; }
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
// A live archive: written through, so a line already shown is on the disk even
// if the run is killed, and never emptied: new lines go after what it holds.
OutputFileFactory& ArchiveFiles();
// The same, started afresh: a file that holds anything is first renamed aside
// (pass.raw.before-20261213T042633Z), never deleted.
OutputFileFactory& FreshArchiveFiles();

// One side file of a run: header, one line per append, closed at the end. After
// the first failure it drops everything else and keeps its message.
class SideFile {
 public:
  // An archive whose disk is full holds at most this many bytes of lines in
  // memory until there is room again; further lines are counted as lost.
  static constexpr std::size_t kHoldLimit = 64 * 1024 * 1024;

  SideFile() = default;
  bool Open(OutputFileFactory& files, const std::string& path);
  // Bytes the file held when it was opened (an archive taken up again).
  std::size_t sizeWhenOpened() const { return sizeWhenOpened_; }
  // An archive taken up again: its bytes from `position` to its end may be
  // lines the run is about to decode once more (they were archived after the
  // last record of where the follower stood). Lines that match them are
  // skipped rather than written twice; the first that does not ends it.
  void ReplayFrom(std::size_t position);
  bool replaying() const { return replaying_; }
  // When replaying: whether the line (CR LF added) is the next one the file
  // holds; it is then taken as written. False, and replaying ends, otherwise.
  bool Replay(std::string_view line);
  // Replaying ended on bytes that differ from the log's lines.
  bool replayMismatched() const { return replayMismatch_; }
  // Bytes handed to the file so far; what a record of the archive's state
  // holds for it (lines still held are not counted).
  std::size_t written() const { return handedOver_; }
  // A full disk (or quota): the lines wait in memory and the file is tried
  // again at most once a second.
  bool stalled() const { return stalled_; }
  bool holding() const { return stalled_ || !pending_.empty(); }
  // Lines that did not fit in memory while stalled, since the last call.
  long long TakeDroppedLines() { return std::exchange(droppedLines_, 0); }
  // A long line is being left out for want of room; whether it is lost is
  // known at its end (End counts it, Drop does not).
  bool losingLongLine() const { return longLineLost_; }
  void SetHoldLimit(std::size_t bytes) { holdLimit_ = bytes; }
  // What opening the file did that the user should hear of.
  const std::string& note() const { return note_; }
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
  bool active() const { return file_ != nullptr; }
  bool failed() const { return failed_; }
  const std::string& path() const { return path_; }
  const std::string& errorText() const { return error_; }

 private:
  void Fail(std::string why);
  void Stall(std::size_t kept);
  void CutLongLine();
  bool FillReplayBuffer();

  std::unique_ptr<OutputFile> file_;
  std::string path_;
  std::string pending_;         // complete lines not yet handed to the file
  std::size_t handedOver_ = 0;  // bytes handed to the file so far
  std::size_t longLineStart_ = 0;
  // The long line now coming did not fit in memory while the disk was full:
  // its bytes are left out, and it counts as one line lost.
  bool longLineLost_ = false;
  std::string error_;
  bool failed_ = false;
  bool unsynced_ = false;  // bytes reached the file since the last Sync
  bool writtenThrough_ = false;
  std::size_t sizeWhenOpened_ = 0;
  std::string note_;
  bool replaying_ = false;
  bool replayMismatch_ = false;
  std::size_t replayAt_ = 0;   // the next byte to compare
  std::size_t replayEnd_ = 0;  // the file's end when it was opened
  std::string replayBuffer_;   // the file's bytes from replayAt_ on, read ahead
  std::size_t replayBufferAt_ = 0;
  bool stalled_ = false;
  std::chrono::steady_clock::time_point retryAt_{};
  long long droppedLines_ = 0;
  std::size_t holdLimit_ = kHoldLimit;
};

// Opening one side file of a run over a log: what the user should hear of it.
struct SideFileOpening {
  std::string problem;  // the run goes on without the file
  std::string note;     // the file is open; something happened on the way
};
// Opens `file` at `path` unless that name is the log itself (`log` is its
// stat), which a run never overwrites. kind: "RAW" or "TLM". The texts are
// lines without their line end.
SideFileOpening OpenRunSideFile(SideFile& file, const char* kind, const std::string& path,
                                const struct stat& log, OutputFileFactory& files);
// What to tell the user of a side file that failed while it was written.
std::string SideFileFailureText(const SideFile& file, const char* kind);

}  // namespace orva
