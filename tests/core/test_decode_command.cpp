/*
 * Drives the orva-decode command end to end through RunDecode, which returns the exit status and
 * the captured standard output and error, and checks the CSV or JSON Lines output against the
 * small.txt fixture. The exit statuses pinned here are 0 on success, 1 when no frame is found (the
 * CSV header is still printed), 2 for usage errors, and 3 when a side file cannot be written while
 * decoding goes on. A usage error prints nothing to standard output and exactly one prefixed line
 * to standard error. The .raw and .tlm side files appear beside the log only when --raw or --tlm
 * asks for them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::CommandResult;
using testing::RunDecode;

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The expected rows below depend on this fixture's contents: three ORVA-1 reports and one ORVA-2
// report, as the no-frames message further down counts them.
const std::string kSmall = std::string(ORVA_FIXTURES) + "/small.txt";
// Every CSV run prints this header first, even when no frame is found. The frame number and status
// bits lead, one column per channel with its unit follows, and the raw report closes each row.
const std::string kHeader =
    "frame,status_bits,Temp Batt A [°C],Temp Batt B [°C],Temp Laser [°C],Temp Solar X [°C],"
    "Temp Solar Y [°C],Temp Solar Z [°C],Temp Retro [°C],BUS Volts [V],5V Ref [V],"
    "Solar X Volts [V],Solar Y Volts [V],Solar Z Volts [V],Laser Volts [V],A1 Current [mA],"
    "A2 Current [mA],B1 Current [mA],B2 Current [mA],Clock [sec],Time to Go [sec],"
    "On Time [sec],report\n";

// A channel that a frame's report did not write stays an empty cell. For example, frame 1 fills
// only Temp Batt B, Temp Laser and the three timing columns. The report column is quoted because
// it holds commas, and frame 2's embedded quotes are doubled.
TEST(DecodeCommand, PrintsOneCsvRowPerFrame) {
  const CommandResult r = RunDecode({kSmall});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kHeader +
                       "1,00110000,,13.85,-5.07,,,,,,,,,,,,,,,200,0,255,"
                       "\"T#005,100,200,050,000,255,00110000\"\n"
                       "2,01000000,,,,,,,,,,,,,10,336,506,676,846,,,,"
                       "\"T#006,100,200,300,400,500,01000000,\"\"quoted\"\"\"\n"
                       "3,11000000,,,,,,,,12.8,2.35,-0.96,0.804,0.608,,,,,,,,,"
                       "\"T#007,128,100,10,20,100,11000000\"\n");
}

// Only the single ORVA-2 report is decoded. Its values object names only the channels that report
// wrote, with no units in the keys, instead of carrying empty fields.
TEST(DecodeCommand, JsonLinesCarryOnlyTheWrittenChannels) {
  const CommandResult r = RunDecode({"--satellite", "ORVA-2", "--format=jsonl", kSmall});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\"frame\":1,\"status_bits\":\"10000000\",\"report\":"
            "\"T#100,10,20,30,40,50,10000000\",\"values\":{\"Temp Batt A\":-26.686,"
            "\"Temp Solar X\":-20.502,\"Temp Solar Y\":-14.878,"
            "\"Temp Solar Z\":-9.754,\"Temp Retro\":-5.07}}\n");
}

// Show-all gathers every report into frame 0, so the output is just the header and one row, which
// is two line feeds. That row merges values from several reports: 13.85 and -5.07 come from frame
// 1, and 12.8 comes from frame 3.
TEST(DecodeCommand, ShowAllPrintsFrameZero) {
  const CommandResult r = RunDecode({"--show-all", kSmall});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with(kHeader + "0,11000000,,13.85,-5.07,,,,,12.8,")) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

// The lone byte \xe9 is not valid UTF-8, so it comes out as its Latin-1 character encoded in
// UTF-8. Tab, quote and backslash are escaped, and the CR is taken as the line end. 1E400
// overflows a double, so its channel is absent while the other fields still appear.
TEST(DecodeCommand, JsonTextIsUtf8OrLatin1AndAnInfiniteFieldIsNotCarried) {
  TempDir dir;
  WriteFile(dir / "odd.txt", "ORVA-1 T#001,1E400,2,3,4,5,00\xe9\t\"\\\r\n");
  const CommandResult r = RunDecode({"--format", "jsonl", dir / "odd.txt"});
  EXPECT_EQ(r.out,
            "{\"frame\":1,\"status_bits\":\"00\xc3\xa9\\t\\\"\\\\\",\"report\":"
            "\"T#001,1E400,2,3,4,5,00\xc3\xa9\\t\\\"\\\\\",\"values\":{"
            "\"Temp Laser\":-31.38013,\"Clock\":2,\"Time to Go\":4,\"On Time\":5}}\n");
}

// ORVA-3 matches no report. The header is still printed, the exit status is 1, and the second
// stderr line counts the reports of each satellite that were present.
TEST(DecodeCommand, NoFramesPrintsTheHeaderAndExitsWithOne) {
  const CommandResult r = RunDecode({"--satellite", "ORVA-3", kSmall});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kHeader);
  EXPECT_EQ(r.err,
            "orva-decode: No frames found! Input string must contain ORVA-1 or ORVA-2\n"
            "orva-decode: 3 reports of ORVA-1 and 1 report of ORVA-2 were found.\n");
}

TEST(DecodeCommand, UsageErrorsAndUnreadableLogsPrintNothing) {
  TempDir dir;
  // Each case must be rejected before any output. The cases cover unknown or conflicting options,
  // an empty satellite, bad column lists (unknown, empty, trailing comma, duplicate), an option
  // given last without its value, and standard input given twice or with folder options. They also
  // cover archive or side folders that are missing or are files, and --tlm naming a missing path,
  // a folder or /dev/null.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", kSmall},
      {"--satellite", "", kSmall},
      {"--satellite=", kSmall},
      {"--show-all", "--stats", kSmall},
      {"--show-all", "--all-frames", kSmall},
      {"--columns", "frame,bogus", kSmall},
      {"--columns", "", kSmall},
      {"--columns", "frame,", kSmall},
      {"--columns", "frame,time,frame", kSmall},
      {"--columns", "BUS Volts,BUS Volts", kSmall},
      {"--stats", "--columns", "frame", kSmall},
      {"--raw", "-"},
      {"-", "-"},
      {"--follow", kSmall, kSmall},
      {"--follow", "--raw", "-"},  // standard input, followed or not, names no folder
      {"--follow", "--from-start", "-"},
      {"--follow", "--archive-dir", dir.path().string(), "-"},
      {"--from-start", kSmall},
      {"--archive-dir", dir.path().string(), kSmall},
      {"--follow", "--archive-dir", dir / "missing", kSmall},
      {"--follow", "--archive-dir", kSmall, kSmall},
      {"--follow", "--archive-dir", dir.path().string(), "--raw", kSmall},
      {"--follow", "--archive-dir", dir.path().string(), "--side-dir", dir.path().string(), kSmall},
      {"--side-dir", dir / "missing", kSmall},
      {"--side-dir", kSmall, kSmall},
      {"--raw", "--side-dir", dir.path().string(), kSmall, kSmall},
      {"--format", "xml", kSmall},
      {kSmall, "--format"},
      {kSmall, "--satellite"},
      {"--raw", "--tlm", dir / "missing.txt"},
      {"--raw", "--tlm", dir.path().string()},
      {"--tlm", "/dev/null"},
  };
  for (const auto& args : cases) {
    const CommandResult r = RunDecode(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
    EXPECT_TRUE(r.err.starts_with("orva-decode: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // Checked once after all the cases: no rejected run may leave a side file or archive in the
  // folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(DecodeCommand, SideFilesOnlyWhenAsked) {
  TempDir dir;
  WriteFile(dir / "pass.txt", ReadFile(kSmall));
  RunDecode({dir / "pass.txt"});
  EXPECT_FALSE(std::filesystem::exists(dir / "pass.raw"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pass.tlm"));
  // With both toggles the RAW file holds three lines, which are the fixture's accepted lines, and
  // the TLM file ends with the last report in CRLF form.
  const CommandResult r = RunDecode({"--raw", "--tlm", dir / "pass.txt"});
  EXPECT_EQ(r.status, 0);
  const std::string raw = ReadFile(dir / "pass.raw");
  EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 3);
  EXPECT_TRUE(ReadFile(dir / "pass.tlm").ends_with("T#007,128,100,10,20,100,11000000\r\n"));
}

TEST(DecodeCommand, ASideFileThatCannotBeWrittenIsReportedAndFailsTheCommand) {
  TempDir dir;
  WriteFile(dir / "pass.txt", ReadFile(kSmall));
  std::filesystem::create_directory(dir / "pass.raw");
  // A folder named pass.raw blocks the RAW file. Decoding still prints the header and three rows
  // (four line feeds), and stderr carries the system's reason with exit status 3.
  const CommandResult r = RunDecode({"--raw", dir / "pass.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "orva-decode: Cannot write the RAW file " + (dir / "pass.raw") + ": Is a directory\n");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
}

// An editor's byte-order mark does not hide the first line's timestamp and
// sender; the RAW file keeps the line as it was.
TEST(DecodeCommand, AByteOrderMarkIsSkippedForRecognition) {
  TempDir dir;
  const std::string line = "2007-12-03 14:21:19 ORVA-1>APRS:T#005,1,2,3,4,5,00000000";
  WriteFile(dir / "bom.txt", "\xEF\xBB\xBF" + line + "\r\n");
  // The time and source columns come from the text before the first '>', so the mark must be
  // skipped or the timestamp would not be recognised.
  const CommandResult r =
      RunDecode({"--source-only", "--raw", "--columns", "time,source,frame", dir / "bom.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "time,source,frame\n2007-12-03 14:21:19,ORVA-1,1\n");
  EXPECT_EQ(ReadFile(dir / "bom.raw"), "\xEF\xBB\xBF" + line + "\r\n");
}

// Both --help and --version exit 0 and print to standard output; the help text must mention each
// main option.
TEST(DecodeCommand, HelpAndVersion) {
  const CommandResult help = RunDecode({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--satellite", "--show-all", "--raw", "--tlm", "--format"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const CommandResult version = RunDecode({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("1.7"), std::string::npos);
}

// Two logs whose side files are one file, however their folders are named:
// the second run would overwrite the first one's archive.
TEST(DecodeCommand, LogsSharingTheirSideFilesAreAUsageError) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "sub");
  std::filesystem::create_directory_symlink(dir.path(), dir.path() / "link");
  WriteFile(dir / "pass.txt", "ORVA-1>APRS:T#001,1,2,3,4,5,00000000\r\n");
  WriteFile(dir / "pass.log", "ORVA-1>APRS:T#002,1,2,3,4,5,00000000\r\n");
  // Both logs share the stem "pass", so they map to the same pass.raw. The three cases name the
  // same folder directly, through "sub/..", and through a symlink to the folder itself.
  const std::vector<std::vector<std::string>> cases = {
      {dir / "pass.txt", dir / "pass.log"},
      {dir / "pass.txt", dir / "sub/../pass.log"},
      {dir / "pass.txt", dir / "link/pass.log"},
  };
  for (const auto& logs : cases) {
    std::vector<std::string> args = {"--raw"};
    args.insert(args.end(), logs.begin(), logs.end());
    const CommandResult r = RunDecode(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(logs);
    EXPECT_NE(r.err.find("would write the same side files"), std::string::npos) << r.err;
    // The check runs before any side file is opened, so not even the first log's RAW file may
    // exist.
    EXPECT_FALSE(std::filesystem::exists(dir / "pass.raw"));
  }
  // A relative name beside an absolute one.
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory is changed so that the bare name "pass.txt" resolves into the temp
  // folder. It is restored right after the run, so later tests see the original directory.
  std::filesystem::current_path(dir.path());
  const CommandResult r = RunDecode({"--raw", "pass.txt", dir / "pass.log"});
  std::filesystem::current_path(before);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "pass.raw"));
}

}  // namespace
}  // namespace orva
