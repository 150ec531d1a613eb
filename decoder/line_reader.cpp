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

LineReader::LineReader(int fd, std::size_t blockSize) : fd_(fd), buffer_(blockSize) {}

bool LineReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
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
      if (begin_ == end_ || holdPartial_) return false;
      line = std::string_view(data + begin_, end_ - begin_);
      begin_ = end_;
      return true;
    }
    if (!Fill()) return false;
  }
}

bool LineReader::TakeHeldLine(std::string_view& line) {
  if (!eof_ || !holdPartial_ || error_ != 0 || begin_ == end_) return false;
  holdPartial_ = false;
  const bool taken = Next(line);
  holdPartial_ = true;
  return taken;
}

}  // namespace orva
