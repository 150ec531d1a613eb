/*
 * Turns a KISS byte stream into frames. Feed unescapes bytes into buffer_ until a FEND, then
 * EndFrame either hands the frame on or reports why it was skipped, and Reset clears the buffer
 * and flags. The flags persist between Feed calls, so a frame can arrive split over any number of
 * chunks.
 */
#include "kiss_decoder.h"

namespace orva {
namespace {

constexpr char kFend = '\xC0';
constexpr char kFesc = '\xDB';
constexpr char kTfend = '\xDC';
constexpr char kTfesc = '\xDD';
// The command byte: the port in the high nibble, the command in the low one.
constexpr char kDataOnPort0 = '\x00';

}  // namespace

KissDecoder::KissDecoder(FrameSink frame, SkipSink skipped)
    : frame_(std::move(frame)), skipped_(std::move(skipped)) {
  buffer_.reserve(kMaxFrame);
}

void KissDecoder::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == kFend) {
      EndFrame();
      continue;
    }
    // Once a frame is oversized, every byte up to the next FEND is dropped.
    if (oversized_) continue;
    char byte = c;
    if (escaped_) {
      escaped_ = false;
      if (c == kTfend) {
        byte = kFend;
      } else if (c == kTfesc) {
        byte = kFesc;
      } else {
        // The byte is still stored; the frame is only rejected when it ends.
        badEscape_ = true;
      }
    } else if (c == kFesc) {
      escaped_ = true;
      continue;
    }
    if (buffer_.size() >= kMaxFrame) {
      oversized_ = true;
      buffer_.clear();
      continue;
    }
    buffer_.push_back(byte);
  }
}

void KissDecoder::Reset() {
  buffer_.clear();
  escaped_ = false;
  oversized_ = false;
  badEscape_ = false;
}

void KissDecoder::EndFrame() {
  const bool oversized = oversized_;
  // A FESC left unresolved right before the FEND also counts as a bad escape.
  const bool badEscape = badEscape_ || escaped_;
  const bool empty = buffer_.empty();
  std::string_view frame = buffer_;
  // Back-to-back FENDs (a TNC's way of starting clean) are no frame.
  if (oversized) {
    skipped_(FrameSkip::Oversized);
  } else if (!empty && badEscape) {
    skipped_(FrameSkip::BadEscape);
  } else if (!empty && frame.front() != kDataOnPort0) {
    skipped_(FrameSkip::NotData);
  } else if (!empty) {
    // The view points into buffer_, so it is valid only during the frame_ call; Reset clears the
    // buffer right after.
    frame.remove_prefix(1);
    frame_(frame);
  }
  Reset();
}

}  // namespace orva
