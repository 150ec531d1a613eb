/*
 * Checks how telemetry definition messages are read and applied to a station's channel
 * definitions, and how a station profile made of such lines is read. ReadDefinitionMessage takes a
 * whole info field and its sender, while ReadDefinitionText takes only the body. Both fill a
 * DefinitionMessage whose notes hold codes for irregularities that were tolerated. Apply then
 * replaces one kind in a StationDefinitions that starts from defaults, and Calibrate and BitOn
 * read the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "decoder/station_profile.h"
#include "decoder/telemetry_definitions.h"

namespace orva {
namespace {

// One info field and its sender. Kind, addressee and notes are expected only when message is true;
// otherwise they are placeholders.
struct MessageCase {
  const char* info;
  const char* sender;
  bool message;
  DefinitionKind kind;
  const char* addressee;
  const char* notes;
};

class DefinitionMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(DefinitionMessageTest, ReadsAddresseeKindAndNotes) {
  const MessageCase& c = GetParam();
  DefinitionMessage m;
  ASSERT_EQ(ReadDefinitionMessage(c.info, c.sender, m), c.message) << c.info;
  if (!c.message) return;
  EXPECT_EQ(m.kind, c.kind);
  EXPECT_EQ(m.addressee, c.addressee);
  EXPECT_EQ(m.notes.Text(), c.notes);
}

// A sender other than the addressee is still read with a note, and so is an addressee shorter than
// the padded field. A lower-case keyword, free text, an addressee longer than the field and a
// field that is no message are all refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, DefinitionMessageTest,
    ::testing::Values(
        MessageCase{":M0XER-3  :PARM.Vbat", "M0XER-3", true, DefinitionKind::Parm, "M0XER-3", ""},
        MessageCase{":M0XER-3  :PARM.Vbat", "2E0TOY", true, DefinitionKind::Parm, "M0XER-3",
                    "sender-other"},
        MessageCase{":N0CALL:UNIT.V", "N0CALL", true, DefinitionKind::Unit, "N0CALL",
                    "addressee-unpadded"},
        MessageCase{":N0CALL   :EQNS.0,1,0{12", "N0CALL", true, DefinitionKind::Eqns, "N0CALL", ""},
        MessageCase{":N0CALL   :BITS.11111111,Title", "N0CALL", true, DefinitionKind::Bits,
                    "N0CALL", ""},
        MessageCase{":N0CALL   :Hello there", "N0CALL", false, DefinitionKind::Parm, "", ""},
        MessageCase{":N0CALL   :parm.A", "N0CALL", false, DefinitionKind::Parm, "", ""},
        MessageCase{":TOOLONGCALL:PARM.A", "N0CALL", false, DefinitionKind::Parm, "", ""},
        MessageCase{"!4903.50N/07201.75W>", "N0CALL", false, DefinitionKind::Parm, "", ""}));

// Parses a body and applies it to fresh defaults. It uses EXPECT rather than ASSERT because
// gtest's ASSERT macros work only in functions returning void.
StationDefinitions Applied(const char* text) {
  DefinitionMessage m;
  EXPECT_TRUE(ReadDefinitionText(text, m)) << text;
  StationDefinitions d;
  d.Apply(m);
  return d;
}

TEST(DefinitionsTest, DefaultsStandForEveryMissingOrEmptyField) {
  const StationDefinitions d;
  // There are thirteen default names, five analog then eight bits, so index 12 is the last bit
  // name. The default calibration 0,1,0 returns the raw value.
  EXPECT_EQ(d.names[0], "A1");
  EXPECT_EQ(d.names[12], "B8");
  EXPECT_EQ(d.units[3], "");
  EXPECT_EQ(d.Calibrate(2, 123.5), 123.5);
  EXPECT_TRUE(d.BitOn(0, '1'));

  // Empty EQNS fields keep 0,1,0 coefficient by coefficient.
  const StationDefinitions e = Applied("EQNS.0,2,,,,5");
  // Channel 0 has a=0, b=2 and an empty c that becomes 0, so 10 gives 2*10 = 20. Channel 4 got no
  // fields and stays 0,1,0.
  EXPECT_EQ(e.Calibrate(0, 10), 20);
  EXPECT_EQ(e.Calibrate(1, 10), 15);  // a empty → 0, b empty → 1, c = 5
  EXPECT_EQ(e.Calibrate(4, 10), 10);

  const StationDefinitions p = Applied("PARM.Vbat,,Temp");
  EXPECT_EQ(p.names[0], "Vbat");
  // An empty PARM field falls back to its default name, as does every position after the last one
  // sent.
  EXPECT_EQ(p.names[1], "A2");
  EXPECT_EQ(p.names[2], "Temp");
  EXPECT_EQ(p.names[5], "B1");
}

TEST(DefinitionsTest, CalibrationIsQuadraticWithExponents) {
  const StationDefinitions d = Applied("EQNS.1e-3,-0.5,2.5E1,0,0.001,0,0,0.1,-273.2");
  // Calibrate computes a*x*x + b*x + c, here 0.001*10000 - 50 + 25 = -15. The expected side uses
  // the same expression, so exact equality holds.
  EXPECT_EQ(d.Calibrate(0, 100.0), 1e-3 * 100.0 * 100.0 + -0.5 * 100.0 + 25.0);
  EXPECT_EQ(d.Calibrate(2, 2386.0), 0.1 * 2386.0 + -273.2);
}

TEST(DefinitionsTest, ExtraFieldsAreIgnoredWithANote) {
  DefinitionMessage m;
  // Seventeen EQNS fields is two beyond fifteen. The same m is reused, so each read must leave
  // only its own note.
  ASSERT_TRUE(ReadDefinitionText("EQNS.0,1,0,0,1,0,0,1,0,0,1,0,0,1,0,7,8", m));
  EXPECT_EQ(m.notes.Text(), "eqns-extra");
  ASSERT_TRUE(ReadDefinitionText("PARM.a,b,c,d,e,f,g,h,i,j,k,l,m,n", m));
  EXPECT_EQ(m.notes.Text(), "parm-extra");
  // A coefficient that is not a number is noted and left empty rather than read as zero.
  ASSERT_TRUE(ReadDefinitionText("EQNS.0,x,0", m));
  EXPECT_EQ(m.notes.Text(), "eqns-invalid");
  EXPECT_FALSE(m.coefficients[1].has_value());
}

// A unit byte above 0x7F is kept as that byte without conversion, and a long unit is not
// shortened.
TEST(DefinitionsTest, LongNamesAreKeptWholeAndLatin1UnitsAsBytes) {
  const StationDefinitions d = Applied(
      "UNIT.\xb0"
      "C,Volts per metre squared");
  EXPECT_EQ(d.units[0],
            "\xb0"
            "C");
  EXPECT_EQ(d.units[1], "Volts per metre squared");
}

TEST(DefinitionsTest, BitsGiveSenseAndTitle) {
  // Bit 0 has sense 1, so its value 1 is on. Bit 1 has sense 0, so 1 is off and 0 is on. The title
  // follows the comma.
  const StationDefinitions d = Applied("BITS.10110000,10mW research balloon");
  EXPECT_EQ(d.title, "10mW research balloon");
  EXPECT_TRUE(d.BitOn(0, '1'));
  EXPECT_FALSE(d.BitOn(1, '1'));
  EXPECT_TRUE(d.BitOn(1, '0'));

  DefinitionMessage m;
  // Only three digits are sent, so the five missing positions keep the default sense 1.
  ASSERT_TRUE(ReadDefinitionText("BITS.101", m));
  EXPECT_EQ(m.notes.Text(), "sense-short");
  StationDefinitions s;
  s.Apply(m);
  EXPECT_EQ(s.sense[1], '0');
  EXPECT_EQ(s.sense[7], '1');
}

// Only Uno is sent, so names[1] returns to its default instead of keeping Two.
TEST(DefinitionsTest, AMessageReplacesTheEarlierOneOfItsKindWhole) {
  StationDefinitions d = Applied("PARM.One,Two,Three");
  DefinitionMessage later;
  ASSERT_TRUE(ReadDefinitionText("PARM.Uno", later));
  d.Apply(later);
  EXPECT_EQ(d.names[0], "Uno");
  EXPECT_EQ(d.names[1], "A2");
}

// BITS and EQNS as stations send them: read as far as they go, with a note.
struct SloppyCase {
  const char* text;
  const char* notes;
  const char* sense;  // BITS: the sense in force afterwards
  const char* title;
};

class SloppyDefinitionTest : public ::testing::TestWithParam<SloppyCase> {};

TEST_P(SloppyDefinitionTest, KeepsWhatWasSent) {
  const SloppyCase& c = GetParam();
  DefinitionMessage m;
  ASSERT_TRUE(ReadDefinitionText(c.text, m)) << c.text;
  EXPECT_EQ(m.notes.Text(), c.notes) << c.text;
  StationDefinitions d;
  d.Apply(m);
  EXPECT_EQ(std::string(d.sense.data(), d.sense.size()), c.sense) << c.text;
  EXPECT_EQ(d.title, c.title) << c.text;
}

// Seven digits are noted and the eighth keeps 1. A ninth digit is refused with a note, and the
// first eight are kept. A non-digit leaves its own position at 1. Nine coefficients need no note,
// and neither does one too small for a double.
INSTANTIATE_TEST_SUITE_P(
    Forms, SloppyDefinitionTest,
    ::testing::Values(
        // The title straight after the eight digits, or a title alone.
        SloppyCase{"BITS.11111111WX3in1Plus20", "", "11111111", "WX3in1Plus20"},
        SloppyCase{"BITS.00000000Weather and door", "", "00000000", "Weather and door"},
        SloppyCase{"BITS.Solar Power WX Station", "sense-short", "11111111",
                   "Solar Power WX Station"},
        SloppyCase{"BITS.10110000,10mW research balloon", "", "10110000", "10mW research balloon"},
        SloppyCase{"BITS.0000000,Seven", "sense-short", "00000001", "Seven"},
        SloppyCase{"BITS.0000000", "sense-short", "00000001", ""},
        SloppyCase{"BITS.000000000,Nine", "sense-invalid", "00000000", "Nine"},
        SloppyCase{"BITS.0000000x,Title", "sense-invalid", "00000001", "Title"},
        // An empty coefficient, fourteen of them, too many.
        SloppyCase{"EQNS.0,1,0,,1,0", "eqns-empty", "11111111", ""},
        SloppyCase{"EQNS.0,1,0,0,1,0,0,1,0,0,1,0,0,1", "eqns-short", "11111111", ""},
        SloppyCase{"EQNS.0,1,0,0,1,0,0,1,0", "", "11111111", ""},
        SloppyCase{"EQNS.0,1e-999,0", "", "11111111", ""}));

TEST(DefinitionsTest, FourteenCoefficientsAreReadAsFarAsTheyGo) {
  // Channel 4 gets a = 0.5 and b = 2, so 10 gives 50 + 20 = 70.
  const StationDefinitions d = Applied("EQNS.0,1,0,0,1,0,0,1,0,0,1,0,0.5,2");
  EXPECT_EQ(d.Calibrate(4, 10), 0.5 * 10 * 10 + 2 * 10);  // its c keeps 0
}

TEST(DefinitionsTest, ACoefficientBeyondADoubleLeavesItsChannelUncalibrated) {
  DefinitionMessage m;
  ASSERT_TRUE(ReadDefinitionText("EQNS.0,1," + std::string(400, '9') + ",0,2,0", m));
  EXPECT_EQ(m.notes.Text(), "eqns-range");
  StationDefinitions d;
  d.Apply(m);
  // Not the default 0,1,0 with the raw value shown as if calibrated.
  EXPECT_FALSE(std::isfinite(d.Calibrate(0, 10)));
  EXPECT_FALSE(std::isfinite(d.Calibrate(0, 0)));
  EXPECT_EQ(d.Calibrate(1, 10), 20);
}

TEST(StationProfileTest, ReadsTheFourKindsAndComments) {
  StationProfile profile;
  std::string error;
  // The profile accepts # comments, CRLF endings, blank lines and blanks around a line. Has
  // reports which kinds the profile held.
  ASSERT_TRUE(ReadStationProfile("# balloon\r\n\nPARM.Vbat,Vsolar\nEQNS.0,0.001,0\n  UNIT.V,V  \n",
                                 profile, &error))
      << error;
  EXPECT_TRUE(profile.Has(DefinitionKind::Parm));
  EXPECT_TRUE(profile.Has(DefinitionKind::Unit));
  EXPECT_FALSE(profile.Has(DefinitionKind::Bits));
}

TEST(StationProfileTest, RefusesWhatIsNotAProfileSayingWhere) {
  StationProfile profile;
  std::string error;
  EXPECT_FALSE(ReadStationProfile("PARM.A\nhello\n", profile, &error));
  EXPECT_EQ(error, "line 2: not a PARM., UNIT., EQNS. or BITS. line (or a # comment)");
  EXPECT_FALSE(ReadStationProfile("PARM.A\nPARM.B\n", profile, &error));
  EXPECT_EQ(error, "line 2: a second PARM line");
  // An invalid coefficient, which is only a note in a message, refuses a profile, and its note
  // code becomes the error text.
  EXPECT_FALSE(ReadStationProfile("EQNS.0,q,0\n", profile, &error));
  EXPECT_EQ(error, "line 1: eqns-invalid");
}

}  // namespace
}  // namespace orva
