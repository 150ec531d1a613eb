/*
 * Parses a KISS TNC's address and opens a link to it. ParseKissHost reads HOST[:PORT], or
 * [IPv6][:PORT], into a TCP target, and ParseKissDevice reads PATH[:BAUD] into a serial target.
 * OpenTncLink then opens a non-blocking TCP connection, which can time out or be cancelled through
 * cancelFd, or a raw serial device. Every failure returns false or -1 and puts a readable reason
 * in *why.
 */
#include "tnc_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orva {
namespace {

struct Speed {
  int baud;
  speed_t code;
};
// This one table both checks a baud typed by the user and maps it to the termios code.
constexpr Speed kSpeeds[] = {{1200, B1200},   {2400, B2400},     {4800, B4800},
                             {9600, B9600},   {19200, B19200},   {38400, B38400},
                             {57600, B57600}, {115200, B115200}, {230400, B230400}};

bool AllDigits(std::string_view s) {
  // The six-digit cap keeps std::stoi within int. For example, "65536" passes here and is then
  // rejected by the port range check.
  if (s.empty() || s.size() > 6) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A dead network is noticed within a minute or two rather than never: the
// TNC may just be quiet, so silence alone is no sign.
void KeepAlive(int fd) {
  const int on = 1;
  // Probes begin after 30 s of silence and are sent every 10 s; three unanswered probes drop the
  // connection about 30 + 3 × 10 = 60 s after traffic stopped.
  const int idle = 30;
  const int interval = 10;
  const int count = 3;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

int ConnectTcp(const TncTarget& target, int timeoutMs, std::string* why, int cancelFd) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &found);
      rc != 0) {
    *why = ::gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  *why = "no address";
  // Each address from getaddrinfo is tried in turn until one connects; *why keeps the reason for
  // the last failure.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      *why = std::strerror(errno);
      continue;
    }
    int error = 0;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        // The connect in progress completes when the socket becomes writable, and a byte readable
        // on cancelFd aborts the wait; the cancel is checked first, so it wins if both are ready.
        pollfd wait[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
        const int ready = ::poll(wait, 2, timeoutMs);
        socklen_t size = sizeof error;
        if (ready > 0 && (wait[1].revents & POLLIN) != 0) {
          error = ECANCELED;
        } else if (ready <= 0) {
          error = ETIMEDOUT;
        } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
          error = errno;
        }
      }
    }
    if (error != 0) {
      *why = std::strerror(error);
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  // The returned socket stays non-blocking.
  if (fd >= 0) KeepAlive(fd);
  return fd;
}

int OpenSerial(const TncTarget& target, std::string* why) {
  // Non-blocking: a device whose carrier is down must not hold the opening.
  const int fd = ::open(target.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    *why = std::string("not a serial device: ") + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  // Every byte as it comes: no line editing, no echo, no CR/LF changes, no
  // flow control characters, 8 bits without parity.
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~CRTSCTS;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  // A baud that is not in the table leaves 9600.
  speed_t speed = B9600;
  for (const Speed& s : kSpeeds) {
    if (s.baud == target.baud) speed = s.code;
  }
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    *why = std::string("cannot set the device raw: ") + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool ParseKissHost(std::string_view text, TncTarget& target, std::string* why) {
  target = TncTarget{};
  std::string_view host = text;
  std::string_view port = kDefaultKissPort;
  // "[::1]:8001" gives host "::1" and port "8001"; a bare "[::1]" keeps the default port.
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      *why = "'" + std::string(text) + "' lacks the ']' after its address";
      return false;
    }
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') {
        *why = "'" + std::string(text) + "' is no HOST:PORT";
        return false;
      }
      // "[::1]:" leaves an empty port, which AllDigits rejects.
      port = text.substr(close + 2);
    }
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    // Without brackets, more than one colon means a bare IPv6 address, whose port could not be
    // told apart from the address, so it is refused.
    if (text.find(':') != colon) {
      *why = "write an IPv6 address in brackets: [" + std::string(text) + "]:8001";
      return false;
    }
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host.empty()) {
    *why = "'" + std::string(text) + "' names no host";
    return false;
  }
  if (!AllDigits(port) || std::stoi(std::string(port)) < 1 ||
      std::stoi(std::string(port)) > 65535) {
    *why = "port '" + std::string(port) + "' is no TCP port (1 to 65535)";
    return false;
  }
  target.host = std::string(host);
  target.port = std::string(port);
  // The brackets are restored in the name, so "[::1]" becomes "[::1]:8001".
  target.name = std::string(text.starts_with('[') ? "[" + target.host + "]" : target.host) + ":" +
                target.port;
  return true;
}

bool ParseKissDevice(std::string_view text, TncTarget& target, std::string* why) {
  target = TncTarget{};
  target.serial = true;
  std::string_view path = text;
  // The last colon splits off the speed, so "/dev/ttyUSB0:9600" gives that path at 9600 baud; text
  // without a colon keeps TncTarget's default baud.
  if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    const std::string_view speed = text.substr(colon + 1);
    if (!AllDigits(speed)) {
      *why = "speed '" + std::string(speed) + "' is no number of baud";
      return false;
    }
    const int baud = std::stoi(std::string(speed));
    bool known = false;
    for (const Speed& s : kSpeeds) known = known || s.baud == baud;
    if (!known) {
      *why = "speed " + std::string(speed) +
             " is not one a serial port is set to (1200, 2400, 4800, 9600, 19200, 38400, 57600, "
             "115200, 230400)";
      return false;
    }
    target.baud = baud;
    path = text.substr(0, colon);
  }
  if (path.empty()) {
    *why = "'" + std::string(text) + "' names no device";
    return false;
  }
  target.path = std::string(path);
  target.name = target.path;
  return true;
}

// timeoutMs and cancelFd are used only for TCP; opening a serial device does not wait for a
// connection.
int OpenTncLink(const TncTarget& target, int timeoutMs, std::string* why, int cancelFd) {
  return target.serial ? OpenSerial(target, why) : ConnectTcp(target, timeoutMs, why, cancelFd);
}

}  // namespace orva
