#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/channel_names.h"
#include "station/station_telemetry.h"

namespace orva {
namespace {

struct NamesCase {
  std::vector<std::string> analog;
  std::vector<std::string> bits;
  std::vector<std::string> analogUnique;
  std::vector<std::string> bitsUnique;
};

class ChannelNamesTest : public ::testing::TestWithParam<NamesCase> {};

// A JSON object or a spreadsheet keeps one column per key: every channel
// keeps a key of its own, the first of a name keeping the name.
TEST_P(ChannelNamesTest, EveryChannelKeepsAKeyOfItsOwn) {
  const NamesCase& c = GetParam();
  StationChannels channels;
  channels.analogNames = c.analog;
  channels.bitNames = c.bits;
  MakeChannelNamesUnique(channels);
  EXPECT_EQ(channels.analogNames, c.analogUnique);
  EXPECT_EQ(channels.bitNames, c.bitsUnique);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ChannelNamesTest,
    ::testing::Values(NamesCase{{"Temp", "Temp", "Volt", "A4", "A1"},
                                {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"},
                                {"Temp", "Temp (A2)", "Volt", "A4", "A1"},
                                {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}},
                      // Fourteen names ending in four alike: the bits keep theirs apart.
                      NamesCase{
                          {"A", "B", "C", "D", "E"},
                          {"F", "G", "H", "I", "Test", "Test", "Test", "Test"},
                          {"A", "B", "C", "D", "E"},
                          {"F", "G", "H", "I", "Test", "Test (B6)", "Test (B7)", "Test (B8)"}},
                      // A name already like a tagged one, and a bit named like an analog channel.
                      NamesCase{{"T", "T (A2)", "T", "A4", "A5"},
                                {"A4", "B2", "B3", "B4", "B5", "B6", "B7", "B8"},
                                {"T", "T (A2)", "T (A3)", "A4", "A5"},
                                {"A4 (B1)", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}},
                      NamesCase{{"T", "T", "T (A2)", "A4", "A5"},
                                {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"},
                                {"T", "T (A2)", "T (A2) (A3)", "A4", "A5"},
                                {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}},
                      // Named like a row's other keys.
                      NamesCase{{"time", "station", "A3", "A4", "A5"},
                                {"notes", "B2", "B3", "B4", "B5", "B6", "B7", "B8"},
                                {"time (A1)", "station (A2)", "A3", "A4", "A5"},
                                {"notes (B1)", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}},
                      // Latin-1 and UTF-8 bytes of the same text show alike.
                      NamesCase{{"\xb0"
                                 "C",
                                 "\xc2\xb0"
                                 "C",
                                 "A3", "A4", "A5"},
                                {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"},
                                {"\xb0"
                                 "C",
                                 "\xc2\xb0"
                                 "C (A2)",
                                 "A3", "A4", "A5"},
                                {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}}));

TEST(ChannelNamesTest, CountsOnWhereTheTaggedNameIsTakenToo) {
  ChannelNames names;
  EXPECT_EQ(names.Unique("T", "A2"), "T");
  EXPECT_EQ(names.Unique("T (A2)", "A1"), "T (A2)");
  EXPECT_EQ(names.Unique("T", "A2"), "T (A2) 2");
}

}  // namespace
}  // namespace orva
