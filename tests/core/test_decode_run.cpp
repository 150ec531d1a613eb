/*
 * Calls DecodeLogFile directly with a DecoderState and a FakeObserver that records the listed
 * frame numbers, the echoed lines and the messages, then inspects the state's Records and the .raw
 * and .tlm files written beside the log. The tests pin which lines are accepted and how CR, LF and
 * CRLF endings, very long lines and the 2500-frame limit are handled. They also pin how the
 * no-frames reason is chosen and how a side-file failure gives one message while the run goes on.
 * FailingFiles and a process file-size limit are used to make side-file writes fail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "decoder/decode_run.h"
#include "decoder/report_parser.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::FakeObserver;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Every TLM file starts with a header line, a rule of 54 '=' and a blank line, all in CRLF. A run
// that accepts lines but finds no report writes only this.
const std::string kTlmHeader = TlmHeaderLine1() + "\r\n" + std::string(54, '=') + "\r\n\r\n";

// Keeps the observer alive beside the result, so a test can inspect both after Decode returns.
struct Outcome {
  RunResult result;
  FakeObserver observer;
};

// One DecoderState serves every Decode call of a test, so tests can see what a second run clears
// or keeps. Each test's logs and side files lie in its own temp folder.
class DecodeRunTest : public ::testing::Test {
 protected:
  // Default RunSettings, as the tests show, write both side files and accept ORVA-1.
  Outcome Decode(const std::string& log, RunSettings settings = {}) {
    Outcome run;
    run.result = DecodeLogFile(log, settings, *state, run.observer);
    return run;
  }
  // Writes the log bytes into the temp folder and returns the path for Decode.
  std::string Log(const std::string& name, const std::string& bytes) {
    WriteFile(dir / name, bytes);
    return dir / name;
  }

  TempDir dir;
  std::unique_ptr<DecoderState> state = std::make_unique<DecoderState>();
};

TEST_F(DecodeRunTest, DecodesTheAcceptedLinesOfALog) {
  const std::string log = Log("pass1.txt",
                              "2007-12-01 10:00 ORVA-1>APRS:T#005,100,200,050,000,255,00110000\r\n"
                              "2007-12-01 10:01 OTHER>APRS:T#006,1,2,3,4,5,01000000\r\n"
                              "2007-12-01 10:02 ORVA-1>APRS:status ok\r\n"
                              "2007-12-01 10:03 ORVA-10>APRS:T#007,100,200,300,400,500,01000000\r\n"
                              "2007-12-01 10:04 orva-1>APRS:T#008,1,2,3,4,5,10000000\r\n");
  const Outcome run = Decode(log);

  // The OTHER sender and the lower-case orva-1 line are skipped. The ORVA-1 line without a report
  // is echoed and written to RAW but is not a frame. The ORVA-10 line is accepted as frame 2.
  EXPECT_EQ(run.result.end, RunEnd::FirstFrame);
  EXPECT_EQ(run.observer.frames, (std::vector<int>{1, 2}));
  EXPECT_EQ(run.observer.echoed.size(), 3u);
  EXPECT_EQ(run.observer.echoed[1], "2007-12-01 10:02 ORVA-1>APRS:status ok");
  EXPECT_EQ(run.observer.label, "ORVA-1");
  EXPECT_TRUE(run.observer.messages.empty());
  EXPECT_EQ(state->FrameCount, 2);
  // Records are numbered from 1, and Values are indexed in the CSV header's channel order. So
  // Values[1] is Temp Batt B, decoded from count 100 and compared exactly.
  EXPECT_EQ(state->Records[1].Values[1], 13.850000000000001);
  EXPECT_EQ(state->Records[2].Report, "T#007,100,200,300,400,500,01000000");
  // Index 13 is A1 Current, which frame 2's 01000000 report filled, matching the CSV row's 336.
  EXPECT_EQ(state->Records[2].Values[13], 336);

  // The TLM file keeps only each report, from its "T#" on, while the RAW file keeps whole accepted
  // lines.
  EXPECT_EQ(ReadFile(dir / "pass1.tlm"), kTlmHeader +
                                             "T#005,100,200,050,000,255,00110000\r\n"
                                             "T#007,100,200,300,400,500,01000000\r\n");
  EXPECT_EQ(ReadFile(dir / "pass1.raw"),
            "2007-12-01 10:00 ORVA-1>APRS:T#005,100,200,050,000,255,00110000\r\n"
            "2007-12-01 10:02 ORVA-1>APRS:status ok\r\n"
            "2007-12-01 10:03 ORVA-10>APRS:T#007,100,200,300,400,500,01000000\r\n");
}

TEST_F(DecodeRunTest, LfOnlyAndCrOnlyLogsAreReadLineByLine) {
  // The same state is reused across the three endings, so each run must count again from frame 1.
  // The RAW file always ends its lines in CRLF, whatever the log used.
  for (const std::string end : {"\n", "\r", "\r\n"}) {
    const std::string log = Log("unix.txt", "ORVA-1 T#001,1,2,3,4,5,10000000" + end +
                                                "ORVA-1 T#002,1,2,3,4,5,11000000" + end);
    const Outcome run = Decode(log);
    EXPECT_EQ(run.observer.frames, (std::vector<int>{1, 2}));
    EXPECT_EQ(state->Records[1].Report, "T#001,1,2,3,4,5,10000000");
    EXPECT_EQ(ReadFile(dir / "unix.raw"),
              "ORVA-1 T#001,1,2,3,4,5,10000000\r\nORVA-1 T#002,1,2,3,4,5,11000000\r\n");
  }
}

// The first run fills slots 1 to 10. The second run must restart at frame 1 and clear every slot
// it reuses.
TEST_F(DecodeRunTest, ASecondRunCountsAgainFromEmptySlots) {
  Decode(Log("ten.txt", [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += "ORVA-1 T#001,10,20,30,40,50,10000000\r\n";
    return s;
  }()));
  const Outcome run = Decode(Log("three.txt",
                                 "ORVA-1 T#002,100,2,3,4,5,01000000\r\n"
                                 "ORVA-1 T#003,1,2,3,4,5,00000000\r\n"
                                 "ORVA-1 T#004,1,2,3,4,5,00000000\r\n"));
  EXPECT_EQ(run.observer.frames, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(state->FrameCount, 3);
  EXPECT_EQ(state->Records[1].Values[12], 10);  // new, type 01
  EXPECT_EQ(state->Records[1].Values[0], 0);    // the first run's value is gone
  // The 01000000 report writes only channels 12 to 16 (Laser Volts and the four currents), so the
  // bits set are 12 through 16.
  EXPECT_EQ(state->Records[1].written, std::bitset<kChannelCount>(0b11111000000000000));
  // Slot 7 lies beyond the new frame count, but it is emptied as well.
  EXPECT_EQ(state->Records[7].Report, "");
  EXPECT_EQ(state->Records[7].Values[0], 0);
  EXPECT_TRUE(state->Records[7].written.none());

  // Show-all gathers from an empty slot 0 too.
  RunSettings showAll;
  showAll.showAll = true;
  Decode(Log("all.txt", "ORVA-1 T#002,100,2,3,4,5,01000000\r\n"), showAll);
  Decode(Log("all2.txt", "ORVA-1 T#002,1,2,3,4,5,10000000\r\n"), showAll);
  // The first show-all run's type-01 value is gone. Only the five channels of the second run's
  // 10000000 report remain written.
  EXPECT_EQ(state->Records[0].Values[12], 0);
  EXPECT_EQ(state->Records[0].written.count(), 5u);
}

// The message is kept as it always was; a second line says why when that is
// known. A run that accepted no line leaves earlier side files as they were.
TEST_F(DecodeRunTest, EndsWithTheNoFramesMessageAndItsReason) {
  const std::string kept =
      " No line was accepted, so no side file was written; earlier ones were left as they were.";
  // sideFilesWritten is true only for the case where some line was accepted. There, the TLM file
  // holds just its header.
  struct Case {
    std::string bytes;
    RunSettings settings;
    std::string reason;  // the second message, without its leading line feed
    bool sideFilesWritten;
  };
  RunSettings xyz;
  xyz.designator = "XYZ";
  RunSettings sourceOnly;
  sourceOnly.sourceOnly = true;
  // The cases are an empty log, an accepted line with no report, and reports only of the other
  // satellite. The XYZ case shows that a two-field report still counts as one. The source-only
  // case names ORVA-1 only in another sender's path, and the last case holds UTF-16 bytes.
  const Case cases[] = {
      {"", {}, "The log is empty." + kept, false},
      {"ORVA-1 hello\r\n", {}, "1 line names ORVA-1, but none holds a telemetry report.", true},
      {"ORVA-2 T#001,1,2,3,4,5,0\r\n", {}, "1 report of ORVA-2 was found." + kept, false},
      {"ORVA-1 T#001,1,2,3,4,5,0\r\nORVA-2 T#001,1,2,3,4,5,0\r\nORVA-2 T#002,1\r\n", xyz,
       "1 report of ORVA-1 and 2 reports of ORVA-2 were found." + kept, false},
      {"OTHER>APRS,ORVA-1:T#001,1,2,3,4,5,0\r\n", sourceOnly,
       "Reports naming ORVA-1 were found only in lines from other sources (1 line)." + kept, false},
      {std::string("\xFF\xFEO\0R\0V\0A\0-\0"
                   "1\0 \0T\0#\0\r\0\n\0",
                   22),
       {},
       "The log looks like UTF-16 text; decode a copy saved as UTF-8." + kept,
       false},
  };
  for (const Case& c : cases) {
    // Each case first restores an earlier RAW file and removes the TLM file, so the checks show
    // whether this run touched either one.
    WriteFile(dir / "none.raw", "earlier\r\n");
    ::unlink((dir / "none.tlm").c_str());
    const Outcome run = Decode(Log("none.txt", c.bytes), c.settings);
    EXPECT_EQ(run.result.end, RunEnd::NoFrames);
    EXPECT_EQ(run.observer.messages, (std::vector<std::string>{kNoFramesMessage, "\n" + c.reason}));
    if (c.sideFilesWritten) {
      EXPECT_EQ(ReadFile(dir / "none.tlm"), kTlmHeader);
    } else {
      EXPECT_EQ(ReadFile(dir / "none.raw"), "earlier\r\n");
      EXPECT_FALSE(std::filesystem::exists(dir / "none.tlm"));
    }
  }
}

TEST_F(DecodeRunTest, ShowAllGathersEveryReportIntoSlotZero) {
  const std::string log = Log("all.txt",
                              "ORVA-1 T#001,100,2,3,4,5,00000000\r\n"
                              "ORVA-1 T#002,1,2,3,4,5,10000000\r\n");
  RunSettings settings;
  settings.showAll = true;
  const Outcome run = Decode(log, settings);
  // No frame is listed and FrameCount stays 0. Slot 0 keeps Values[1] from the first report and
  // Values[0] from the second, and its Report is the last one seen.
  EXPECT_EQ(run.result.end, RunEnd::ShowAllSlot);
  EXPECT_TRUE(run.observer.frames.empty());
  EXPECT_TRUE(run.observer.messages.empty());
  EXPECT_EQ(state->FrameCount, 0);
  EXPECT_EQ(state->Records[0].Values[1], 13.850000000000001);
  EXPECT_EQ(state->Records[0].Values[0], TempFromCounts(1));
  EXPECT_EQ(state->Records[0].Report, "T#002,1,2,3,4,5,10000000");

  // A show-all run that finds no report ends as NoFrames and gives the same reason as a normal
  // run.
  const Outcome empty = Decode(Log("quiet.txt", "ORVA-1 no report\r\n"), settings);
  EXPECT_EQ(empty.result.end, RunEnd::NoFrames);
  EXPECT_EQ(empty.observer.messages,
            (std::vector<std::string>{
                kNoFramesMessage, "\n1 line names ORVA-1, but none holds a telemetry report."}));
}

TEST_F(DecodeRunTest, ReportsBeyondTheFrameLimitAreWrittenButNotListed) {
  std::string bytes;
  for (int i = 1; i <= 2503; ++i) {
    // The T# number 100 + i % 900 stays three digits, and the first field i makes each slot's
    // Values[1] show which report landed there. For example, i = 2503 gives T#803.
    bytes += "ORVA-1 T#" + std::to_string(100 + i % 900) + "," + std::to_string(i) +
             ",2,3,4,5,00000000\r\n";
  }
  const Outcome run = Decode(Log("long.txt", bytes));
  EXPECT_EQ(run.result.end, RunEnd::FirstFrame);
  EXPECT_EQ(run.observer.frames.size(), 2500u);
  EXPECT_EQ(run.observer.frames.back(), 2500);
  EXPECT_EQ(run.observer.echoed.size(), 2503u);
  EXPECT_EQ(state->Records[2500].Values[1], TempFromCounts(2500));
  // Only the first 2500 reports are listed. The last three still reach both side files and are
  // reported in a single message.
  EXPECT_EQ(run.result.reportsBeyondLimit, 3);
  ASSERT_EQ(run.observer.messages.size(), 1u);
  EXPECT_NE(run.observer.messages[0].find("3 reports lay beyond the 2500-frame limit"),
            std::string::npos);
  EXPECT_TRUE(ReadFile(dir / "long.tlm").ends_with("T#803,2503,2,3,4,5,00000000\r\n"));
  EXPECT_EQ(ReadFile(dir / "long.raw"), bytes);
}

TEST_F(DecodeRunTest, AReportWithFewerThanSevenFieldsIsListed) {
  // A report with too few fields is still listed and keeps its text, but it has no status bits and
  // writes no channel.
  const Outcome run = Decode(Log("short.txt", "ORVA-1 T#001,1,2,3\r\n"));
  EXPECT_EQ(run.observer.frames, std::vector<int>{1});
  EXPECT_EQ(state->Records[1].Report, "T#001,1,2,3");
  EXPECT_EQ(state->Records[1].StatusBits, "");
  EXPECT_TRUE(state->Records[1].written.none());
}

TEST_F(DecodeRunTest, NoLimitOnLineLengthOrReportPosition) {
  // The report starts after 40000 bytes of text, and it must still be found in the line.
  const std::string far = "ORVA-1 " + std::string(40000, 'x') + " T#001,1,2,3,4,5,10000000";
  const std::string huge = "ORVA-1 T#002,7,2,3,4,5,11000000," + std::string(1 << 20, 'y');
  const Outcome run = Decode(Log("big.txt", far + "\r\n" + huge + "\r\n"));
  EXPECT_EQ(run.observer.frames, (std::vector<int>{1, 2}));
  EXPECT_EQ(state->Records[1].Values[0], TempFromCounts(1));
  // Values[7] is BUS Volts, decoded from count 7.
  EXPECT_NEAR(state->Records[2].Values[7], 0.7, 1e-15);
  // Past 1 MiB a line is read in pieces: the record keeps the report's first
  // bytes, the TLM file all of them.
  EXPECT_EQ(state->Records[2].Report, huge.substr(7, kLongLineHead));
  EXPECT_TRUE(ReadFile(dir / "big.tlm").ends_with(huge.substr(7) + "\r\n"));
}

TEST_F(DecodeRunTest, AnEmptyDesignatorAcceptsNoLine) {
  RunSettings settings;
  // An empty designator matches no line rather than every line, so nothing is echoed.
  settings.designator = "";
  const Outcome run = Decode(Log("any.txt", "ORVA-1 T#001,1,2,3,4,5,00000000\r\n"), settings);
  EXPECT_TRUE(run.observer.echoed.empty());
  EXPECT_EQ(run.result.end, RunEnd::NoFrames);
}

TEST_F(DecodeRunTest, TogglesDecideWhichSideFilesAreTouched) {
  WriteFile(dir / "pass.tlm", "old tlm");
  WriteFile(dir / "pass.raw", "old raw");
  RunSettings settings;
  // With the TLM toggle off, the earlier TLM file stays untouched while the RAW file is replaced.
  settings.writeTlm = false;
  Decode(Log("pass.txt", "ORVA-1 T#001,1,2,3,4,5,00000000\r\n"), settings);
  EXPECT_EQ(ReadFile(dir / "pass.tlm"), "old tlm");
  EXPECT_EQ(ReadFile(dir / "pass.raw"), "ORVA-1 T#001,1,2,3,4,5,00000000\r\n");
}

TEST_F(DecodeRunTest, ASideFileNamedLikeTheLogLeavesTheLogAlone) {
  const std::string bytes = "ORVA-1 T#001,1,2,3,4,5,00000000\r\n";
  for (const std::string name : {"pass.raw", "pass.tlm"}) {
    // The log's own name equals one of its side files. The run refuses to write over it, reports
    // this once and sets sideFileFailed, yet it still decodes the frame.
    const Outcome run = Decode(Log(name, bytes));
    EXPECT_EQ(ReadFile(dir / name), bytes);
    EXPECT_EQ(run.observer.frames, std::vector<int>{1});
    ASSERT_EQ(run.observer.messages.size(), 1u) << name;
    EXPECT_NE(run.observer.messages[0].find("is the log itself"), std::string::npos);
    EXPECT_TRUE(run.result.sideFileFailed);
  }
  EXPECT_EQ(ReadFile(dir / "pass.tlm"), bytes);  // the run over pass.raw skipped it too
}

TEST_F(DecodeRunTest, AnUnreadableLogTouchesNoSideFile) {
  WriteFile(dir / "gone.tlm", "earlier");
  std::filesystem::create_directory(dir / "folder.txt");
  for (const std::string name : {"gone.txt", "folder.txt"}) {
    // FrameCount is set to a known value to prove that an unreadable log leaves the state as it
    // was.
    state->FrameCount = 7;
    const Outcome run = Decode(dir / name);
    EXPECT_EQ(run.result.end, RunEnd::LogUnreadable);
    ASSERT_EQ(run.observer.messages.size(), 1u);
    // The single message names the path. For a missing file it also carries the system's reason.
    EXPECT_NE(run.observer.messages[0].find(dir / name), std::string::npos);
    EXPECT_EQ(state->FrameCount, 7);
  }
  EXPECT_NE(Decode(dir / "gone.txt").observer.messages[0].find("No such file or directory"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir / "gone.tlm"), "earlier");
  EXPECT_FALSE(std::filesystem::exists(dir / "gone.raw"));
  EXPECT_FALSE(std::filesystem::exists(dir / "folder.raw"));
}

TEST_F(DecodeRunTest, ASideFileThatCannotBeCreatedIsReportedOnce) {
  std::filesystem::create_directory(dir / "pass.raw");
  // Two accepted lines would be written to RAW, but the blocked file gives one message. TLM is
  // still written and the frame is still listed.
  const Outcome run = Decode(Log("pass.txt", "ORVA-1 T#001,1,2,3,4,5,00000000\r\nORVA-1 x\r\n"));
  ASSERT_EQ(run.observer.messages.size(), 1u);
  EXPECT_EQ(run.observer.messages[0],
            "Cannot write the RAW file " + (dir / "pass.raw") + ": Is a directory\n");
  EXPECT_EQ(run.observer.frames, std::vector<int>{1});
  EXPECT_EQ(ReadFile(dir / "pass.tlm"), kTlmHeader + "T#001,1,2,3,4,5,00000000\r\n");
}

// Accepts the first `okWrites` writes of each file, then fails every write.
class FailingFiles final : public OutputFileFactory {
 public:
  explicit FailingFiles(int okWrites) : okWrites_(okWrites) {}
  // Ignores the name and the error out-parameter and never fails to create. Each file it returns
  // gets its own budget of good writes.
  std::unique_ptr<OutputFile> Create(const std::string&, std::string*) override {
    return std::make_unique<File>(okWrites_);
  }

 private:
  class File final : public OutputFile {
   public:
    explicit File(int ok) : ok_(ok) {}
    // Post-decrement: with ok_ = 1, the first write returns true and every later write returns
    // false.
    bool Write(std::string_view) override { return ok_-- > 0; }
    bool Close() override { return true; }
    std::string errorText() const override { return "Input/output error"; }

   private:
    int ok_;
  };
  int okWrites_;
};

TEST_F(DecodeRunTest, ASideFileFailingMidRunGivesOneMessageAndTheRunGoesOn) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += "ORVA-1 T#001,1,2,3,4,5,00000000 padding padding\r\n";
  // With one good write per file, both TLM and RAW fail on their second write. Each failure gives
  // one message, the third message is the frame limit, and all 2500 frames are still listed.
  FailingFiles files(1);
  FakeObserver observer;
  const RunResult result =
      DecodeLogFile(Log("pass.txt", bytes), RunSettings{}, *state, observer, files);
  EXPECT_EQ(result.end, RunEnd::FirstFrame);
  EXPECT_EQ(observer.frames.size(), 2500u);
  EXPECT_EQ(observer.messages.size(), 3u);  // TLM, RAW, frame limit
  EXPECT_NE(observer.messages[0].find("Input/output error"), std::string::npos);
  EXPECT_TRUE(result.sideFileFailed);
}

// The kernel refuses a RAW write part-way (a file-size limit): the run goes
// on, the message gives the reason, and the RAW file of an earlier run is
// left exactly as it was while the TLM file is replaced.
TEST_F(DecodeRunTest, ACutShortWriteLeavesTheEarlierFileAsItWas) {
  const std::string report = "T#001,1,2,3,4,5,00000000";
  // The first line is "ORVA-1>" (7 bytes) plus the 24-byte report, a space, 60 dots and CRLF,
  // which is 94 bytes. Each beacon line is 14 bytes plus 78 dots plus CRLF, also 94.
  constexpr std::size_t kLine = 94;  // every line, with its CR LF
  std::string bytes =
      "ORVA-1>" + report + " " + std::string(kLine - 10 - report.size(), '.') + "\r\n";
  while (bytes.size() < 300000) bytes += "ORVA-1>beacon " + std::string(kLine - 16, '.') + "\r\n";
  const std::string log = Log("cut.txt", bytes);
  WriteFile(dir / "cut.raw", "earlier\r\n");
  Outcome run;
  {
    // The limit is scoped so that it is lifted before the checks. The 300048-byte RAW copy passes
    // it, but the small TLM file does not.
    testing::FileSizeLimit limit(100050);
    run.result = DecodeLogFile(log, RunSettings{}, *state, run.observer);
  }
  EXPECT_EQ(run.result.end, RunEnd::FirstFrame);
  EXPECT_TRUE(run.result.sideFileFailed);
  EXPECT_EQ(run.observer.echoed.size(), bytes.size() / kLine);
  EXPECT_EQ(run.observer.messages,
            std::vector<std::string>{"Writing the RAW file " + (dir / "cut.raw") +
                                     " failed: File too large (the file-size limit was reached); "
                                     "any earlier file of that name was left as it was.\n"});
  EXPECT_EQ(ReadFile(dir / "cut.raw"), "earlier\r\n");
  // The TLM line is the first line from offset 7 with its CRLF dropped: 94 - 7 - 2 = 85 bytes.
  EXPECT_EQ(ReadFile(dir / "cut.tlm"), kTlmHeader + bytes.substr(7, kLine - 9) + "\r\n");
  // No hidden file, with a name starting with '.', may be left in the folder after the failed
  // write.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

}  // namespace
}  // namespace orva

#include "decoder/line_reader.h"

namespace orva {
namespace {

// A line longer than the reader holds at once comes in pieces: its designator
// and its "T#" may stand across two of them. Accepted, it reaches the side
// files whole; left out, none of it does.
TEST_F(DecodeRunTest, ALineLongerThanTheReaderHoldsIsDecodedPieceByPiece) {
  // kM is the most the reader holds at once, so each piece boundary falls at a multiple of kM.
  constexpr std::size_t kM = LineReader::kMaxLine;
  // The designator starts at kM - 3 and the "T#" at 2kM - 1, so each one straddles a piece
  // boundary. The refused copy differs only in its designator.
  std::string accepted(3 * kM + 100, '.');
  accepted.replace(0, 10, "W1AW>APRS:");
  accepted.replace(kM - 3, 6, "ORVA-1");
  accepted.replace(2 * kM - 1, 24, "T#001,1,2,3,4,5,00000000");
  std::string refused = accepted;
  refused.replace(kM - 3, 6, "ORVA-3");
  const std::string shortLine = "ORVA-1>APRS:T#002,1,2,3,4,5,00000000";
  // The final short line has no line end, yet it is still read, and both side files end it with
  // CRLF.
  const std::string log =
      Log("long.txt", shortLine + "\r\n" + refused + "\r\n" + accepted + "\r\n" + shortLine);

  const Outcome run = Decode(log);

  // The refused line is neither listed nor echoed, so the accepted long line becomes frame 2.
  EXPECT_EQ(run.observer.frames, (std::vector<int>{1, 2, 3}));
  const std::string report = accepted.substr(2 * kM - 1);
  EXPECT_EQ(state->Records[2].Report, report.substr(0, kLongLineHead));
  // The same fields as the short lines' reports, so the same values.
  EXPECT_EQ(state->Records[2].Values, state->Records[1].Values);
  EXPECT_EQ(state->Records[2].written.count(), 5u);
  ASSERT_EQ(run.observer.echoed.size(), 3u);
  EXPECT_EQ(run.observer.echoed[1], accepted.substr(0, kLongLineHead));
  // EXPECT_TRUE on == reports a mismatch without printing the two multi-megabyte strings.
  EXPECT_TRUE(ReadFile(dir / "long.raw") ==
              shortLine + "\r\n" + accepted + "\r\n" + shortLine + "\r\n");
  // substr(12) drops "ORVA-1>APRS:", leaving each short line's report.
  EXPECT_TRUE(ReadFile(dir / "long.tlm") == kTlmHeader + shortLine.substr(12) + "\r\n" + report +
                                                "\r\n" + shortLine.substr(12) + "\r\n");
}

}  // namespace
}  // namespace orva
