#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/decode_run.h"
#include "decoder/line_reader.h"
#include "decoder/unique_fd.h"

namespace orva {

// Follows a log that a receiving program is still writing: waits for it to
// appear, decodes what it holds and then what is appended, reads a renamed
// log on to its end before taking up its successor, starts again on a
// truncated one, and keeps the side files written through and synced.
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
  bool LogExists();
  bool FollowableLog();
  bool Open();
  void Watch();
  void StartReader();
  void Decode(std::string_view line, bool continues = false);
  void SyncIfDue();
  // After reading to the end: a truncated or replaced log. True when reading
  // should start again at once.
  bool CheckLogFile();

  std::string log_;
  RunObserver& observer_;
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
  std::optional<Clock::time_point> switchAt_;    // a rotation waits for its old file until then
  std::optional<Clock::time_point> replacedAt_;  // when the log's successor was first seen
  Clock::time_point lastGrowth_{};
  off_t sizeWhenReplaced_ = 0;
};

}  // namespace orva
