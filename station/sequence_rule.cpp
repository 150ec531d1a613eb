#include "sequence_rule.h"

#include <algorithm>

namespace orva {
namespace {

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
void Join(std::vector<T>& to, const std::vector<T>& from, long long& notListed) {
  const std::size_t room = to.size() < kSequenceListLimit ? kSequenceListLimit - to.size() : 0;
  const std::size_t taken = std::min(room, from.size());
  to.insert(to.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(taken));
  notListed += static_cast<long long>(from.size() - taken);
}

void AddPass(PassSummary& whole, const PassSummary& pass);

}  // namespace

void SequenceTracker::StartPass(const std::optional<UtcTime>& time, int modulus) {
  if (modulus != modulus_) lastOfPreviousPass_ = -1;
  if (!passes_.empty() && passes_.back().lastSequence >= 0 && modulus == modulus_)
    lastOfPreviousPass_ = passes_.back().lastSequence;
  if (passes_.size() >= kPassLimit) {
    // The pass that ends is only added into the whole; the new one takes its place.
    AddPass(unlisted_, passes_.back());
    ++passesNotListed_;
    passes_.back() = PassSummary{};
  } else {
    passes_.emplace_back();
  }
  passes_.back().firstTime = time;
  passes_.back().modulus = modulus;
  head_ = -1;
  if (modulus != modulus_) {
    modulus_ = modulus;
    received_.assign(static_cast<std::size_t>(modulus), false);
    missing_.assign(static_cast<std::size_t>(modulus), false);
  } else {
    std::fill(received_.begin(), received_.end(), false);
    std::fill(missing_.begin(), missing_.end(), false);
  }
}

void SequenceTracker::ListGap(PassSummary& pass, const SequenceGap& gap) {
  if (pass.gaps.size() < kSequenceListLimit) {
    pass.gaps.push_back(gap);
  } else {
    ++pass.gapsNotListed;
  }
}

void SequenceTracker::ListDuplicate(PassSummary& pass, int n, const std::optional<UtcTime>& time) {
  if (pass.duplicateList.size() < kSequenceListLimit) {
    pass.duplicateList.push_back({n, time});
  } else {
    ++pass.duplicatesNotListed;
  }
}

void SequenceTracker::ListReset(PassSummary& pass, const SequenceReset& reset) {
  if (pass.resetList.size() < kSequenceListLimit) {
    pass.resetList.push_back(reset);
  } else {
    ++pass.resetsNotListed;
  }
}

void SequenceTracker::Add(std::string_view field, const std::optional<UtcTime>& time) {
  AddNumber(SequenceNumber(field), kThreeDigitModulus, time);
}

void SequenceTracker::AddNumber(long long number, int modulus, const std::optional<UtcTime>& time) {
  // Only a silence measured between two received times ends a pass: a report
  // without a time belongs to the pass it came in.
  const bool silence = time && lastTime_ && time->seconds - lastTime_->seconds > passGap_;
  // A number of another counter's range: continuity is not carried over.
  const bool otherCounter = number >= 0 && number < modulus && modulus != modulus_ &&
                            !passes_.empty() && passes_.back().firstSequence >= 0;
  if (passes_.empty() || silence || otherCounter) {
    StartPass(time, number >= 0 && number < modulus ? modulus : modulus_);
  } else if (number >= 0 && number < modulus && modulus != modulus_) {
    // The pass's first number sets its counter's range.
    passes_.back().modulus = modulus;
    modulus_ = modulus;
    received_.assign(static_cast<std::size_t>(modulus), false);
    missing_.assign(static_cast<std::size_t>(modulus), false);
  }
  PassSummary& pass = passes_.back();
  ++pass.reports;
  if (time) {
    if (!pass.firstTime) pass.firstTime = time;
    pass.lastTime = time;
    lastTime_ = time;
  }
  if (number < 0 || number >= modulus) {
    ++pass.nonNumeric;
    return;
  }
  const int n = static_cast<int>(number);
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
      ListReset(pass, {lastOfPreviousPass_, n, time});
    } else {
      ++pass.inOrder;
    }
    head_ = n;
    received_[static_cast<std::size_t>(n)] = true;
    return;
  }
  const int d = (n - head_ + modulus_) % modulus_;
  if (d == 0) {
    ++pass.duplicates;
    ListDuplicate(pass, n, time);
    return;
  }
  if (d >= modulus_ - kShortStep) {
    if (received_[static_cast<std::size_t>(n)]) {
      ++pass.duplicates;
      ListDuplicate(pass, n, time);
    } else {
      FillLate(n, pass);
    }
    return;
  }
  if (n <= 1 && n < head_ && d > kShortStep) {
    ++pass.resets;
    ListReset(pass, {head_, n, time});
    std::fill(received_.begin(), received_.end(), false);
    std::fill(missing_.begin(), missing_.end(), false);
    head_ = n;
    received_[static_cast<std::size_t>(n)] = true;
    return;
  }
  if (d == 1) {
    ++pass.inOrder;
  } else {
    const int first = (head_ + 1) % modulus_;
    pass.missing += d - 1;
    ListGap(pass, {first, d - 1, time, ++gapsOpened_});
    for (int k = 0; k < d - 1; ++k) {
      const auto m = static_cast<std::size_t>((first + k) % modulus_);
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
    const int offset = (n - gap->first + modulus_) % modulus_;
    if (offset >= gap->count) continue;
    const SequenceGap after{(n + 1) % modulus_, gap->count - offset - 1, gap->time, gap->opened};
    gap->count = offset;
    auto at = gap.base();  // just after *gap
    if (after.count > 0) at = pass.gaps.insert(at, after);
    if (offset == 0) pass.gaps.erase(std::prev(at));
    return;
  }
}

namespace {

// One pass added into a sum of passes.
void AddPass(PassSummary& whole, const PassSummary& pass) {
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
  whole.modulus = pass.modulus;
  whole.gapsNotListed += pass.gapsNotListed;
  whole.duplicatesNotListed += pass.duplicatesNotListed;
  whole.resetsNotListed += pass.resetsNotListed;
  Join(whole.gaps, pass.gaps, whole.gapsNotListed);
  Join(whole.duplicateList, pass.duplicateList, whole.duplicatesNotListed);
  Join(whole.resetList, pass.resetList, whole.resetsNotListed);
}

}  // namespace

PassSummary SequenceTracker::Whole() const {
  PassSummary whole;
  for (std::size_t i = 0; i < passes_.size(); ++i) {
    // The passes not listed came between the listed ones and the current one.
    if (i + 1 == passes_.size() && passesNotListed_ > 0) AddPass(whole, unlisted_);
    AddPass(whole, passes_[i]);
  }
  return whole;
}

}  // namespace orva
