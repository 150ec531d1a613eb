#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "decoder/aprs_packet.h"
#include "decoder/aprs_telemetry.h"
#include "decoder/line_fields.h"

namespace orva {
namespace {

struct ReportCase {
  const char* text;
  bool report;
  const char* sequence;
  std::vector<std::optional<double>> analog;  // as sent; nullopt: an empty field
  const char* bits;                           // as sent, "" when none
  const char* notes;
  const char* comment = "";
};

class TelemetryReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(TelemetryReportTest, ReadsByTheProtocolsRules) {
  const ReportCase& c = GetParam();
  AprsTelemetry r;
  ASSERT_EQ(ReadTelemetryReport(c.text, r), c.report) << c.text;
  if (!c.report) return;
  EXPECT_EQ(r.sequence, c.sequence);
  ASSERT_EQ(r.analogSent, static_cast<int>(c.analog.size()));
  for (int i = 0; i < r.analogSent; ++i) {
    EXPECT_EQ(r.Has(i), c.analog[i].has_value()) << i;
    if (c.analog[i]) {
      EXPECT_EQ(r.analog[i], *c.analog[i]) << i;
    }
  }
  EXPECT_EQ(std::string(r.bits.data(), r.bitsSent), c.bits);
  EXPECT_EQ(r.notes.Text(), c.notes);
  EXPECT_EQ(r.comment, c.comment);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TelemetryReportTest,
    ::testing::Values(
        ReportCase{"T#005,199,000,255,073,123,01101001",
                   true,
                   "005",
                   {199, 0, 255, 73, 123},
                   "01101001",
                   ""},
        // MIC with or without its comma; the digits after it are the first value.
        ReportCase{"T#MIC199,000,255,073,123,01101001",
                   true,
                   "MIC",
                   {199, 0, 255, 73, 123},
                   "01101001",
                   ""},
        ReportCase{"T#MIC,199,000,255,073,123,01101001",
                   true,
                   "MIC",
                   {199, 0, 255, 73, 123},
                   "01101001",
                   ""},
        ReportCase{"T#51752,1,2,3,4,5,11111111",
                   true,
                   "51752",
                   {1, 2, 3, 4, 5},
                   "11111111",
                   "sequence-long"},
        ReportCase{"T#abc,45.7,-7.3,.5,0,-0.25,00000000",
                   true,
                   "abc",
                   {45.7, -7.3, 0.5, 0, -0.25},
                   "00000000",
                   ""},
        // Long values read exactly as the decimal text says.
        ReportCase{"T#002,0.1234567890123456,123456789012345,1234567.89012345,-0.0,9,1",
                   true,
                   "002",
                   {0.1234567890123456, 123456789012345.0, 1234567.89012345, -0.0, 9},
                   "1",
                   "bits-short"},
        // Fewer than five values, no bits: accepted, empty fields absent.
        ReportCase{"T#173,132,,",
                   true,
                   "173",
                   {132, std::nullopt, std::nullopt},
                   "",
                   "value-empty;values-short"},
        ReportCase{"T#001,1,,3,4,5,10101010",
                   true,
                   "001",
                   {1, std::nullopt, 3, 4, 5},
                   "10101010",
                   "value-empty"},
        ReportCase{"T#001,1,2,3,4,5,101", true, "001", {1, 2, 3, 4, 5}, "101", "bits-short"},
        ReportCase{"T#001,1,2,3,4,5,10101010 balloon",
                   true,
                   "001",
                   {1, 2, 3, 4, 5},
                   "10101010",
                   "",
                   " balloon"},
        ReportCase{"T#001,1,2,3,4,5,1010101011",
                   true,
                   "001",
                   {1, 2, 3, 4, 5},
                   "10101010",
                   "bits-long",
                   "11"},
        ReportCase{"T#001,1,2,3,4,5,Hello", true, "001", {1, 2, 3, 4, 5}, "", "", "Hello"},
        ReportCase{"T#001,1,2,3,4,5", true, "001", {1, 2, 3, 4, 5}, "", ""},
        // No sequence; no value field.
        ReportCase{"T#,1,2,3,4,5,00000000", false, "", {}, "", ""},
        ReportCase{"T#0-1,1,2,3,4,5,00000000", false, "", {}, "", ""},
        ReportCase{"T#005", false, "", {}, "", ""},
        ReportCase{"t#005,1,2,3,4,5,00000000", false, "", {}, "", ""}));

// A value of 400 digits, beyond the range of a double.
const std::string kBeyondADouble = "T#001," + std::string(400, '9') + ",2";

// Reports as stations send them: the values end at the first character that
// cannot continue a number, and what was cut is noted, never dropped whole.
INSTANTIATE_TEST_SUITE_P(
    AsTheWorldSendsThem, TelemetryReportTest,
    ::testing::Values(
        // Blanks ending the packet, or a comment, after the fifth value and no bits.
        ReportCase{"T#005,199,000,255,073,123 ", true, "005", {199, 0, 255, 73, 123}, "", "", " "},
        ReportCase{"T#005,199,000,255,073,123 Temp ok",
                   true,
                   "005",
                   {199, 0, 255, 73, 123},
                   "",
                   "value-text",
                   " Temp ok"},
        // A field without a number ends the values before it.
        ReportCase{"T#1,1,f,3", true, "1", {1}, "", "value-text;values-short", "f,3"},
        ReportCase{"T#002,18,164,6,-76,NAPA SAMPHAN,000000000",
                   true,
                   "002",
                   {18, 164, 6, -76},
                   "",
                   "value-text;values-short",
                   "NAPA SAMPHAN,000000000"},
        // A number going on with text is the last value.
        ReportCase{"T#005,19x,000,255,073,123,01101001",
                   true,
                   "005",
                   {19},
                   "",
                   "value-text;values-short",
                   "x,000,255,073,123,01101001"},
        ReportCase{"T#005,12.5.3,1", true, "005", {12.5}, "", "value-text;values-short", ".3,1"},
        // No number in the first field: still a report, with its sequence.
        ReportCase{"T#001,abc,2,3,4,5,00000000",
                   true,
                   "001",
                   {},
                   "",
                   "value-text;values-short",
                   "abc,2,3,4,5,00000000"},
        ReportCase{"T#001,nan", true, "001", {}, "", "value-text;values-short", "nan"},
        ReportCase{"T#001,-,2", true, "001", {}, "", "value-text;values-short", "-,2"},
        ReportCase{"T#001, 1,2,3,4,5,00000000",
                   true,
                   "001",
                   {},
                   "",
                   "value-text;values-short",
                   " 1,2,3,4,5,00000000"},
        // Beyond a double: that value is absent, the others stay.
        ReportCase{"T#001,1e999,2,3,4,5,00000000",
                   true,
                   "001",
                   {std::nullopt, 2, 3, 4, 5},
                   "00000000",
                   "value-range"},
        ReportCase{
            kBeyondADouble.c_str(), true, "001", {std::nullopt, 2}, "", "value-range;values-short"},
        // A sign, an exponent and a tiny number are numbers.
        ReportCase{"T#001,+1,1e3,-2.5E-1,1e-999,5.,00000000",
                   true,
                   "001",
                   {1, 1000, -0.25, 0, 5},
                   "00000000",
                   ""},
        // Fields after the values and the bits are noted.
        ReportCase{"T#005,1,2,3,4,5,6,7", true, "005", {1, 2, 3, 4, 5}, "", "fields-extra", "6,7"},
        ReportCase{"T#005,1,2,3,4,5,00000000,6,7",
                   true,
                   "005",
                   {1, 2, 3, 4, 5},
                   "00000000",
                   "fields-extra",
                   ",6,7"},
        // Bits not sent are not there.
        ReportCase{"T#005,199,000,255,073,123,0110",
                   true,
                   "005",
                   {199, 0, 255, 73, 123},
                   "0110",
                   "bits-short"}));

struct Base91Case {
  const char* info;
  bool found;
  long long sequence;
  std::vector<double> analog;
  const char* bits;
};

class Base91Test : public ::testing::TestWithParam<Base91Case> {};

TEST_P(Base91Test, ReadsTheLastWellFormedTelemetry) {
  const Base91Case& c = GetParam();
  AprsTelemetry r;
  ASSERT_EQ(ReadBase91Telemetry(c.info, r), c.found) << c.info;
  if (!c.found) return;
  EXPECT_TRUE(r.base91);
  EXPECT_EQ(r.sequenceNumber, c.sequence);
  ASSERT_EQ(r.analogSent, static_cast<int>(c.analog.size()));
  for (int i = 0; i < r.analogSent; ++i) EXPECT_EQ(r.analog[i], c.analog[i]) << i;
  EXPECT_EQ(std::string(r.bits.data(), r.bitsSent), c.bits);
}

INSTANTIATE_TEST_SUITE_P(
    Comments, Base91Test,
    ::testing::Values(
        // The balloon's own packet: sequence "E@", four values.
        Base91Case{"!//Bap'.ZGO JHAE/A=042496|E@Q0%i;5!-|", true, 3307, {4383, 436, 2386, 12}, ""},
        // Five values and bits: "{{" is 8280, whose low byte 88 is 01011000.
        Base91Case{"!4903.50N/07201.75W>|!!!!!!!!!!!!{{|", true, 0, {0, 0, 0, 0, 0}, "00011010"},
        Base91Case{"=4903.50N/07201.75W-|ss11|",
                   true,
                   (('s' - 33) * 91 + ('s' - 33)),
                   {(('1' - 33) * 91 + ('1' - 33))},
                   ""},
        // Before a DAO extension and before free text; the last one counts.
        Base91Case{"!4903.50N/07201.75W>|!\"!#|!wAB!", true, 1, {2}, ""},
        Base91Case{"!4903.50N/07201.75W>|!!!\"| tracker |!#!$|", true, 2, {3}, ""},
        // Odd length, too short, too long, outside base 91: not telemetry.
        Base91Case{"!4903.50N/07201.75W>|!!!!!|", false, 0, {}, ""},
        Base91Case{"!4903.50N/07201.75W>|!!|", false, 0, {}, ""},
        Base91Case{"!4903.50N/07201.75W>|!!!!!!!!!!!!!!!!|", false, 0, {}, ""},
        Base91Case{"!4903.50N/07201.75W>|!! !|", false, 0, {}, ""},
        // Not a position packet.
        Base91Case{">status |!!!\"|", false, 0, {}, ""}));

TEST(Base91Test, BitsAreTheLowByteLeastSignificantFirst) {
  AprsTelemetry r;
  // 0x1A5 = 421 = 4·91 + 57: "%Z"; the low byte 0xA5 is 10100101, B1 first.
  ASSERT_TRUE(ReadBase91Telemetry("!4903.50N/07201.75W>|!!!!!!!!!!!!%Z|", r));
  EXPECT_EQ(std::string(r.bits.data(), 8), "10100101");
}

struct PacketCase {
  const char* line;
  bool packet;
  const char* source;
  const char* info;
};

class AprsPacketTest : public ::testing::TestWithParam<PacketCase> {};

TEST_P(AprsPacketTest, FindsSourceAndInformationField) {
  const PacketCase& c = GetParam();
  AprsPacket p;
  ASSERT_EQ(ReadAprsPacket(c.line, p), c.packet);
  if (!c.packet) return;
  EXPECT_EQ(p.source, c.source);
  EXPECT_EQ(p.info, c.info);
  EXPECT_EQ(p.time, LineTime(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AprsPacketTest,
    ::testing::Values(PacketCase{"M0XER-3>APRS63,WIDE2-1:!//Bap", true, "M0XER-3", "!//Bap"},
                      PacketCase{"2024-05-01 12:00:00 N0CALL>APRS::N0CALL   :PARM.A", true,
                                 "N0CALL", ":N0CALL   :PARM.A"},
                      // Third party: the inner packet's sender is the station.
                      PacketCase{
                          "IGATE>APRS,TCPIP*:}W1AW-9>APRS,TCPIP,IGATE*:T#001,1,2,3,4,5,00000000",
                          true, "W1AW-9", "T#001,1,2,3,4,5,00000000"},
                      PacketCase{"[2024-05-01T12:00:00Z]\tN0CALL>APRS:>hi", true, "N0CALL", ">hi"},
                      PacketCase{"no packet here", false, "", ""},
                      PacketCase{"N0CALL>APRS no colon", false, "", ""}));

TEST(AprsPacketTest, CallsignsCompareWithoutCase) {
  EXPECT_TRUE(SameCall("m0xer-3", "M0XER-3"));
  EXPECT_FALSE(SameCall("M0XER-3", "M0XER-30"));
}

}  // namespace
}  // namespace orva
