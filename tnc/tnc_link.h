#pragma once

#include <string>
#include <string_view>

namespace orva {

// Where a KISS TNC is reached: a TCP port (Dire Wolf's KISSPORT and other
// software TNCs) or a serial device (a hardware TNC, Dire Wolf's pseudo
// terminal).
struct TncTarget {
  bool serial = false;
  std::string host;  // TCP
  std::string port;  // TCP, a number
  std::string path;  // serial
  int baud = 9600;   // serial
  std::string name;  // as the messages call it: "127.0.0.1:8001", "/dev/ttyUSB0"
};

inline constexpr std::string_view kDefaultKissPort = "8001";
inline constexpr int kDefaultBaud = 9600;

// "HOST:PORT", "HOST" (port 8001), "[::1]:8001". False with *why when it is none.
bool ParseKissHost(std::string_view text, TncTarget& target, std::string* why);
// "PATH:BAUD" or "PATH" (9600 baud). False with *why for an unknown speed.
bool ParseKissDevice(std::string_view text, TncTarget& target, std::string* why);

// Opens the link: a TCP connection (given up after timeoutMs, or as soon as
// cancelFd, when not -1, becomes readable) or the serial device set raw at its
// speed. Returns the descriptor (close-on-exec), or -1 with *why.
int OpenTncLink(const TncTarget& target, int timeoutMs, std::string* why, int cancelFd = -1);

}  // namespace orva
