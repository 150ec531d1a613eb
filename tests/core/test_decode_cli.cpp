/*
 * End-to-end tests that start the orva-decode binary as a separate process through posix_spawn,
 * with its standard input, output and error tied to files in a temporary directory. Each test then
 * checks the exit status, the rows, the messages and any side files. SpawnDecode only builds the
 * argument vector and starts the process, while RunDecode prepares the three descriptors, waits
 * for the child and reads back what it wrote. ExpectOwnVoice holds every stderr line to the
 * program's prefix. The tests cover column choice, the source rule, following a growing log,
 * several logs in one run, text cleaning, formula guarding, the frame limit, exit statuses and
 * closed standard descriptors.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

// Passed to posix_spawn so that the child runs with the test's own environment.
extern char** environ;

namespace orva {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// status is the exit code, or -1 when the child did not exit normally; out stays empty when the
// caller sent standard output to a path of its own.
struct Child {
  int status = -1;
  std::string out;
  std::string err;
};

// Starts orva-decode with `args` and the given descriptor set-up; consumes
// `actions`. The process id, or -1.
pid_t SpawnDecode(std::vector<std::string> args, posix_spawn_file_actions_t& actions) {
  // The binary's path is both argv[0] and the file spawned.
  args.insert(args.begin(), ORVA_DECODE_BIN);
  std::vector<char*> argv;
  // data() gives the mutable char* that posix_spawn wants; the pointers stay valid because args is
  // this function's own copy and outlives the call.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns an error number rather than setting errno; on failure pid stays -1 and the
  // EXPECT records the failure without stopping the test.
  EXPECT_EQ(posix_spawn(&pid, ORVA_DECODE_BIN, &actions, nullptr, argv.data(), environ), 0);
  // The actions are destroyed here, so no caller may destroy or reuse them afterwards.
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// orva-decode as scripts run it: a process of its own, standard input from a
// file, standard output into a file or a device such as /dev/full.
Child RunDecode(const TempDir& dir, std::vector<std::string> args, const std::string& input = "",
                const std::string& outPath = "") {
  // Fixed names inside dir: each run overwrites the files of the run before it.
  const std::string in = dir / "stdin.bytes";
  const std::string out = outPath.empty() ? dir / "stdout.bytes" : outPath;
  const std::string err = dir / "stderr.bytes";
  WriteFile(in, input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  // O_TRUNC keeps an earlier run's rows out of this one's; /dev/full opens for writing, but every
  // write to it fails.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = SpawnDecode(std::move(args), actions);
  Child child;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal reports -1, which no expected status matches.
  child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Output sent to a caller's path, such as a device, is not read back.
  if (outPath.empty()) child.out = ReadFile(out);
  child.err = ReadFile(err);
  return child;
}

// Every stderr line is one line in orva-decode's voice.
void ExpectOwnVoice(const std::string& err) {
  // An empty stderr passes; a last line without its '\n' fails the ASSERT and ends the check.
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = err.find('\n', start);
    ASSERT_NE(end, std::string::npos) << err;
    // 13 is the length of the "orva-decode: " prefix.
    EXPECT_TRUE(err.compare(start, 13, "orva-decode: ") == 0) << err.substr(start, end - start);
    start = end + 1;
  }
}

const std::string kStation =
    "2007-12-03 14:21:19 ORVA-1>APRS,ARISS:T#005,102,34240,095,5370,1207,00011110\r\n"
    "[2007/12/03 14:21:36.250] ORVA-1>APRS:T#006,121,031,028,045,043,01101100\r\n"
    "2007-12-03T14:21:40+01:00 W1AW>APRS,ORVA-1*:T#400,1,2,3,4,5,00000000\r\n"
    "2007-12-03 14:21:45 DL2QX>APRS::ORVA-1   :T#401,1,2,3,4,5,00000000\r\n"
    "ORVA-10>APRS:T#007,106,133,115,108,090,10010010\r\n"
    "14:22:01 ORVA-1>APRS:T#008,126,036,020,035,214,11111010\r\n";

TEST(DecodeCli, ColumnsPickAndOrderTheFields) {
  TempDir dir;
  WriteFile(dir / "pass.txt", kStation);
  // The header gains the channel's unit; only frame 6 has a BUS Volts value, and frame equals line
  // here because every line is a report.
  const Child csv =
      RunDecode(dir, {"--columns", "time,source,sequence,frame,line,BUS Volts", dir / "pass.txt"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "time,source,sequence,frame,line,BUS Volts [V]\n"
            "2007-12-03 14:21:19,ORVA-1,005,1,1,\n"
            "2007/12/03 14:21:36.250,ORVA-1,006,2,2,\n"
            "2007-12-03T14:21:40+01:00,W1AW,400,3,3,\n"
            "2007-12-03 14:21:45,DL2QX,401,4,4,\n"
            ",ORVA-10,007,5,5,\n"
            ",,008,6,6,12.6\n");
  // The --columns=LIST spelling; JSON leaves out keys whose cell is empty, as with BUS Volts in
  // frame 1.
  const Child json = RunDecode(
      dir, {"--format", "jsonl", "--columns=frame,BUS Volts,source,report", dir / "pass.txt"});
  EXPECT_TRUE(
      json.out.starts_with("{\"frame\":1,\"source\":\"ORVA-1\",\"report\":\"T#005,102,34240,095,"
                           "5370,1207,00011110\"}\n"))
      << json.out;
  EXPECT_TRUE(
      json.out.ends_with("{\"frame\":6,\"BUS Volts\":12.6,\"source\":\"\","
                         "\"report\":\"T#008,126,036,020,035,214,11111010\"}\n"))
      << json.out;
}

// With one column, an empty cell must not make an empty line: CSV readers
// skip those, and the rows would no longer match the frames.
TEST(DecodeCli, AOneColumnRowWithAnEmptyCellIsStillARow) {
  TempDir dir;
  WriteFile(dir / "pass.txt", kStation);
  const Child csv = RunDecode(dir, {"--columns", "time", dir / "pass.txt"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  // Rows 5 and 6 have no time, so the empty cell is written as a quoted "" to keep a line per
  // frame.
  EXPECT_EQ(csv.out,
            "time\n"
            "2007-12-03 14:21:19\n"
            "2007/12/03 14:21:36.250\n"
            "2007-12-03T14:21:40+01:00\n"
            "2007-12-03 14:21:45\n"
            "\"\"\n"
            "\"\"\n");
}

TEST(DecodeCli, SourceOnlyAcceptsTheSpacecraftsOwnPacketsEverywhere) {
  TempDir dir;
  WriteFile(dir / "pass.txt", kStation);
  const Child all = RunDecode(dir, {"--columns", "frame,sequence", dir / "pass.txt"});
  EXPECT_EQ(all.out, "frame,sequence\n1,005\n2,006\n3,400\n4,401\n5,007\n6,008\n");

  // The source rule also governs the RAW and TLM side files, written beside the log as pass.raw
  // and pass.tlm.
  const Child own = RunDecode(
      dir, {"--source-only", "--raw", "--tlm", "--columns", "frame,sequence", dir / "pass.txt"});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(own.out, "frame,sequence\n1,005\n2,006\n");
  EXPECT_EQ(ReadFile(dir / "pass.raw"),
            "2007-12-03 14:21:19 ORVA-1>APRS,ARISS:T#005,102,34240,095,5370,1207,00011110\r\n"
            "[2007/12/03 14:21:36.250] ORVA-1>APRS:T#006,121,031,028,045,043,01101100\r\n");
  EXPECT_TRUE(ReadFile(dir / "pass.tlm")
                  .ends_with("=\r\n\r\nT#005,102,34240,095,5370,1207,00011110\r\n"
                             "T#006,121,031,028,045,043,01101100\r\n"));

  const Child stats =
      RunDecode(dir, {"--source-only", "--stats", "--format", "jsonl", dir / "pass.txt"});
  // Every line is counted as read, but only the two own reports are accepted.
  EXPECT_TRUE(stats.out.starts_with("{\"lines_read\":6,\"lines_accepted\":2,\"reports\":2,"))
      << stats.out;
}

TEST(DecodeCli, FollowTakesTheColumnsAndTheSourceRule) {
  TempDir dir;
  WriteFile(dir / "pass.txt", kStation);
  // Only standard output is redirected; standard input and error are the test's own.
  const std::string out = dir / "rows.csv";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = SpawnDecode(
      {"--follow", "--source-only", "--columns", "frame,line,source,sequence", dir / "pass.txt"},
      actions);
  ASSERT_GT(pid, 0);
  std::ofstream(dir / "pass.txt", std::ios::binary | std::ios::app)
      << "W1AW>APRS,ORVA-1*:T#402,1,2,3,4,5,00000000\r\nORVA-1>APRS:T#009,1,2,3,4,5,00000000\r\n";
  // The last row shows that every line before it was read; a loaded machine may be slow.
  const std::string expected =
      "frame,line,source,sequence\n1,1,ORVA-1,005\n2,2,ORVA-1,006\n3,8,ORVA-1,009\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls until the file is as long as the expected rows or 30 seconds pass; the exact bytes are
  // compared only after the process has stopped.
  while (ReadFile(out).size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(ReadFile(out), expected);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DecodeCli, StandardInputAndSeveralLogsAreRunsOfTheirOwn) {
  TempDir dir;
  // Lines with no path after the sender are still taken as the station's reports.
  WriteFile(dir / "a.txt",
            "ORVA-1 T#001,1,2,3,4,5,00000000\r\nORVA-1 T#002,1,2,3,4,5,00000000\r\n");
  std::filesystem::create_directory(dir / "side");
  const Child r = RunDecode(dir,
                            {"--raw", "--tlm", "--side-dir", dir / "side", "--columns",
                             "frame,log,line,sequence", dir / "a.txt", "-"},
                            "other\nORVA-1 T#009,1,2,3,4,5,00000000\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "frame,log,line,sequence\n1," + (dir / "a.txt") + ",1,001\n2," +
                       (dir / "a.txt") + ",2,002\n1,-,2,009\n");
  // With --side-dir, side files are named after the log's base name, with "stdin" for standard
  // input, and none are written beside the log.
  EXPECT_EQ(ReadFile(dir / "side/a.raw"),
            "ORVA-1 T#001,1,2,3,4,5,00000000\r\nORVA-1 T#002,1,2,3,4,5,00000000\r\n");
  EXPECT_EQ(ReadFile(dir / "side/stdin.raw"), "ORVA-1 T#009,1,2,3,4,5,00000000\r\n");
  EXPECT_TRUE(ReadFile(dir / "side/stdin.tlm").ends_with("\r\nT#009,1,2,3,4,5,00000000\r\n"));
  EXPECT_FALSE(std::filesystem::exists(dir / "a.raw"));

  // The default layout gains the log after the frame, CSV and JSON alike.
  const Child csv = RunDecode(dir, {dir / "a.txt", "-"}, "ORVA-1 T#009,1,2,3,4,5,00000000\n");
  EXPECT_TRUE(csv.out.starts_with("frame,log,status_bits,Temp Batt A [")) << csv.out;
  EXPECT_NE(csv.out.find("\n1,-,00000000,,-32.77999,"), std::string::npos) << csv.out;
  const Child json = RunDecode(dir, {"--format", "jsonl", "-", dir / "a.txt"},
                               "ORVA-1 T#009,1,2,3,4,5,00000000\n");
  EXPECT_TRUE(json.out.starts_with("{\"frame\":1,\"log\":\"-\",\"status_bits\":\"00000000\","))
      << json.out;

  // A log that cannot be read spoils the status, not the other logs' rows.
  const Child missing = RunDecode(dir, {"--columns", "frame,log", dir / "nope.txt", dir / "a.txt"});
  // An unreadable log gives status 2 while the readable log's rows are still printed.
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "frame,log\n1," + (dir / "a.txt") + "\n2," + (dir / "a.txt") + "\n");
  ExpectOwnVoice(missing.err);
}

TEST(DecodeCli, TextForPeopleIsUtf8WithoutControlCharacters) {
  TempDir dir;
  // The file name and the report carry control bytes and lone high bytes that must not reach a
  // terminal unchanged.
  const std::string odd = dir / "odd\x1b]0;owned\x07.txt";
  WriteFile(odd, "ORVA-1 T#0\x1b[,1,2,3,4,5,0\x9b\xe9\x7f\r\n");
  const Child csv = RunDecode(dir, {"--columns", "sequence,status_bits,report,log", odd, odd});
  EXPECT_EQ(csv.status, 0) << csv.err;
  // Control bytes become U+FFFD, and the lone byte 0xE9 is turned into a two-byte UTF-8 sequence.
  const std::string safeName = dir / "odd\xEF\xBF\xBD]0;owned\xEF\xBF\xBD.txt";
  EXPECT_EQ(csv.out,
            "sequence,status_bits,report,log\n"
            "0\xEF\xBF\xBD[,0\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD,"
            "\"T#0\xEF\xBF\xBD[,1,2,3,4,5,0\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD\"," +
                safeName + "\n" + "0\xEF\xBF\xBD[,0\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD," +
                "\"T#0\xEF\xBF\xBD[,1,2,3,4,5,0\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD\"," + safeName +
                "\n");

  // The missing log's name holds a carriage return, which must not appear in the error message.
  const Child stats = RunDecode(dir, {"--stats", odd, dir / "missing\r.txt"});
  EXPECT_NE(stats.out.find("Log:              " + safeName + "\n"), std::string::npos) << stats.out;
  EXPECT_EQ(stats.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(stats.err.find('\r'), std::string::npos);
  ExpectOwnVoice(stats.err);

  // JSON escapes the controls (C1 and DEL as well); the side files keep the bytes.
  const Child json =
      RunDecode(dir, {"--format", "jsonl", "--columns", "status_bits", "--raw", odd});
  EXPECT_EQ(json.out, "{\"status_bits\":\"0\\u009b\xC3\xA9\\u007f\"}\n");
  EXPECT_EQ(ReadFile(dir / "odd\x1b]0;owned\x07.raw"),
            "ORVA-1 T#0\x1b[,1,2,3,4,5,0\x9b\xe9\x7f\r\n");
}

// Senders and names come from the air: a spreadsheet must take none of them
// for a formula. CSV keeps them as text with a leading apostrophe (inside the
// quotes when the cell needs them); JSON Lines carries them as they are.
TEST(DecodeCli, CellsThatLookLikeFormulasStayText) {
  TempDir dir;
  const std::string log = dir / "air.txt";
  // Senders and sequences that start with =, +, -, @ or a tab each get an apostrophe in CSV.
  WriteFile(log,
            "=ORVA-1>APRS:T#001,1,2,3,4,5,00000000\r\n"
            "+ORVA-1>APRS:T#002,1,2,3,4,5,00000000\r\n"
            "-ORVA-1>APRS:T#003,1,2,3,4,5,00000000\r\n"
            "@ORVA-1>APRS:T#004,1,2,3,4,5,00000000\r\n"
            "=HYPERLINK(\"x.example\",ORVA-1)>APRS:T#005,1,2,3,4,5,00000000\r\n"
            "ORVA-1>APRS:T#\t06,1,2,3,4,5,00000000\r\n"
            "ORVA-1>APRS:T#=07,1,2,3,4,5,00000000\r\n");
  const Child csv = RunDecode(dir, {"--columns", "source,sequence", log});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "source,sequence\n"
            "'=ORVA-1,001\n"
            "'+ORVA-1,002\n"
            "'-ORVA-1,003\n"
            "'@ORVA-1,004\n"
            "\"'=HYPERLINK(\"\"x.example\"\",ORVA-1)\",005\n"
            "ORVA-1,'\t06\n"
            "ORVA-1,'=07\n");
  const Child json = RunDecode(dir, {"--format", "jsonl", "--columns", "source", log});
  EXPECT_EQ(json.out.substr(0, json.out.find('\n')), "{\"source\":\"=ORVA-1\"}");
  // Standard input's name is no formula.
  const Child named = RunDecode(dir, {"--columns", "log,sequence", "-", log},
                                "ORVA-1>APRS:T#009,1,2,3,4,5,00000000\r\n");
  // Searching from 15 skips the 13-byte header line, so the substring is the header plus the first
  // row.
  EXPECT_EQ(named.out.substr(0, named.out.find('\n', 15) + 1), "log,sequence\n-,009\n");

  // A station's channel names and project title are its own text as well.
  WriteFile(log,
            "W1ABC>APRS::W1ABC    :PARM.=2*3,-1+1\r\n"
            "W1ABC>APRS::W1ABC    :BITS.11111111,=7*6\r\n"
            "W1ABC>APRS:T#001,1,2,3,4,5,00000000\r\n");
  // --station takes the channel names from the PARM message, and they are guarded like any other
  // cell in the header.
  const Child station = RunDecode(dir, {"--station", "W1ABC", "--columns", "A1,A2", log});
  EXPECT_EQ(station.status, 0) << station.err;
  EXPECT_EQ(station.out, "'=2*3,'-1+1\n1,2\n");
  const Child stations = RunDecode(dir, {"--stations", log});
  EXPECT_NE(stations.out.find(",'=7*6\n"), std::string::npos) << stations.out;
}

TEST(DecodeCli, AllFramesListsWhatTheLimitLeavesOut) {
  TempDir dir;
  std::string bytes;
  // 2503 reports, three past the 2500-frame limit.
  for (int i = 0; i < 2503; ++i) bytes += "ORVA-1 T#001,1,2,3,4,5,00000000\r\n";
  WriteFile(dir / "long.txt", bytes);
  const Child listed = RunDecode(dir, {"--columns", "frame", dir / "long.txt"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_TRUE(listed.out.ends_with("\n2500\n"));
  EXPECT_EQ(listed.err,
            "orva-decode: 3 reports lay beyond the 2500-frame limit and were not listed; "
            "--all-frames lists them\n");
  // --all-frames lists every report and leaves stderr empty.
  const Child all = RunDecode(dir, {"--all-frames", "--columns", "frame,line", dir / "long.txt"});
  EXPECT_TRUE(all.out.ends_with("\n2500,2500\n2501,2501\n2502,2502\n2503,2503\n"));
  EXPECT_EQ(all.err, "");
}

TEST(DecodeCli, ExitStatusesTellScriptsWhatHappened) {
  TempDir dir;
  WriteFile(dir / "pass.txt", kStation);
  WriteFile(dir / "none.txt", "nothing here\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  // Statuses seen here: 0 on success and for help or version, 1 when no reports are found, 2 for
  // the rejected arguments, 4 when standard output cannot be written.
  const std::vector<Case> cases = {
      {{dir / "pass.txt"}, "", 0},
      {{dir / "none.txt"}, "", 1},
      {{"--stats", dir / "none.txt"}, "", 1},
      {{"--satellite", "", dir / "pass.txt"}, "", 2},
      {{"--show-all", "--stats", dir / "pass.txt"}, "", 2},
      {{"-h"}, "", 0},
      {{"-V"}, "", 0},
      {{dir / "pass.txt"}, "/dev/full", 4},
      {{"--stats", dir / "pass.txt"}, "/dev/full", 4},
      {{"--help"}, "/dev/full", 4},
      {{"-V"}, "/dev/full", 4},
  };
  for (const Case& c : cases) {
    const Child r = RunDecode(dir, c.args, "", c.out);
    const std::string what = ::testing::PrintToString(c.args) + " > " + c.out;
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    ExpectOwnVoice(r.err);
    if (c.status == 4) {
      // Every status-4 case must explain the failed write, help and version included.
      EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << what;
    }
  }
  const Child version = RunDecode(dir, {"-V"});
  EXPECT_EQ(version.out, "orva-decode 1.7.0\n");
  const Child help = RunDecode(dir, {"-h"});
  // The help text must name each of these options and phrases.
  for (const char* option :
       {"--columns", "--all-frames", "--source-only", "--side-dir", "reset", "reordered",
        "--pass-gap", "--log-zone", "RFC 4180 quoting, LF line ends", "4 standard output",
        "--from-start", "--archive-dir DIR"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

// A service started with standard input and output closed: the log and the
// RAW file would take their numbers, and rows went into the RAW file.
TEST(DecodeCli, ClosedStandardOutputNeverSendsRowsIntoASideFile) {
  TempDir dir;
  std::string log;
  // 3000 reports, more than the 2500-frame limit, so --all-frames has rows to print past it.
  for (int i = 0; i < 3000; ++i) {
    log += "ORVA-1>APRS:T#" + std::to_string(100 + i % 900) + ",1,2,3,4,5,00000000\r\n";
  }
  WriteFile(dir / "pass.txt", log);
  const std::string err = dir / "stderr.bytes";
  // A follower ends the same way: its rows cannot go anywhere.
  for (const char* mode : {"--all-frames", "--follow"}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(dir / "pass.raw");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With descriptors 0 and 1 closed, files the child opens next take the lowest free numbers,
    // which lets the log and the RAW file land on them.
    posix_spawn_file_actions_addclose(&actions, 0);
    posix_spawn_file_actions_addclose(&actions, 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = SpawnDecode({"--raw", mode, dir / "pass.txt"}, actions);
    ASSERT_GT(pid, 0);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // WNOHANG polling with a deadline: a hung child is killed so the test ends, and WIFEXITED then
    // fails.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFEXITED(status));
    // Both modes must stop with status 4 and the EBADF text instead of writing rows anywhere.
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_NE(ReadFile(err).find("cannot write the output: Bad file descriptor"), std::string::npos)
        << ReadFile(err);
    // The RAW file holds the log's lines and nothing else.
    const std::string raw = ReadFile(dir / "pass.raw");
    // Compared with == so a mismatch reports sizes and the first 80 bytes rather than two
    // 3000-line strings.
    EXPECT_TRUE(raw == log) << "the RAW file holds " << raw.size() << " bytes, not the log's "
                            << log.size() << "; it starts: " << raw.substr(0, 80);
  }
}

}  // namespace
}  // namespace orva
