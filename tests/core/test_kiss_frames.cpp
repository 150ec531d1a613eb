// The TNC's byte stream: KISS frames split and unescaped, AX.25 UI frames
// turned into the text receivers log, and everything else skipped and counted.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "decoder/safe_text.h"
#include "tnc/ax25_frame.h"
#include "tnc/kiss_decoder.h"
#include "tnc/tnc_link.h"

namespace orva {
namespace {

// One address as AX.25 carries it: six characters shifted left, padded with
// blanks, then the SSID byte (bit 7: repeated, bit 0: the last address).
std::string Address(const std::string& call, int ssid, bool repeated = false, bool last = false) {
  std::string a;
  // Calls shorter than six characters are padded with blanks and longer ones are cut at six. Each
  // byte is shifted left so that bit 0 stays free for the end-of-address flag; 'A' (0x41) becomes
  // 0x82.
  for (std::size_t i = 0; i < 6; ++i)
    a.push_back(static_cast<char>((i < call.size() ? call[i] : ' ') << 1));
  // 0x60 sets the two reserved bits, and the SSID sits in bits 1 to 4. For example, SSID 1 on the
  // last address gives 0x60 | 0x02 | 0x01 = 0x63, and SSID 15 gives 0x7E before the flags.
  a.push_back(static_cast<char>(0x60 | (ssid << 1) | (repeated ? 0x80 : 0) | (last ? 1 : 0)));
  return a;
}

// AX.25 control byte 0x03 (UI) followed by PID 0xF0 (no layer 3); the P/F case uses 0x13, which is
// the same UI frame with bit 4 set.
const std::string kUi = "\x03\xF0";

// KISS around a frame: FEND, data on port 0, the frame escaped, FEND.
std::string Kiss(const std::string& frame, char command = '\x00') {
  std::string out = "\xC0";
  // The KISS command byte carries the port in its high nibble and the command in its low one: 0x00
  // is data on port 0, 0x10 is data on port 1, and 0x01 is TXDELAY.
  out.push_back(command);
  for (const char c : frame) {
    // FEND and FESC inside the data become FESC TFEND and FESC TFESC, so the decoder never meets a
    // frame end before the real one.
    if (c == '\xC0') {
      out += "\xDB\xDC";
    } else if (c == '\xDB') {
      out += "\xDB\xDD";
    } else {
      out.push_back(c);
    }
  }
  return out + "\xC0";
}

// One byte stream with the lines it must yield and the skip reasons in the order they are raised,
// whether raised by the KISS layer or by the AX.25 one.
struct FrameCase {
  const char* what;
  std::string bytes;               // as the TNC sends them
  std::vector<std::string> lines;  // what is handed on
  std::vector<FrameSkip> skipped;
};

// The source here lacks the last-address flag, so digipeater addresses can follow it; whatever is
// appended must set the flag on its final address.
const std::string kOrva = Address("APRS", 0) + Address("ORVA", 1);

// In the case "no last address", only the eleventh address carries the flag, so none of the first
// ten ends the list.
std::vector<FrameCase> Cases() {
  return {
      {"a plain UI frame",
       Kiss(Address("APRS", 0) + Address("ORVA", 1, false, true) + kUi + "T#001,1"),
       {"ORVA-1>APRS:T#001,1"},
       {}},
      {"SSIDs on both, P/F bit set",
       Kiss(Address("APZ", 15) + Address("W1AW", 11, false, true) + "\x13\xF0" + "x"),
       {"W1AW-11>APZ-15:x"},
       {}},
      {"digipeaters, the last repeated one starred",
       Kiss(kOrva + Address("WIDE1", 0, true) + Address("N0TEST", 2, true) +
            Address("WIDE2", 1, false, true) + kUi + "T#002"),
       {"ORVA-1>APRS,WIDE1,N0TEST-2*,WIDE2-1:T#002"},
       {}},
      {"a digipeater not yet used",
       Kiss(kOrva + Address("ARISS", 0, false, true) + kUi + "x"),
       {"ORVA-1>APRS,ARISS:x"},
       {}},
      {"FEND and FESC inside, escaped",
       Kiss(Address("APRS", 0) + Address("ORVA", 1, false, true) + kUi +
            "a\xC0"
            "b\xDB"
            "c"),
       {"ORVA-1>APRS:a\xC0"
        "b\xDB"
        "c"},
       {}},
      {"line ends and NUL in the info, as direwolf shows them",
       Kiss(Address("APRS", 0) + Address("ORVA", 1, false, true) + kUi +
            std::string("a\r\n\0b", 5)),
       {"ORVA-1>APRS:a<0x0d><0x0a><0x00>b"},
       {}},
      {"two frames in one read, empty frames between",
       "\xC0\xC0" + Kiss(Address("APRS", 0) + Address("ORVA", 1, false, true) + kUi + "1") +
           Kiss(Address("APRS", 0) + Address("ORVA", 2, false, true) + kUi + "2"),
       {"ORVA-1>APRS:1", "ORVA-2>APRS:2"},
       {}},
      {"a lower-case callsign",
       Kiss(Address("APRS", 0) + Address("orva", 1, false, true) + kUi + "x"),
       {},
       {FrameSkip::BadAddress}},
      {"a blank inside a callsign",
       Kiss(Address("APRS", 0) + Address("OR VA", 1, false, true) + kUi + "x"),
       {},
       {FrameSkip::BadAddress}},
      {"no last address",
       Kiss(Address("APRS", 0) + Address("ORVA", 1) + Address("A", 0) + Address("B", 0) +
            Address("C", 0) + Address("D", 0) + Address("E", 0) + Address("F", 0) +
            Address("G", 0) + Address("H", 0) + Address("I", 0, false, true) + kUi + "x"),
       {},
       {FrameSkip::BadAddress}},
      {"one address only",
       Kiss(Address("APRS", 0, false, true) + kUi + "x"),
       {},
       {FrameSkip::BadAddress}},
      {"shorter than its addresses", Kiss("\x82\xa0"), {}, {FrameSkip::BadAddress}},
      {"an I frame",
       Kiss(Address("APRS", 0) + Address("ORVA", 1, false, true) + std::string("\x00\xF0x", 3)),
       {},
       {FrameSkip::NotUi}},
      {"a UI frame without its PID",
       Kiss(Address("APRS", 0) + Address("ORVA", 1, false, true) + "\x03"),
       {},
       {FrameSkip::NotUi}},
      {"a KISS command (TXDELAY)", Kiss("\x32", '\x01'), {}, {FrameSkip::NotData}},
      {"data on port 1",
       Kiss(Address("APRS", 0) + Address("ORVA", 1, false, true) + kUi + "x", '\x10'),
       {},
       {FrameSkip::NotData}},
      {"a broken escape", std::string("\xC0\x00\xDB\x41\xC0", 5), {}, {FrameSkip::BadEscape}},
      {"oversized, then a good frame",
       std::string("\xC0\x00", 2) + std::string(KissDecoder::kMaxFrame + 10, 'A') +
           Kiss(Address("APRS", 0) + Address("ORVA", 1, false, true) + kUi + "ok"),
       {"ORVA-1>APRS:ok"},
       {FrameSkip::Oversized}},
  };
}

// Feeds the bytes one way: whole, or byte by byte (a TCP stream cuts anywhere).
void Decode(const std::string& bytes, bool byteByByte, std::vector<std::string>& lines,
            std::vector<FrameSkip>& skipped) {
  // The first callback receives each unescaped frame, and the second receives what the decoder
  // itself refuses. Ax25ToTnc2 sees only the frame, without the command byte, so port, command,
  // escape and size faults can only come from the decoder. Both callbacks append to one vector,
  // which keeps the order of the reasons.
  KissDecoder kiss(
      [&](std::string_view ax25) {
        std::string line;
        // A returned reason means the frame was refused, and an empty optional means the line was
        // built.
        if (const std::optional<FrameSkip> why = Ax25ToTnc2(ax25, line)) {
          // A refused frame must leave no partial text behind.
          EXPECT_EQ(line, "");
          skipped.push_back(*why);
        } else {
          lines.push_back(line);
        }
      },
      [&](FrameSkip why) { skipped.push_back(why); });
  if (!byteByByte) {
    kiss.Feed(bytes);
    return;
  }
  // One byte per call forces every piece of state, such as a half frame or a pending FESC, to
  // survive across Feed calls.
  for (const char c : bytes) kiss.Feed(std::string_view(&c, 1));
}

TEST(KissFrames, FramesBecomeLogLinesAndBadOnesAreCounted) {
  for (const FrameCase& c : Cases()) {
    // Both feeding modes must give identical lines and skips for every case.
    for (const bool byteByByte : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (byteByByte ? ", byte by byte" : ""));
      std::vector<std::string> lines;
      std::vector<FrameSkip> skipped;
      Decode(c.bytes, byteByByte, lines, skipped);
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(skipped, c.skipped);
    }
  }
}

TEST(KissFrames, AFrameCutByALostConnectionIsNotJoinedToTheNext) {
  std::vector<std::string> lines;
  KissDecoder kiss(
      [&](std::string_view ax25) {
        std::string line;
        if (!Ax25ToTnc2(ax25, line)) lines.push_back(line);
      },
      [](FrameSkip) {});
  const std::string whole =
      Kiss(Address("APRS", 0) + Address("ORVA", 1, false, true) + kUi + "T#001");
  kiss.Feed(whole.substr(0, whole.size() / 2));
  // Reset must drop the half frame held in the buffer.
  kiss.Reset();
  // The leading FEND is dropped on purpose, so only Reset keeps the first half from being joined
  // to this frame.
  kiss.Feed(Kiss(Address("APRS", 0) + Address("ORVA", 2, false, true) + kUi + "T#002").substr(1));
  EXPECT_EQ(lines, std::vector<std::string>{"ORVA-2>APRS:T#002"});
}

TEST(KissFrames, TargetsAreReadOrRefused) {
  struct Case {
    bool device;
    const char* text;
    const char* name;  // "" when refused
    int baud;
  };
  // A host without a port gets 8001, and an unbracketed IPv6 address is refused because its colons
  // cannot be told from a port separator. A device without a rate gets 9600, and a rate such as
  // 12345 is refused.
  const Case cases[] = {
      {false, "127.0.0.1:8001", "127.0.0.1:8001", 0},
      {false, "tnc.local", "tnc.local:8001", 0},
      {false, "[::1]:8002", "[::1]:8002", 0},
      {false, "::1", "", 0},
      {false, ":8001", "", 0},
      {false, "host:", "", 0},
      {false, "host:99999", "", 0},
      {false, "host:80a", "", 0},
      {true, "/dev/ttyUSB0", "/dev/ttyUSB0", 9600},
      {true, "/tmp/kisstnc:19200", "/tmp/kisstnc", 19200},
      {true, "/dev/ttyUSB0:12345", "", 0},
      {true, ":1200", "", 0},
  };
  for (const Case& c : cases) {
    TncTarget target;
    std::string why;
    const bool ok =
        c.device ? ParseKissDevice(c.text, target, &why) : ParseKissHost(c.text, target, &why);
    // A case expects success exactly when it names a result, and every refusal must also explain
    // itself in why.
    EXPECT_EQ(ok, *c.name != '\0') << c.text << ": " << why;
    if (!ok) {
      EXPECT_FALSE(why.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(target.name, c.name);
    // Only device targets carry a baud rate, so the rate is checked only for them.
    if (c.device) {
      EXPECT_EQ(target.baud, c.baud);
    }
  }
}

}  // namespace
}  // namespace orva
