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
    {"2007-12-03 24:00:00 ORVA-1>APRS:x", "", ""},
    {"2007-12/03 14:21:19 ORVA-1>APRS:x", "", ""},
    {"2007-12-03 14:21:19x ORVA-1>APRS:x", "", ""},
    {"2007-12-03 14:21 ORVA-1>APRS:x", "", ""},
    {"03.12.2007 14:21:19 ORVA-1>APRS:x", "", ""},
    {"W1AW:ORVA-1>x", "", ""},
    {"2007-12-03 14:21:19", "2007-12-03 14:21:19", ""},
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
