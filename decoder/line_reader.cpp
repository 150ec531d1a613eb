#include "line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orva {
namespace {

std::size_t FindByte(const char* data, std::size_t from, std::size_t to, char byte) {
  const void* hit = std::memchr(data + from, byte, to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : to;
}

}  // namespace

LineReader::LineReader(int fd, std::size_t blockSize, std::size_t maxLine)
    : fd_(fd), maxLine_(std::max(maxLine, blockSize)), buffer_(blockSize) {}

bool LineReader::Fill() {
  if (beforeRead_) beforeRead_();
  if (begin_ > 0) {
    base_ += static_cast<long long>(begin_);
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(std::min(buffer_.size() * 2, maxLine_));
  crKnown_ = lfKnown_ = false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return true;
    }
    if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
}

bool LineReader::Next(std::string_view& line) {
  continues_ = false;
  if (error_ != 0) return false;
  for (;;) {
    if (skipLf_) {
      if (begin_ < end_) {
        if (buffer_[begin_] == '\n') ++begin_;
        skipLf_ = false;
      } else if (!eof_) {
        if (!Fill()) return false;
        continue;
      } else if (holdPartial_) {
        return false;  // the LF may still come
      } else {
        skipLf_ = false;
      }
    }
    const char* data = buffer_.data();
    if (!crKnown_ || nextCr_ < begin_) {
      nextCr_ = FindByte(data, begin_, end_, '\r');
      crKnown_ = true;
    }
    if (!lfKnown_ || nextLf_ < begin_) {
      nextLf_ = FindByte(data, begin_, end_, '\n');
      lfKnown_ = true;
    }
    const std::size_t stop = std::min(nextCr_, nextLf_);
    if (stop < end_) {
      midLine_ = false;
      line = std::string_view(data + begin_, stop - begin_);
      begin_ = stop + 1;
      if (data[stop] == '\r') {
        if (begin_ < end_) {
          if (data[begin_] == '\n') ++begin_;
        } else {
          skipLf_ = true;
        }
      }
      return true;
    }
    if (eof_) {
      // A long line whose pieces have gone out ends here, even with no byte
      // left for its last piece.
      if ((begin_ == end_ && !midLine_) || holdPartial_) return false;
      line = std::string_view(data + begin_, end_ - begin_);
      begin_ = end_;
      midLine_ = false;
      return true;
    }
    // No line end in a full buffer of the largest size: this much of the line
    // goes out as a piece rather than growing the buffer without bound. The
    // piece holds no CR, so no CR LF is split.
    if (end_ - begin_ >= maxLine_) {
      line = std::string_view(data + begin_, end_ - begin_);
      begin_ = end_;
      continues_ = true;
      midLine_ = true;
      return true;
    }
    if (!Fill()) return false;
  }
}

bool LineReader::TakeHeldLine(std::string_view& line) {
  if (!eof_ || !holdPartial_ || error_ != 0 || (begin_ == end_ && !midLine_)) return false;
  holdPartial_ = false;
  const bool taken = Next(line);
  holdPartial_ = true;
  return taken;
}

}  // namespace orva
