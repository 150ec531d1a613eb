#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "decoder/log_time.h"

namespace orva {

// How far a report may come behind the highest number of its pass and still be
// a late one (reordering or a duplicate), and how far a step down to 000 or
// 001 may reach and still be a wrap with a gap rather than a reset.
inline constexpr int kShortStep = 10;
// A pass ends after a silence longer than this (seconds), unless told otherwise.
inline constexpr long long kDefaultPassGap = 600;

// A report's "T#" sequence counts from 000 to 999; a base-91 one from 0 to 8280.
inline constexpr int kThreeDigitModulus = 1000;
inline constexpr int kBase91Modulus = 91 * 91;
// Each list of a tracker (gaps, duplicates, resets) keeps at most this many
// entries, so that a hostile log cannot make it grow without bound; the counts
// go on, and the entries left out are counted too.
inline constexpr std::size_t kSequenceListLimit = 50000;
// A tracker lists at most this many passes; the silences of a longer log end
// passes that are only added into the whole.
inline constexpr std::size_t kPassLimit = 1000;

// Numbers first, first + 1, … (after the highest comes 0), count of them.
struct SequenceGap {
  int first = 0;
  int count = 0;
  std::optional<UtcTime> time;  // when the report after the gap was received
  // Which gap of its tracker this is, counted from 1; the pieces a late report
  // leaves of it keep the number. The same numbers may go missing again
  // after a wrap, and a log without times tells the two apart by this alone.
  long long opened = 0;
};
struct SequenceDuplicate {
  int number = 0;
  std::optional<UtcTime> time;
};
struct SequenceReset {
  int from = 0;  // the number before the counter started again
  int to = 0;
  std::optional<UtcTime> time;
};

// The continuity of one pass of one sender, or of all its passes together.
struct PassSummary {
  std::optional<UtcTime> firstTime;
  std::optional<UtcTime> lastTime;
  int firstSequence = -1;  // the first and last numeric sequence received; -1 when none was
  int lastSequence = -1;
  long long reports = 0;
  long long inOrder = 0;    // one more than the highest number before (the first of a pass too)
  long long missing = 0;    // numbers never received, summed over `gaps`
  long long reordered = 0;  // late reports that filled a gap or came before the pass's first
  long long duplicates = 0;
  long long resets = 0;
  long long wraps = 0;               // steps across 999 to 000 that are no reset
  long long nonNumeric = 0;          // sequence fields that are not three digits
  int modulus = kThreeDigitModulus;  // the counter's range: 1000, or 8281 for base-91
  // Entries beyond kSequenceListLimit, counted but not listed.
  long long gapsNotListed = 0;
  long long duplicatesNotListed = 0;
  long long resetsNotListed = 0;
  std::vector<SequenceGap> gaps;
  std::vector<SequenceDuplicate> duplicateList;
  std::vector<SequenceReset> resetList;
};

// The continuity rule over the reports of one sender, in the order received.
// A pass ends when no report came for longer than the pass gap; continuity is
// not carried across that silence. Within a pass, with d how far the number is
// ahead of the pass's highest number so far (counting on from 999 to 000):
//   d = 0                            a duplicate
//   up to kShortStep behind          late: it fills a missing number
//                                    (reordered), or it was received before (a
//                                    duplicate)
//   000 or 001 below the highest,    a reset: the counter started again
//   more than kShortStep ahead
//   any other d                      d - 1 numbers are missing (one gap); when
//                                    the step passes 999 it is also a wrap
// The first report of a later pass is a reset when it is 000 or 001 and lower
// than the last number of the pass before; otherwise it starts afresh.
class SequenceTracker {
 public:
  explicit SequenceTracker(long long passGapSeconds = kDefaultPassGap) : passGap_(passGapSeconds) {}

  // A report's three-character sequence field and when it was received.
  void Add(std::string_view field, const std::optional<UtcTime>& time);
  // A sequence number of a counter from 0 to modulus - 1 (-1: none numeric).
  // A counter of another range than the one before starts a new pass: the
  // two say nothing of each other.
  void AddNumber(long long number, int modulus, const std::optional<UtcTime>& time);

  // The passes listed: the first kPassLimit - 1 and the current one.
  const std::vector<PassSummary>& passes() const { return passes_; }
  // Passes ended beyond kPassLimit, in the whole but not listed.
  long long passesNotListed() const { return passesNotListed_; }
  long long passCount() const { return static_cast<long long>(passes_.size()) + passesNotListed_; }
  // Every pass added up, lists joined in order.
  PassSummary Whole() const;

 private:
  void StartPass(const std::optional<UtcTime>& time, int modulus);
  void ListGap(PassSummary& pass, const SequenceGap& gap);
  void ListDuplicate(PassSummary& pass, int n, const std::optional<UtcTime>& time);
  void ListReset(PassSummary& pass, const SequenceReset& reset);
  void Step(int n, const std::optional<UtcTime>& time);
  void FillLate(int n, PassSummary& pass);

  long long passGap_;
  long long gapsOpened_ = 0;
  std::vector<PassSummary> passes_;
  // The passes beyond kPassLimit, added up.
  PassSummary unlisted_;
  long long passesNotListed_ = 0;
  std::optional<UtcTime> lastTime_;
  int head_ = -1;  // the highest number of the current pass, counting across wraps
  int lastOfPreviousPass_ = -1;
  int modulus_ = kThreeDigitModulus;
  // Within the current pass: which numbers were received, which are missing.
  std::vector<bool> received_ = std::vector<bool>(kThreeDigitModulus);
  std::vector<bool> missing_ = std::vector<bool>(kThreeDigitModulus);
};

}  // namespace orva
