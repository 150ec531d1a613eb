#include "side_files.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "about.h"
#include "line_reader.h"

namespace orva {

std::string TlmHeaderLine1() {
  return std::string(about::kTitle) + "   " + about::kAuthorCredit;
}

namespace {

// Big enough that a run makes few system calls, small enough to stay out of
// the way of memory use.
constexpr std::size_t kFlushSize = 64 * 1024;

// The longest line the reader hands over whole, and its line end: a replayed
// line is compared in one piece.
constexpr std::size_t LineReaderLimit() {
  return LineReader::kMaxLine + 2;
}

}  // namespace

std::string SideFilePath(std::string_view logPath, std::string_view extension) {
  const std::size_t slash = logPath.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = logPath.find('.', nameStart);
  std::string path(logPath.substr(0, dot));
  path += extension;
  return path;
}

bool SideFile::Open(OutputFileFactory& files, const std::string& path) {
  path_ = path;
  std::string why;
  file_ = files.Create(path, &why);
  if (!file_) {
    Fail(why);
    return false;
  }
  writtenThrough_ = file_->writesThrough();
  note_ = file_->note();
  sizeWhenOpened_ = file_->size();
  handedOver_ = sizeWhenOpened_;
  // An archive cut off in the middle of a line (a crash during a write): the
  // next line starts on a line of its own.
  char last = '\n';
  if (sizeWhenOpened_ > 0 && file_->ReadAt(sizeWhenOpened_ - 1, &last, 1) == 1 && last != '\n') {
    pending_ = last == '\r' ? "\n" : "\r\n";  // a CR already written only lacks its LF
  }
  return true;
}

void SideFile::ReplayFrom(std::size_t position) {
  replaying_ = file_ != nullptr && position < sizeWhenOpened_;
  replayAt_ = position;
  replayEnd_ = sizeWhenOpened_;
  replayBuffer_.clear();
  replayBufferAt_ = position;
}

bool SideFile::FillReplayBuffer() {
  constexpr std::size_t kReadAhead = 256 * 1024;
  replayBuffer_.resize(std::min(kReadAhead + LineReaderLimit(), replayEnd_ - replayAt_));
  std::size_t got = 0;
  while (got < replayBuffer_.size()) {
    const long long n =
        file_->ReadAt(replayAt_ + got, replayBuffer_.data() + got, replayBuffer_.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  replayBuffer_.resize(got);
  replayBufferAt_ = replayAt_;
  return got > 0;
}

bool SideFile::Replay(std::string_view line) {
  if (!replaying_) return false;
  const std::size_t need = line.size() + 2;
  bool match = replayAt_ + need <= replayEnd_;
  if (match && replayAt_ + need > replayBufferAt_ + replayBuffer_.size()) {
    match = FillReplayBuffer() && replayBuffer_.size() >= need;
  }
  if (match) {
    const std::string_view held =
        std::string_view(replayBuffer_).substr(replayAt_ - replayBufferAt_, need);
    match = held.substr(0, line.size()) == line && held.substr(line.size()) == "\r\n";
  }
  if (!match) {
    replaying_ = false;
    replayMismatch_ = true;
    std::string().swap(replayBuffer_);
    return false;
  }
  replayAt_ += need;
  if (replayAt_ == replayEnd_) {
    replaying_ = false;
    std::string().swap(replayBuffer_);
  }
  return true;
}

bool SideFile::Discard() {
  pending_.clear();
  if (file_) file_->Discard();
  file_.reset();
  return !failed_;
}

void SideFile::AppendLine(std::string_view line) {
  if (!file_) return;
  if (stalled_ && pending_.size() + line.size() + 2 > holdLimit_) {
    ++droppedLines_;
    return;
  }
  pending_.append(line);
  pending_.append("\r\n");
  if (pending_.size() >= kFlushSize) WriteThrough();
}

void SideFile::WriteThrough() {
  if (!file_ || pending_.empty()) return;
  if (stalled_ && std::chrono::steady_clock::now() < retryAt_) return;
  if (!file_->Write(pending_)) {
    const int error = file_->errorCode();
    // A full disk may get room again (a clean-up, a rotated log deleted): an
    // archive holds on to its lines meanwhile rather than giving up for good.
    if (writtenThrough_ && (error == ENOSPC || error == EDQUOT)) {
      Stall(file_->keptOfLastWrite());
      return;
    }
    Fail(file_->errorText());
    return;
  }
  handedOver_ += pending_.size();
  pending_.clear();
  unsynced_ = true;
  stalled_ = false;
}

void SideFile::Stall(std::size_t kept) {
  handedOver_ += kept;
  pending_.erase(0, kept);
  if (kept > 0) unsynced_ = true;
  error_ = file_->errorText();
  stalled_ = true;
  retryAt_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
}

void SideFile::BeginLongLine() {
  longLineStart_ = handedOver_ + pending_.size();
  longLineLost_ = false;
}

// Takes the long line's bytes out again, from memory or from the file (its
// start may have reached the file; cutting a file needs no room on the disk).
void SideFile::CutLongLine() {
  if (longLineStart_ >= handedOver_) {
    pending_.resize(longLineStart_ - handedOver_);
    return;
  }
  pending_.clear();
  if (!file_->Truncate(longLineStart_)) {
    Fail(file_->errorText());
    return;
  }
  handedOver_ = longLineStart_;
}

void SideFile::AppendLongLinePart(std::string_view bytes) {
  if (!file_) return;
  // Lines of that length are not compared: the archive goes on after what it
  // holds.
  if (replaying_) {
    replaying_ = false;
    replayMismatch_ = true;
  }
  if (longLineLost_) return;
  if (stalled_ && pending_.size() + bytes.size() + 2 > holdLimit_) {
    // The archive holds no part of a line: all of it is lost.
    longLineLost_ = true;
    CutLongLine();
    return;
  }
  pending_.append(bytes);
  if (pending_.size() >= kFlushSize) WriteThrough();
}

void SideFile::EndLongLine() {
  if (!file_) return;
  if (longLineLost_) {
    ++droppedLines_;
    longLineLost_ = false;
    return;
  }
  pending_.append("\r\n");
  if (pending_.size() >= kFlushSize) WriteThrough();
}

void SideFile::DropLongLine() {
  if (!file_) return;
  if (longLineLost_) {
    longLineLost_ = false;  // not the run's line after all: nothing was lost
    return;
  }
  CutLongLine();
}

void SideFile::SyncToDisk() {
  WriteThrough();
  if (!file_ || !unsynced_) return;
  unsynced_ = false;
  if (!file_->Sync()) Fail(file_->errorText());
}

bool SideFile::Finish() {
  if (file_) {
    if ((!pending_.empty() && !file_->Write(pending_)) || !file_->Close()) {
      Fail(file_->errorText());
    }
    pending_.clear();
    file_.reset();
  }
  return !failed_;
}

void SideFile::Fail(std::string why) {
  error_ = std::move(why);
  failed_ = true;
  file_.reset();
  pending_.clear();
}

SideFileOpening OpenRunSideFile(SideFile& file, const char* kind, const std::string& path,
                                const struct stat& log, OutputFileFactory& files) {
  struct stat other {};
  if (::stat(path.c_str(), &other) == 0 && other.st_dev == log.st_dev &&
      other.st_ino == log.st_ino) {
    file.Refuse(path, "its name is the log itself");
    return {std::string("The ") + kind + " file was not written: its name " + path +
                " is the log itself, which is left untouched.",
            {}};
  }
  if (!file.Open(files, path)) {
    if (file.errorText() == kSideFileLocked) {
      return {std::string("The ") + kind + " file " + path +
                  " was not written: another run is writing it, so it was left untouched.",
              {}};
    }
    return {std::string("Cannot write the ") + kind + " file " + path + ": " + file.errorText(),
            {}};
  }
  // Such as where an earlier archive was set aside for a fresh one.
  return {{}, file.note()};
}

std::string SideFileFailureText(const SideFile& file, const char* kind) {
  return std::string("Writing the ") + kind + " file " + file.path() +
         " failed: " + file.errorText() +
         // A file written under a temporary name is never put in place when it
         // failed.
         (file.writesThrough() ? "; it holds only the lines written before."
                               : "; any earlier file of that name was left as it was.");
}

}  // namespace orva
