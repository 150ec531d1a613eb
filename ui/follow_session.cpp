#include "follow_session.h"

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

#include "station/log_follower.h"
#include "window_run_observer.h"

namespace orva {

namespace {

// Lines decoded in one step: a long catch-up hands the window back between
// steps, so that it keeps drawing and taking input.
constexpr long kStepLines = 2000;

}  // namespace

FollowSession::FollowSession(const std::string& log, const RunSettings& settings,
                             DecoderState& state, int lineLimit, QObject* parent)
    : QObject(parent),
      observer_(std::make_unique<WindowRunObserver>(lineLimit)),
      follower_(std::make_unique<LogFollower>(log, settings, state, *observer_)),
      timer_(new QTimer(this)) {
  follower_->ReadFromBeginning();
  timer_->setInterval(kPollMs);
  connect(timer_, &QTimer::timeout, this, &FollowSession::Step);
}

FollowSession::~FollowSession() = default;

void FollowSession::Start() {
  active_ = true;
  timer_->start();
  Step();
}

void FollowSession::Step() {
  if (!active_) return;
  const LogFollower::Status status = follower_->Step(kStepLines);
  // The change notes come once the log is open (or its folder watched).
  if (notes_ == nullptr && follower_->fd() >= 0) {
    notes_ = new QSocketNotifier(follower_->fd(), QSocketNotifier::Read, this);
    connect(notes_, &QSocketNotifier::activated, this, [this] {
      follower_->DrainNotes();
      Step();
    });
  }
  emit arrived();
  if (status == LogFollower::Status::Ended) {
    active_ = false;
    timer_->stop();
    follower_->Finish();
    emit arrived();
    emit ended();
    return;
  }
  // More waits: the rest comes after the window's own events. One timer for
  // every next step, so that ticks and change notes during a catch-up start
  // no second chain of steps.
  timer_->start(status == LogFollower::Status::More ? 0 : kPollMs);
}

void FollowSession::Stop() {
  if (!active_) return;
  active_ = false;
  timer_->stop();
  if (notes_ != nullptr) notes_->setEnabled(false);
  if (!follower_->readFailed()) {
    // The user asked to stop: what arrived is decoded for a short while, not
    // a whole catch-up of a long log with the window frozen meanwhile.
    const auto until = std::chrono::steady_clock::now() + stopDrain_;
    bool cut = false;
    while (follower_->ReadSome(kStepLines)) {
      if (std::chrono::steady_clock::now() > until) {
        cut = true;
        break;
      }
    }
    if (cut) {
      observer_->Notice(
          "Following stopped before the end of the log: the rest of it was not "
          "read, and its side files hold the lines up to there.\n");
    } else {
      follower_->TakeHeldLine();
    }
  }
  follower_->Finish();
  emit arrived();
}

}  // namespace orva
