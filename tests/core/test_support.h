#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../file_size_limit.h"
#include "cli/decode_command.h"
#include "decoder/decode_run.h"

namespace orva::testing {

// What orva-decode printed and returned, run in this process.
struct CommandResult {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs orva-decode with these arguments (the program's name is added), its
// standard output and messages caught in memory.
inline CommandResult RunDecode(std::vector<std::string> args) {
  args.insert(args.begin(), "orva-decode");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  char* outBuf = nullptr;
  char* errBuf = nullptr;
  std::size_t outSize = 0;
  std::size_t errSize = 0;
  std::FILE* out = open_memstream(&outBuf, &outSize);
  std::FILE* err = open_memstream(&errBuf, &errSize);
  CommandResult result;
  result.status = RunDecodeCommand(static_cast<int>(argv.size()), argv.data(), out, err);
  std::fclose(out);
  std::fclose(err);
  result.out.assign(outBuf, outSize);
  result.err.assign(errBuf, errSize);
  std::free(outBuf);
  std::free(errBuf);
  return result;
}

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("orva-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An ORVA-1 report line with this sequence number (counted on past 999 as the
// spacecraft's counter wraps), its first channel varying too, CR LF ended.
inline std::string ReportLine(int sequence) {
  char line[80];
  std::snprintf(line, sizeof line, "ORVA-1>APRS:T#%03d,%d,2,3,4,5,00000000\r\n", sequence % 1000,
                sequence % 256);
  return line;
}

struct SideFileBytes {
  std::string raw;
  std::string tlm;
};

// The side files a one-shot run writes for a log holding `bytes`: what any
// other way of decoding the same lines must leave.
inline SideFileBytes OneShotSideFiles(const std::string& bytes) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("orva-one-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string log = (folder / "pass.txt").string();
  WriteFile(log, bytes);
  RunDecode({"--raw", "--tlm", log});
  SideFileBytes files{ReadFile((folder / "pass.raw").string()),
                      ReadFile((folder / "pass.tlm").string())};
  std::filesystem::remove_all(folder);
  return files;
}

// Records everything the run tells its face, in order.
class FakeObserver final : public RunObserver {
 public:
  void SetSatelliteLabel(std::string_view d) override { label = std::string(d); }
  void EchoLine(std::string_view line) override { echoed.emplace_back(line); }
  void Message(std::string_view text) override { messages.emplace_back(text); }
  void ClearFrameList() override { frames.clear(); }
  void AddFrame(int n) override { frames.push_back(n); }

  std::string label;
  std::vector<std::string> echoed;
  std::vector<std::string> messages;
  std::vector<int> frames;
};

}  // namespace orva::testing
