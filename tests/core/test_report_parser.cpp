/*
 * Checks the report decoder's helpers against fixed tables: TempFromCounts turns a count into a
 * temperature, LeadingNumber and FieldNumber read the number a text field starts with, FindReport
 * locates the first well-formed "T#" report in a log line, and StoreReport splits a report into
 * fields and writes calibrated values into a TelemetryRecord. The StoreReport expectations are
 * written in terms of TempFromCounts and the calibration products, so they build on the other
 * helpers. A record is reused from report to report, so several cases prefill or reuse a slot to
 * check which channels a report leaves alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "decoder/report_parser.h"

namespace orva {
namespace {

// EXPECT_EQ on doubles demands bit-for-bit equality, so the first two expectations pin the exact
// rounding of the conversion (100 counts gives 13.850000000000001, not 13.85); the last two allow
// a tolerance.
TEST(TempFromCounts, MatchesToTheLastBit) {
  EXPECT_EQ(TempFromCounts(100), 13.850000000000001);
  EXPECT_EQ(TempFromCounts(0), -33.49);
  EXPECT_NEAR(TempFromCounts(255), 93.15575, 5e-6);
  EXPECT_NEAR(TempFromCounts(50), -5.07, 1e-12);
}

// One row of the LeadingNumber table: the field text and the value it must read as.
struct NumberCase {
  const char* field;
  double expected;
};

// Lets gtest name a failing row by its quoted field instead of dumping the struct's bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << '"' << c.field << '"';
}

class LeadingNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberTest, ReadsTheLeadingNumber) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(LeadingNumber(c.field), c.expected) << "field \"" << c.field << "\"";
}

// Blanks, tabs and newlines are skipped anywhere, so "1\t2\n3" gives 123. Reading stops at the
// first character that cannot continue the number: "1.2.3" gives 1.2 and "&O19" gives 1. An
// incomplete exponent is dropped, so "1E+" gives 1. "&H" and "&O" need an upper-case letter and no
// sign. "&HFFFFFFFF" stays positive, and an underflowing exponent gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LeadingNumberTest,
    ::testing::Values(NumberCase{"100", 100}, NumberCase{"050", 50}, NumberCase{"", 0},
                      NumberCase{" 50", 50}, NumberCase{"5 0", 50}, NumberCase{"1\t2\n3", 123},
                      NumberCase{"12abc", 12}, NumberCase{"abc", 0}, NumberCase{"-4", -4},
                      NumberCase{"+4", 4}, NumberCase{"1.5", 1.5}, NumberCase{".5", 0.5},
                      NumberCase{"5.", 5}, NumberCase{"1.2.3", 1.2}, NumberCase{"1E3", 1000},
                      NumberCase{"1e3", 1000}, NumberCase{"2E-2", 0.02}, NumberCase{"1E", 1},
                      NumberCase{"1E+", 1}, NumberCase{"-", 0}, NumberCase{".", 0},
                      NumberCase{"&H10", 16}, NumberCase{"&HfF", 255}, NumberCase{"&O17", 15},
                      NumberCase{"&O19", 1}, NumberCase{"&H", 0}, NumberCase{"&h10", 0},
                      NumberCase{"-&H10", 0}, NumberCase{"& H 1 0", 16},
                      NumberCase{"&HFFFFFFFF", 4294967295.0}, NumberCase{"0.1", 0.1},
                      NumberCase{"1E-400", 0}));

// An exponent beyond the double range saturates to a signed infinity; it does not fail and does
// not give 0.
TEST(LeadingNumber, OutOfRangeBecomesInfinity) {
  EXPECT_EQ(LeadingNumber("1E400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(LeadingNumber("-1E400"), -std::numeric_limits<double>::infinity());
}

// Found by the report fuzzer: 2^53 + 1 lies halfway between two doubles, so a
// reading that rounds after every digit loses the digit's carry and ends one
// step too low. Read as a whole integer, hexadecimal, octal and decimal agree.
TEST(LeadingNumber, LongHexAndOctalIntegersAreRoundedOnlyOnce) {
  // Near 2^57 doubles lie 32 apart, so the exact integer 2^57 + 31 rounds once, up to 2^57 + 32.
  EXPECT_EQ(LeadingNumber("&H20000000000001F"), 144115188075855904.0);  // 2^57 + 31
  EXPECT_EQ(LeadingNumber("&H20000000000001F"), LeadingNumber("144115188075855903"));
  EXPECT_EQ(LeadingNumber("&O4000000000000000017"), 72057594037927952.0);  // 2^56 + 15
  EXPECT_EQ(LeadingNumber("&O4000000000000000017"), LeadingNumber("72057594037927951"));
  // Sixteen F digits are 2^64 - 1, which has no double of its own and rounds up to exactly 2^64.
  EXPECT_EQ(LeadingNumber("&HFFFFFFFFFFFFFFFF"), 18446744073709551616.0);
  // Three hundred hex digits exceed the double range, so the result saturates to infinity like a
  // decimal overflow.
  EXPECT_EQ(LeadingNumber("&H" + std::string(300, 'F')), std::numeric_limits<double>::infinity());
}

// One FindReport row: the line and the 1-based position of its report's 'T', where 0 means no
// report.
struct FindCase {
  const char* line;
  std::size_t position;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class FindReportTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindReportTest, FindsOnlyAWellFormedFirstReport) {
  EXPECT_EQ(FindReport(GetParam().line), GetParam().position) << GetParam().line;
}

// Positions are 1-based: "ORVA-1>APRS:" is 12 characters, so that report starts at 13. A report
// needs an upper-case "T#", exactly three sequence characters of any kind, and a comma after them.
// Only the first "T#" is judged, so a malformed one hides a good one later on the line.
INSTANTIATE_TEST_SUITE_P(Table, FindReportTest,
                         ::testing::Values(FindCase{"T#005,100,200,050,000,255,00110000", 1},
                                           FindCase{"ORVA-1>APRS:T#005,1,2,3,4,5,00000000", 13},
                                           FindCase{"T#05,1,2,3,4,5,00000000", 0},
                                           FindCase{"T#1234,1,2,3,4,5,00000000", 0},
                                           FindCase{"T#abc,1,2,3,4,5,11000000", 1},
                                           FindCase{"t#005,1,2,3,4,5,11000000", 0},
                                           FindCase{"T#0 T#005,1,2,3,4,5,11000000", 0},
                                           FindCase{"T#005", 0}, FindCase{"T#005,", 1},
                                           FindCase{"", 0}, FindCase{"no report", 0}));

// The report starts at index 40000 after the filler, which is position 40001 in the 1-based count.
TEST(FindReport, FindsAReportFarIntoAHugeLine) {
  std::string line(40000, 'x');
  line += "T#001,1,2,3,4,5,00000000";
  EXPECT_EQ(FindReport(line), 40001u);
}

// Runs StoreReport on a fresh default record, so the result shows only what one report writes.
TelemetryRecord Stored(std::string_view report) {
  TelemetryRecord slot;
  StoreReport(report, slot);
  return slot;
}

// Status bits starting with "00" route the five fields to channels 1, 17, 2, 18 and 19. Fields 1
// and 3 go through TempFromCounts and the others stay as counts, and `written` marks exactly those
// five channels.
TEST(StoreReport, TypeZeroZero) {
  const TelemetryRecord r = Stored("T#005,100,200,050,000,255,00110000");
  EXPECT_EQ(r.Values[1], 13.850000000000001);
  EXPECT_EQ(r.Values[17], 200);
  EXPECT_EQ(r.Values[2], TempFromCounts(50));
  EXPECT_EQ(r.Values[18], 0);
  EXPECT_EQ(r.Values[19], 255);
  EXPECT_EQ(r.StatusBits, "00110000");
  EXPECT_EQ(r.Report, "T#005,100,200,050,000,255,00110000");
  EXPECT_EQ(r.written.count(), 5u);
}

TEST(StoreReport, TypesZeroOneAndOneOne) {
  // Text after the status bits, such as "extra", stays in Report but does not reach StatusBits.
  const TelemetryRecord a = Stored("T#001,100,200,300,400,500,01000000,extra");
  EXPECT_EQ(a.Values[12], 10);
  EXPECT_EQ(a.Values[13], 336);
  EXPECT_EQ(a.Values[16], 1.7 * 500 - 4);
  EXPECT_EQ(a.Report, "T#001,100,200,300,400,500,01000000,extra");
  EXPECT_EQ(a.StatusBits, "01000000");

  // For type "11" the -0.0196 product is compared with the same expression, which keeps it
  // bit-exact. It is compared with -0.96 only within a tolerance, because the double arithmetic
  // need not land on that literal.
  const TelemetryRecord b = Stored("T#002,128,100,7,8,100,11000000");
  EXPECT_EQ(b.Values[7], 0.1 * 128);
  EXPECT_EQ(b.Values[9], -0.0196 * 100 + 1);
  EXPECT_NEAR(b.Values[9], -0.96, 1e-15);
  EXPECT_EQ(b.Values[10], -0.0196 * 7 + 1);
  EXPECT_EQ(b.Values[8], 0.0235 * 100);

  // Type "10" sends all five fields through TempFromCounts, into channels 0, 3, 4, 5 and 6.
  const TelemetryRecord c = Stored("T#003,1,2,3,4,5,10000000");
  for (const auto& [channel, field] : {std::pair{0, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}}) {
    EXPECT_EQ(c.Values[channel], TempFromCounts(field)) << channel;
  }
}

TEST(StoreReport, FrameTypeComesFromTheFirstTwoCharacters) {
  // A single status character selects no type: StatusBits keeps it, but no channel is written.
  const TelemetryRecord single = Stored("T#001,1,2,3,4,5,1");
  EXPECT_EQ(single.StatusBits, "1");
  EXPECT_TRUE(single.written.none());

  // The first two characters decide the type, while StatusBits keeps the whole tail, comment
  // included.
  const TelemetryRecord comment = Stored("T#001,1,2,3,4,5,10 comment");
  EXPECT_EQ(comment.StatusBits, "10 comment");
  EXPECT_EQ(comment.Values[0], TempFromCounts(1));
}

// FieldNumber is the optional form of LeadingNumber. It holds nothing where the text starts with
// no number, spelled-out NaN and infinities included, and for those same fields LeadingNumber
// gives 0.
TEST(FieldNumber, AFieldThatDoesNotStartWithANumberHoldsNone) {
  for (const char* field : {"", " ", "abc", "nan", "NaN", "inf", "Infinity", "-", "+", ".", "-.",
                            "E5", "&H", "&Hzz", "&O9", "&h10", "-&H10", "x12"}) {
    EXPECT_FALSE(FieldNumber(field).has_value()) << '"' << field << '"';
    EXPECT_EQ(LeadingNumber(field), 0) << '"' << field << '"';
  }
  // A field that starts with a number keeps today's reading of it.
  for (const char* field :
       {"12abc", " 5 0", "1.2.3", "1E", "&O19", "&H1g", "0", "-0", "1E-400", "1e999", "-1E400"}) {
    // Where FieldNumber has a value, it must equal LeadingNumber's reading, infinities and -0
    // included.
    ASSERT_TRUE(FieldNumber(field).has_value()) << '"' << field << '"';
    const double value = *FieldNumber(field);
    EXPECT_TRUE(value == LeadingNumber(field)) << '"' << field << '"';
  }
}

// StoreReport returns how many channels of the report's type got no value, and it sets a `written`
// bit only for channels it stored.
TEST(StoreReport, AFieldWithoutANumberLeavesItsChannelNotCarried) {
  struct Case {
    const char* report;
    unsigned long written;  // the channels carried, as bits
    int notCarried;
  };
  // Type "11": fields 1 to 5 feed channels 7, 9, 10, 11 and 8.
  const Case cases[] = {
      {"T#001,128,100,10,20,100,11000000", 0b111110000000, 0},
      {"T#001,,100,10,20,100,11000000", 0b111100000000, 1},
      {"T#001,abc,nan,inf,,&H,11000000", 0, 5},
      {"T#001,1e999,100,-1E400,20,100,11000000", 0b101100000000, 2},
      {"T#001,12abc, 1 0,10,20,100,11000000", 0b111110000000, 0},
      // Finite counts whose calibration overflows carry no value either.
      {"T#001,1e200,1,2,3,4,10000000", 0b1111000, 1},
      {"T#001,1,2,3,4,5,1", 0, 0},  // a type that carries nothing
      {"T#001,,,,", 0, 0},          // too short to store values
  };
  // The slot is prefilled with a marker, so any channel whose bit stays clear must still hold it,
  // proving a missing field never overwrites an older value. For example, with 1e999 in field 1
  // and -1E400 in field 3, channels 7 and 10 stay clear, the bits set are 8, 9 and 11, and the
  // return is 2.
  for (const Case& c : cases) {
    TelemetryRecord slot;
    slot.Values.fill(-7.25);  // what an earlier report of a show-all run left
    EXPECT_EQ(StoreReport(c.report, slot), c.notCarried) << c.report;
    EXPECT_EQ(slot.written.to_ulong(), c.written) << c.report;
    for (std::size_t i = 0; i < kChannelCount; ++i) {
      if (!slot.written.test(i)) {
        EXPECT_EQ(slot.Values[i], -7.25) << c.report << " channel " << i;
      }
    }
  }
  // A field that only starts with a number is stored by that number: "12abc" gives 12 counts, so
  // channel 7 becomes 0.1 * 12.
  TelemetryRecord slot;
  StoreReport("T#001,12abc, 1 0,10,20,100,11000000", slot);
  EXPECT_EQ(slot.Values[7], 0.1 * 12);
  EXPECT_EQ(slot.Values[9], -0.0196 * 10 + 1);
}

TEST(StoreReport, KeepsTheValuesThatTheReportDoesNotCarry) {
  TelemetryRecord slot;
  StoreReport("T#001,10,20,30,40,50,10000000", slot);
  // Clearing `written` isolates what the second report marks. Channel 0 from the first report must
  // survive, and channel 1, carried by neither report, keeps the record's initial 0.
  slot.written.reset();
  StoreReport("T#002,100,200,300,400,500,01000000", slot);
  EXPECT_EQ(slot.Values[0], TempFromCounts(10));
  EXPECT_EQ(slot.Values[12], 10);
  EXPECT_EQ(slot.Values[1], 0);
  EXPECT_EQ(slot.Report, "T#002,100,200,300,400,500,01000000");
}

TEST(StoreReport, FewerThanSevenFieldsKeepsOnlyTheReport) {
  TelemetryRecord slot;
  StoreReport("T#001,100,200,300,400,500,01000000", slot);
  // A report with six fields replaces Report and empties StatusBits but writes no channel, so
  // channel 12 keeps the previous report's 10.
  StoreReport("T#002,1,2,3,4,5", slot);
  EXPECT_EQ(slot.Report, "T#002,1,2,3,4,5");
  EXPECT_EQ(slot.StatusBits, "");
  EXPECT_EQ(slot.Values[12], 10);  // untouched
}

}  // namespace
}  // namespace orva
