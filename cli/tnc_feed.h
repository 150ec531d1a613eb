#pragma once

#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "decoder/unique_fd.h"
#include "tnc/kiss_decoder.h"
#include "tnc/tnc_link.h"

namespace orva {

// A KISS TNC read as a receiver's live feed: a thread of its own keeps the
// link open (connecting again with a growing pause, up to 30 s, when the TNC
// goes away), turns each UI frame into a log line stamped with the time it
// was received ("YYYY-MM-DD HH:MM:SS " in UTC, as the program reads it back)
// and hands the lines on through a socket, which the run reads as it reads
// live standard input. A lost link and its return are said once each on
// stderr; frames the TNC handed over are never lost to a reconnection.
class TncFeed {
 public:
  TncFeed(TncTarget target, std::FILE* err);
  ~TncFeed();
  TncFeed(const TncFeed&) = delete;
  TncFeed& operator=(const TncFeed&) = delete;

  // Starts the thread; the descriptor the lines are read from, -1 (with the
  // message given) when none could be made.
  int Start();
  // Ends the thread; what it had not handed on is handed on first (for at most
  // two seconds) and the run's end of the socket then ends. A stop signal does
  // the same through StdinStop.
  void Stop();

  long long frames() const { return frames_; }
  // How many frames were skipped, by FrameSkip.
  std::array<long long, kFrameSkipKinds> skipped() const;
  // The run's one line about skipped frames, "" when none was.
  std::string SkippedText() const;

 private:
  void Run();
  // Reads the TNC until the stop; lines may still be pending then.
  void RunLink();
  // Waits until the link or the stop says something; false on a stop.
  bool WaitFor(int fd, short events, int timeoutMs);
  bool Pause(int ms);
  bool HandOn();
  void Frame(std::string_view ax25);

  TncTarget target_;
  std::FILE* err_;
  UniqueFd lines_;  // the run's end of the socket
  UniqueFd feed_;   // the thread's end
  UniqueFd stopRead_;
  UniqueFd stopWrite_;
  std::thread thread_;
  std::string pending_;  // lines not yet handed on
  std::atomic<long long> frames_{0};
  std::array<std::atomic<long long>, kFrameSkipKinds> skipped_{};
};

}  // namespace orva
