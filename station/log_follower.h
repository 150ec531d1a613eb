#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/decode_run.h"
#include "decoder/line_reader.h"
#include "decoder/unique_fd.h"
#include "station/archive_state.h"

namespace orva {

// Follows a log that a receiving program is still writing: waits for it to
// appear, decodes what it holds and then what is appended, reads a renamed
// log on to its end before taking up its successor (every file of a chain of
// rotations in turn), starts again on a truncated one, and keeps the side
// files written through and synced.
//
// The side files are the station's archive and only ever grow. Beside them a
// small state (ArchiveState) records where the follower stood, so that a
// follower started again after a crash or a restart takes up the log where
// the archive stopped: no line archived twice, no row shown twice.
//
// It never blocks: Step() decodes what is there and returns, so that a face
// can drive it from its own loop (poll on fd() with waitMs()) or from a timer
// and socket notifier. Messages go through the observer, as a run's do.
class LogFollower {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Status {
    Waiting,  // the log does not exist yet
    Opened,   // the log was just opened and its side files created; nothing read yet
    More,     // the line limit was reached: call Step again soon
    Idle,     // everything there was decoded: wait on fd() for at most waitMs()
    Ended,    // the log cannot be followed (see result()), or reading it failed
  };

  LogFollower(std::string log, RunSettings settings, DecoderState& state, RunObserver& observer);
  ~LogFollower();
  // Before the first Step: read the log from its beginning into fresh side
  // files, the earlier ones renamed aside, instead of taking up the archive.
  void StartAfresh() { afresh_ = true; }
  // Before the first Step: read the log from its beginning and give every
  // line's row, whatever record an earlier follower left, while the side
  // files still get only the lines they do not already hold. A window shows
  // the whole pass it follows, also the second time.
  void ReadFromBeginning() { fromBeginning_ = true; }
  LogFollower(const LogFollower&) = delete;
  LogFollower& operator=(const LogFollower&) = delete;

  // Opens the log when it is there, decodes at most maxLines of it, then
  // looks for a truncation or a rotation. Every line decoded is in the side
  // files (written through, not necessarily synced) when it returns, so a
  // face may show the rows of those lines at once.
  Status Step(long maxLines);
  // Decodes at most maxLines of what the log holds, nothing else; for the end
  // of a run. False when the log's end was reached (or reading failed).
  bool ReadSome(long maxLines);
  // The log is complete: a last line still without its line end counts.
  void TakeHeldLine();
  // Syncs and completes the side files; the end-of-run messages are given.
  RunResult Finish();

  // Readable when the log or its folder changed; -1 without inotify (then
  // waitMs() alone paces the follower).
  int fd() const { return inotify_.get(); }
  // Takes the pending change notes off fd().
  void DrainNotes();
  // How long a face may wait on fd() before the next Step.
  int waitMs() const;
  bool opened() const { return reader_ != nullptr; }
  bool readFailed() const { return readFailed_; }
  bool unfollowable() const { return unfollowable_; }

 private:
  // A rotated log's successor, opened as soon as it was seen so that a further
  // rotation cannot take it out of reach before it was read.
  struct Successor {
    UniqueFd fd;
    dev_t device = 0;
    ino_t inode = 0;
    Clock::time_point seenAt;
  };
  // Side files written through, never emptied; fresh ones on StartAfresh.
  class ArchiveFactory final : public OutputFileFactory {
   public:
    explicit ArchiveFactory(const bool& afresh) : afresh_(afresh) {}
    std::unique_ptr<OutputFile> Create(const std::string& path, std::string* error) override;

   private:
    const bool& afresh_;
  };

  // A regular file opened without waiting; -1 otherwise.
  static int OpenRegular(const std::string& path);
  bool LogExists();
  bool FollowableLog();
  bool Open();
  std::optional<ArchiveRecord> PrepareResume(ArchiveStart& start);
  void TakeUp(const ArchiveRecord& record);
  bool StartAt(const ArchiveRecord& record, const std::string& name);
  bool TakeUpCopy(const ArchiveRecord& record);
  static std::string FrameText(const ArchiveRecord& record);
  std::string StatePath() const;
  // A side file of the follower's that another run holds now, or "".
  std::string HeldByAnother() const;
  // The name the file read now has: the log's, or the one a rotation gave it.
  std::string CurrentName() const;
  void ReadAgain();
  bool Rewritten() const;
  // Keeps the tail of the bytes read so far, by which a rewrite is known.
  void NoteTail();
  void OpenState();
  void RecordState(bool sync);
  void Watch();
  void StartReader();
  void BecomeCurrent(int fd);
  void NoteSuccessor(const struct stat& current);
  // The name a file of the log's folder now has, found by its inode; "".
  std::string NameOf(dev_t device, ino_t inode) const;
  void Decode(std::string_view line, bool continues = false);
  void SyncIfDue();
  // After reading to the end: a truncated or replaced log. True when reading
  // should start again at once.
  bool CheckLogFile();

  std::string log_;
  RunObserver& observer_;
  bool afresh_ = false;
  bool fromBeginning_ = false;
  bool archived_;           // RAW or TLM asked for
  std::string archiveDir_;  // daily files there, or ""
  std::string namedAfter_;  // what the side files (or the state of daily files) are named after
  ArchiveFactory files_;
  DecodeSession session_;
  UniqueFd logFd_;
  UniqueFd inotify_;
  int fileWatch_ = -1;
  int folderWatch_ = -1;
  bool notedMissing_ = false;
  bool unfollowable_ = false;
  bool readFailed_ = false;
  std::unique_ptr<LineReader> reader_;
  Clock::time_point lastSync_{};
  long long linesSinceSync_ = 0;
  std::optional<Clock::time_point> switchAt_;  // a rotation waits for its old file until then
  std::deque<Successor> successors_;           // oldest first
  dev_t device_ = 0;                           // of the file read now
  ino_t inode_ = 0;
  bool growthKnown_ = false;   // since its successor appeared
  bool writerStayed_ = false;  // it still grew after kRotationGrace
  Clock::time_point lastGrowth_{};
  off_t sizeWhenReplaced_ = 0;
  long long tailEnd_ = -1;  // the offset tail_ ends at
  LogTail tail_;
  bool caughtUp_ = false;  // the last Step read to the log's end
  ArchiveStateFile stateFile_;
  ArchiveState archiveState_;
  // The synced record of the follower taken up after, while it still fits the
  // side files; none for fresh ones.
  std::optional<ArchiveRecord> takenUpSynced_;
};

}  // namespace orva
