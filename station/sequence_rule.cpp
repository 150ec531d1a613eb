#include "sequence_rule.h"

#include <algorithm>

namespace orva {
namespace {

constexpr int kModulus = 1000;

// The three digits of a sequence field, or -1 when it is anything else.
int SequenceNumber(std::string_view field) {
  if (field.size() != 3) return -1;
  int n = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

template <typename T>
void Join(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

void SequenceTracker::StartPass(const std::optional<UtcTime>& time) {
  if (!passes_.empty() && passes_.back().lastSequence >= 0)
    lastOfPreviousPass_ = passes_.back().lastSequence;
  passes_.emplace_back();
  passes_.back().firstTime = time;
  head_ = -1;
  std::fill(received_.begin(), received_.end(), false);
  std::fill(missing_.begin(), missing_.end(), false);
}

void SequenceTracker::Add(std::string_view field, const std::optional<UtcTime>& time) {
  // Only a silence measured between two received times ends a pass: a report
  // without a time belongs to the pass it came in.
  const bool silence = time && lastTime_ && time->seconds - lastTime_->seconds > passGap_;
  if (passes_.empty() || silence) StartPass(time);
  PassSummary& pass = passes_.back();
  ++pass.reports;
  if (time) {
    if (!pass.firstTime) pass.firstTime = time;
    pass.lastTime = time;
    lastTime_ = time;
  }
  const int n = SequenceNumber(field);
  if (n < 0) {
    ++pass.nonNumeric;
    return;
  }
  if (pass.firstSequence < 0) pass.firstSequence = n;
  pass.lastSequence = n;
  Step(n, time);
}

void SequenceTracker::Step(int n, const std::optional<UtcTime>& time) {
  PassSummary& pass = passes_.back();
  if (head_ < 0) {
    // The first number of a pass: a step down to 000 or 001 after the
    // silence is the counter starting again; anything else starts afresh.
    if (lastOfPreviousPass_ >= 0 && n <= 1 && n < lastOfPreviousPass_) {
      ++pass.resets;
      pass.resetList.push_back({lastOfPreviousPass_, n, time});
    } else {
      ++pass.inOrder;
    }
    head_ = n;
    received_[static_cast<std::size_t>(n)] = true;
    return;
  }
  const int d = (n - head_ + kModulus) % kModulus;
  if (d == 0) {
    ++pass.duplicates;
    pass.duplicateList.push_back({n, time});
    return;
  }
  if (d >= kModulus - kShortStep) {
    if (received_[static_cast<std::size_t>(n)]) {
      ++pass.duplicates;
      pass.duplicateList.push_back({n, time});
    } else {
      FillLate(n, pass);
    }
    return;
  }
  if (n <= 1 && n < head_ && d > kShortStep) {
    ++pass.resets;
    pass.resetList.push_back({head_, n, time});
    std::fill(received_.begin(), received_.end(), false);
    std::fill(missing_.begin(), missing_.end(), false);
    head_ = n;
    received_[static_cast<std::size_t>(n)] = true;
    return;
  }
  if (d == 1) {
    ++pass.inOrder;
  } else {
    const int first = (head_ + 1) % kModulus;
    pass.missing += d - 1;
    pass.gaps.push_back({first, d - 1, time, ++gapsOpened_});
    for (int k = 0; k < d - 1; ++k) {
      const auto m = static_cast<std::size_t>((first + k) % kModulus);
      missing_[m] = true;
      received_[m] = false;
    }
  }
  if (n < head_) ++pass.wraps;
  head_ = n;
  received_[static_cast<std::size_t>(n)] = true;
  missing_[static_cast<std::size_t>(n)] = false;
}

// A report shortly behind the highest number: it fills its gap, or it was sent
// before the first report of the pass that was received.
void SequenceTracker::FillLate(int n, PassSummary& pass) {
  ++pass.reordered;
  received_[static_cast<std::size_t>(n)] = true;
  if (!missing_[static_cast<std::size_t>(n)]) return;
  missing_[static_cast<std::size_t>(n)] = false;
  --pass.missing;
  for (auto gap = pass.gaps.rbegin(); gap != pass.gaps.rend(); ++gap) {
    const int offset = (n - gap->first + kModulus) % kModulus;
    if (offset >= gap->count) continue;
    const SequenceGap after{(n + 1) % kModulus, gap->count - offset - 1, gap->time, gap->opened};
    gap->count = offset;
    auto at = gap.base();  // just after *gap
    if (after.count > 0) at = pass.gaps.insert(at, after);
    if (offset == 0) pass.gaps.erase(std::prev(at));
    return;
  }
}

PassSummary SequenceTracker::Whole() const {
  PassSummary whole;
  for (const PassSummary& pass : passes_) {
    if (!whole.firstTime) whole.firstTime = pass.firstTime;
    if (pass.lastTime) whole.lastTime = pass.lastTime;
    if (whole.firstSequence < 0) whole.firstSequence = pass.firstSequence;
    if (pass.lastSequence >= 0) whole.lastSequence = pass.lastSequence;
    whole.reports += pass.reports;
    whole.inOrder += pass.inOrder;
    whole.missing += pass.missing;
    whole.reordered += pass.reordered;
    whole.duplicates += pass.duplicates;
    whole.resets += pass.resets;
    whole.wraps += pass.wraps;
    whole.nonNumeric += pass.nonNumeric;
    Join(whole.gaps, pass.gaps);
    Join(whole.duplicateList, pass.duplicateList);
    Join(whole.resetList, pass.resetList);
  }
  return whole;
}

}  // namespace orva
