#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include "decoder/decode_run.h"

class QSocketNotifier;
class QTimer;

namespace orva {

class LogFollower;
class WindowRunObserver;

// "Follow Log…": a log that a receiving program is still writing, read as it
// grows as orva-decode --follow reads it (rotation, truncation, a last line
// held back until its line end, side files written through). Reading never
// waits on the window's thread: a timer and the follower's change notes ask
// for what has arrived, and a long catch-up goes in steps with the window's
// events in between.
class FollowSession : public QObject {
  Q_OBJECT

 public:
  // How often the log is looked at when no change note comes.
  static constexpr int kPollMs = 40;

  FollowSession(const std::string& log, const RunSettings& settings, DecoderState& state,
                int lineLimit, QObject* parent = nullptr);
  ~FollowSession() override;

  void Start();
  // Decodes what the log holds by now (for a short while at most: the rest of
  // a long catch-up is left unread, and a message says so), takes a last line
  // without its line end as a line, completes the side files and gives the
  // end-of-run messages.
  void Stop();
  bool active() const { return active_; }
  // How long Stop goes on decoding; tests shorten it.
  void SetStopDrain(std::chrono::milliseconds drain) { stopDrain_ = drain; }
  // What arrived since the window last took it.
  WindowRunObserver& output() { return *observer_; }

 signals:
  // New lines, frames or messages are waiting in output().
  void arrived();
  // The follower could not go on (the log is no regular file, reading failed).
  void ended();

 private:
  void Step();

  std::unique_ptr<WindowRunObserver> observer_;
  std::unique_ptr<LogFollower> follower_;
  QTimer* timer_ = nullptr;
  QSocketNotifier* notes_ = nullptr;
  bool active_ = false;
  std::chrono::milliseconds stopDrain_{300};
};

}  // namespace orva
