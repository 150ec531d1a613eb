#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orva {

// Why a frame a TNC handed over was skipped.
enum class FrameSkip {
  NotData,     // a KISS command other than data, or data on a port other than 0
  Oversized,   // longer than KissDecoder::kMaxFrame
  BadEscape,   // FESC followed by neither TFEND nor TFESC
  BadAddress,  // the AX.25 address field is broken (Ax25ToTnc2)
  NotUi,       // an AX.25 frame other than a UI frame (Ax25ToTnc2)
};
inline constexpr int kFrameSkipKinds = 5;

// Splits the byte stream of a KISS TNC into frames: FEND (0xC0) between them,
// FESC TFEND and FESC TFESC for the bytes 0xC0 and 0xDB inside. Only data
// frames of port 0 are handed on, without their command byte; everything else
// is skipped and told to `skipped`.
class KissDecoder {
 public:
  // A frame longer than this (an AX.25 frame is at most a few hundred bytes)
  // is a TNC gone astray: it is dropped up to its end, never held.
  static constexpr std::size_t kMaxFrame = 2048;

  using FrameSink = std::function<void(std::string_view ax25)>;
  using SkipSink = std::function<void(FrameSkip why)>;
  KissDecoder(FrameSink frame, SkipSink skipped);

  void Feed(std::string_view bytes);
  // The connection was lost: a frame begun before it is not finished by what
  // comes after.
  void Reset();

 private:
  void EndFrame();

  FrameSink frame_;
  SkipSink skipped_;
  std::string buffer_;
  bool escaped_ = false;
  bool oversized_ = false;
  bool badEscape_ = false;
};

}  // namespace orva
