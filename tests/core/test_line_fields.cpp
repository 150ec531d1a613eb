#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "decoder/line_fields.h"
#include "decoder/safe_text.h"

namespace orva {
namespace {

struct LineCase {
  const char* line;
  const char* time;
  const char* source;
};

// Lines as stations log them, and lines that only look like it.
const LineCase kLines[] = {
    {"2007-12-03 14:21:19 ORVA-1>APRS,ARISS:T#005,1,2,3,4,5,00000000", "2007-12-03 14:21:19",
     "ORVA-1"},
    {"2007/12/03 14:21:19 ORVA-1>APRS:x", "2007/12/03 14:21:19", "ORVA-1"},
    {"2007-12-03T14:21:19Z ORVA-2>APRS:x", "2007-12-03T14:21:19Z", "ORVA-2"},
    {"2007-12-03T14:21:19.125+01:00\tORVA-1>APRS:x", "2007-12-03T14:21:19.125+01:00", "ORVA-1"},
    {"2007-12-03 14:21:19.5-0500 W1AW>APRS,ORVA-1*:x", "2007-12-03 14:21:19.5-0500", "W1AW"},
    {"2007-12-03 14:21:19+01 DL1ABC>APRS::ORVA-1   :hi", "2007-12-03 14:21:19+01", "DL1ABC"},
    {"2007-12-03 14:21:19 UTC ORVA-10>APRS:x", "2007-12-03 14:21:19 UTC", "ORVA-10"},
    {"2007-12-03 14:21:19UTC: ORVA-1>APRS:x", "2007-12-03 14:21:19UTC", ""},
    {"[2007-12-03 14:21:19] ORVA-1>APRS:x", "2007-12-03 14:21:19", "ORVA-1"},
    {"[2007-12-03 14:21:19.250Z]ORVA-1>APRS:x", "2007-12-03 14:21:19.250Z", "ORVA-1"},
    {"ORVA-1>APRS,WIDE2-1:T#001,1,2,3,4,5,0", "", "ORVA-1"},
    {"ORVA-1", "", ""},
    {"", "", ""},
    {">APRS:x", "", ""},
    // Not timestamps: the whole front is then no callsign either.
    {"[2007-12-03 14:21:19 ORVA-1>APRS:x", "", ""},
    {"2007-13-03 14:21:19 ORVA-1>APRS:x", "", ""},
    {"2007-12/03 14:21:19 ORVA-1>APRS:x", "", ""},
    {"2007-12-03 14:21:19x ORVA-1>APRS:x", "", ""},
    {"2007-12-03 14:21 ORVA-1>APRS:x", "", ""},
    {"03.12.2007 14:21:19 ORVA-1>APRS:x", "", ""},
    {"W1AW:ORVA-1>x", "", ""},
    {"2007-12-03 14:21:19", "2007-12-03 14:21:19", ""},
    // As receiver programs print them. Dire Wolf: its channel, with -T's
    // timestamp inside the brackets, and bytes it cannot print shown as <0x..>.
    {"[0.3] ORVA-1>APRS,ARISS:T#001,1,2,3,4,5,01000000<0x0a>", "", "ORVA-1"},
    {"[0] ORVA-2>APRS,ARISS:T#001,1,2,3,4,5,01000000", "", "ORVA-2"},
    {"[0.3 2026-12-13 04:26:33] ORVA-1>APRS,ARISS:T#001,1,2,3,4,5,01000000<0x0d><0x0a>",
     "2026-12-13 04:26:33", "ORVA-1"},
    {"[1.2 04:26:33] ORVA-1>APRS:x", "04:26:33", "ORVA-1"},
    {"[0 1765600000] ORVA-1>APRS:x", "1765600000", "ORVA-1"},
    {"[0H] ORVA-1>APRS,ARISS*:x", "", "ORVA-1"},
    {"[ig] W1AW>APRS,TCPIP*:x", "", "W1AW"},
    {"[2026-12-13T04:26:33Z] [0.3] ORVA-1>APRS:x", "2026-12-13T04:26:33Z", "ORVA-1"},
    // multimon-ng -A, and with --timestamp.
    {"APRS: ORVA-1>APRS,ARISS:T#001,1,2,3,4,5,01000000", "", "ORVA-1"},
    {"2026-12-13 04:49:05: APRS: ORVA-2>APRS,ARISS:x", "2026-12-13 04:49:05", "ORVA-2"},
    // A time field that holds no possible time still ends where the packet
    // starts: the sender is known, the time has no UTC.
    {"2007-12-03 24:00:00 ORVA-1>APRS:x", "2007-12-03 24:00:00", "ORVA-1"},
    {"2007-12-03 23:59:60 ORVA-1>APRS:x", "2007-12-03 23:59:60", "ORVA-1"},
    {"2007-12-03 23:59:61 ORVA-1>APRS:x", "2007-12-03 23:59:61", "ORVA-1"},
    {"0000000000 ORVA-1>APRS:x", "0000000000", "ORVA-1"},
    {"Dec 31 23:59:60 station direwolf[812]: ORVA-1>APRS:x", "Dec 31 23:59:60", "ORVA-1"},
    // A Unix time and syslog's time, also with syslog's host and tag.
    {"1765600000 ORVA-1>APRS:x", "1765600000", "ORVA-1"},
    {"1765600000.250\tORVA-1>APRS:x", "1765600000.250", "ORVA-1"},
    {"[1765600000.25] ORVA-1>APRS:x", "1765600000.25", "ORVA-1"},
    {"Dec 13 04:26:33 ORVA-1>APRS:x", "Dec 13 04:26:33", "ORVA-1"},
    {"Dec  3 04:26:33 station direwolf[812]: [0.3] ORVA-1>APRS:x", "Dec  3 04:26:33", "ORVA-1"},
    {"Dec 13 04:26:33 multimon-ng: APRS: W1AW>APRS:x", "Dec 13 04:26:33", "W1AW"},
    {"[Dec 13 04:26:33] ORVA-1>APRS:x", "Dec 13 04:26:33", "ORVA-1"},
    // Receiver prefixes that are not quite, and digits that are not a time: no
    // prefix ever becomes part of a source.
    {"[0.3]ORVA-1>APRS:x", "", "ORVA-1"},
    {"[x.3] ORVA-1>APRS:x", "", ""},
    {"[0.3 no time] ORVA-1>APRS:x", "", ""},
    {"[0.3 2026-12-13 04:26:33 ORVA-1>APRS:x", "", ""},
    {"APRS:ORVA-1>APRS:x", "", ""},
    {"AFSK1200: ORVA-1>APRS:x", "", ""},
    {"1765600000>APRS:x", "", "1765600000"},
    {"176560000 ORVA-1>APRS:x", "", ""},
    {"17656000000 ORVA-1>APRS:x", "", ""},
    {"Dec 32 04:26:33 ORVA-1>APRS:x", "", ""},
    {"Dez 13 04:26:33 ORVA-1>APRS:x", "", ""},
    {"Dec 13 04:26:33 W1AW>APRS: ORVA-1>x", "Dec 13 04:26:33", "W1AW"},
    {"2007-12-03 14:21:19 host tag: ORVA-1>APRS:x", "2007-12-03 14:21:19", ""},
};

TEST(LineFields, TimeAndSourceOfLoggedLines) {
  for (const LineCase& c : kLines) {
    EXPECT_EQ(LineTime(c.line), c.time) << c.line;
    EXPECT_EQ(LineSource(c.line), c.source) << c.line;
    for (const std::string_view call : {"ORVA-1", "ORVA-10", "W1AW", "", "ORVA-1>APRS"}) {
      EXPECT_EQ(SourceIs(c.line, call), !call.empty() && LineSource(c.line) == call)
          << c.line << " / " << call;
    }
  }
}

struct LeadCase {
  std::string line;
  const char* time;
  const char* source;
  bool transmitted;
};

// What a station sent itself, and lines that only look like it; logs that
// continue after NUL bytes.
const LeadCase kLeads[] = {
    // aprx's RF log: the port's call and the direction are not the sender.
    {"2026-12-13 18:12:20.659 N0TEST-2  R ORVA-1>APRS,ARISS:T#100,1,2,3,4,5,00000000",
     "2026-12-13 18:12:20.659", "ORVA-1", false},
    {"2026-12-13 18:12:20.659 N0TEST-2  T ORVA-1>APRS,N0TEST-2*:T#100,1<0x0a>",
     "2026-12-13 18:12:20.659", "ORVA-1", true},
    {"2026-12-13 18:12:20.659 N0TEST-2  d ORVA-1>APRS:x", "2026-12-13 18:12:20.659", "ORVA-1",
     false},
    {"2026-12-13 18:12:20.659 APRSIS    R ORVA-1>APRS,TCPIP*,qAC,T2:x", "2026-12-13 18:12:20.659",
     "ORVA-1", false},
    {"2026-12-13 18:12:20.659 N0TEST-2  T* ORVA-1>APRS:x", "2026-12-13 18:12:20.659", "ORVA-1",
     true},
    {"2026-12-13 18:12:20.659 N0TEST-2  T * ORVA-1>APRS:x", "2026-12-13 18:12:20.659", "ORVA-1",
     true},
    // Not aprx's form: a direction it does not write, no blank after it, a port
    // with a ">" (a packet whose info starts "T ").
    {"2026-12-13 18:12:20 N0TEST-2  X ORVA-1>APRS:x", "2026-12-13 18:12:20", "", false},
    {"2026-12-13 18:12:20 N0TEST-2  TORVA-1>APRS:x", "2026-12-13 18:12:20", "", false},
    {"2026-12-13 18:12:20 W1AW>APRS:T T#1", "2026-12-13 18:12:20", "W1AW", false},
    {"N0TEST-2  T ORVA-1>APRS:x", "", "", false},
    // Dire Wolf: its own transmissions by the channel's priority.
    {"[0H] ORVA-1>APRS,N0TEST-1*:T#100,1<0x0a>", "", "ORVA-1", true},
    {"[0L] N0TEST-1>APDW16:>station", "", "N0TEST-1", true},
    {"[1L 2026-12-13 04:26:33] N0TEST-1>APDW16:x", "2026-12-13 04:26:33", "N0TEST-1", true},
    {"[0.3] ORVA-1>APRS:x", "", "ORVA-1", false},
    {"[0.H] ORVA-1>APRS:x", "", "ORVA-1", false},
    {"[0HL] ORVA-1>APRS:x", "", "ORVA-1", false},
    {"[ig] ORVA-1>APRS:x", "", "ORVA-1", false},
    // After a copytruncate: NULs up to where the writer's offset was.
    {std::string(300, '\0') + "2026-12-13 04:26:33 ORVA-1>APRS:x", "2026-12-13 04:26:33", "ORVA-1",
     false},
    {std::string(3, '\0') + "[0H] ORVA-1>APRS:x", "", "ORVA-1", true},
    {std::string(3, '\0'), "", "", false},
};

TEST(LineFields, TransmittedLinesAndLeadingNuls) {
  for (const LeadCase& c : kLeads) {
    const LineLead lead = ReadLineLead(c.line);
    EXPECT_EQ(lead.time, c.time) << SafeText(c.line);
    EXPECT_EQ(LineSource(c.line), c.source) << SafeText(c.line);
    EXPECT_EQ(lead.transmitted, c.transmitted) << SafeText(c.line);
    if (*c.source != '\0') {
      EXPECT_TRUE(SourceIs(c.line, c.source)) << SafeText(c.line);
    }
  }
}

TEST(SafeText, ControlsBecomeReplacementCharactersAndOtherBytesLatin1) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ASCII, tab\tkept", "plain ASCII, tab\tkept"},
      {"esc \x1b[2J bell \x07 del \x7f cr \r lf \n",
       "esc \xEF\xBF\xBD[2J bell \xEF\xBF\xBD del \xEF\xBF\xBD cr \xEF\xBF\xBD lf \xEF\xBF\xBD"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // valid UTF-8 stays
      {"C1 in UTF-8: \xC2\x9B", "C1 in UTF-8: \xEF\xBF\xBD"},
      {"Latin-1 caf\xE9 and C1 \x9B", "Latin-1 caf\xC3\xA9 and C1 \xEF\xBF\xBD"},
      {std::string("nul \0 byte", 10), "nul \xEF\xBF\xBD byte"},
  };
  for (const auto& [bytes, safe] : cases) {
    EXPECT_EQ(SafeText(bytes), safe) << bytes;
    EXPECT_TRUE(IsValidUtf8(SafeText(bytes)));
  }
}

}  // namespace
}  // namespace orva
