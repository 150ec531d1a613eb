#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

// Reads a log's lines from a file descriptor in large blocks. A line ends at
// CR, at CR LF or at LF; the line end is not part of the line. A last line
// without a line end is read like any other; an empty log has no line.
//
// Memory stays bounded whatever the log holds: a line longer than maxLine
// bytes (a receiver that lost its line ends, /dev/zero) is handed over in
// pieces of at most maxLine bytes, each but the last with lineContinues().
class LineReader {
 public:
  static constexpr std::size_t kMaxLine = 1024 * 1024;

  explicit LineReader(int fd, std::size_t blockSize = 256 * 1024, std::size_t maxLine = kMaxLine);

  // For a log that is still being written: a last line without its line end is
  // held back until the end arrives, and reading can go on after the end of
  // the file was met (Resume).
  void HoldPartialLastLine(bool hold) { holdPartial_ = hold; }
  void Resume() { eof_ = false; }
  // Once the end of the file was met: the held-back last line, read as a line
  // after all, when the log is known to be complete (a live run ends, a
  // rotated file is left). False when none is held.
  bool TakeHeldLine(std::string_view& line);

  // Called before each read of the descriptor, which may wait for more
  // input: every line read so far has been handed out by then, so a live run
  // shows what it has there.
  void BeforeRead(std::function<void()> hook) { beforeRead_ = std::move(hook); }

  // The next line, valid until the following call. False at the end of the
  // log or on a read error (then error() is the errno).
  bool Next(std::string_view& line);
  // Whether the bytes Next gave are only a piece of a longer line, whose next
  // piece comes with the following call.
  bool lineContinues() const { return continues_; }
  int error() const { return error_; }

  // Where the bytes after the last line handed out start in the file, line
  // end included; with afterCr() an LF there still belongs to that line end.
  // A follower keeps these to take up the log again after a restart.
  long long offset() const { return base_ + static_cast<long long>(begin_); }
  bool afterCr() const { return skipLf_; }
  // The descriptor was placed at `offset` by the caller: lines are read from
  // there, an LF first skipped when the line before ended in a CR.
  void StartAt(long long offset, bool afterCr) {
    base_ = offset;
    skipLf_ = afterCr;
  }

 private:
  bool Fill();

  int fd_;
  std::size_t maxLine_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // start of the unread bytes
  std::size_t end_ = 0;    // end of the bytes read so far
  long long base_ = 0;     // the file offset of buffer_[0]
  bool eof_ = false;
  bool holdPartial_ = false;
  bool skipLf_ = false;  // the previous line ended in a CR that closed a block
  bool continues_ = false;
  bool midLine_ = false;  // pieces of a long line went out, its end has not
  // Where the next CR and LF lie at or after begin_ (end_ when there is none in
  // the buffer), so that no byte is searched twice.
  std::size_t nextCr_ = 0;
  std::size_t nextLf_ = 0;
  bool crKnown_ = false;
  bool lfKnown_ = false;
  int error_ = 0;
  std::function<void()> beforeRead_;
};

}  // namespace orva
