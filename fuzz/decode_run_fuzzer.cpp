// A whole run over an arbitrary log, with both side files, in a folder of its own.
//
// Input: byte 0 holds the run's settings: bit 0 show-all, bit 1 ORVA-2 instead
// of ORVA-1, bit 2 numbering past the frame limit (as orva-decode --follow
// does), bits 3 to 5 the log's name, bits 6 and 7 how often the rest is
// repeated to make the log, so that short inputs can pass the 2500-frame limit.
// The same log is then decoded once more with the reader holding at most 64
// bytes of a line, so that every longer line comes in pieces: the outcome must
// be the same.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "decoder/decode_run.h"
#include "decoder/line_fields.h"
#include "decoder/line_reader.h"
#include "decoder/report_parser.h"
#include "reference.h"

namespace {

namespace fs = std::filesystem;
using orva::fuzz::ReferenceSlot;

// The folder's own name holds a dot, which must never count for the side files.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "orva-fuzz.run.XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& RunFolder() {
  static const Folder folder;
  return folder.path();
}

const fs::path& PieceFolder() {
  static const Folder folder;
  return folder.path();
}

struct LogName {
  const char* log;
  const char* stem;
};
constexpr std::array<LogName, 8> kNames = {{
    {"pass.txt", "pass"},
    {"pass.2007.txt", "pass"},
    {"pass", "pass"},
    {"pass.raw", "pass"},
    {"pass.tlm", "pass"},
    {".hidden", ""},
    {"log.tar.txt", "log"},
    {"pass.txt", "pass"},
}};
constexpr std::array<std::size_t, 4> kRepeats = {1, 2, 40, 2600};
constexpr std::size_t kMaxLog = 64 << 10;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Stored {
  int frame;
  orva::TelemetryRecord record;
};

class Observer final : public orva::RunObserver {
 public:
  void SetSatelliteLabel(std::string_view designator) override { label = designator; }
  void EchoLine(std::string_view line) override { echoed.emplace_back(line); }
  void Message(std::string_view text) override { messages.emplace_back(text); }
  void Notice(std::string_view text) override { notices.emplace_back(text); }
  void ClearFrameList() override {
    ++clears;
    frames.clear();
  }
  void AddFrame(int frame) override { frames.push_back(frame); }
  void ReportStored(int frame, const orva::TelemetryRecord& record) override {
    stored.push_back({frame, record});
  }

  std::string label;
  std::vector<std::string> echoed;
  std::vector<std::string> messages;
  std::vector<std::string> notices;
  std::vector<int> frames;
  std::vector<Stored> stored;
  int clears = 0;
};

// What every slot holds before the run, so that a slot the run must not touch
// can be told from one it wrote. Built once: the state is large.
const orva::DecoderState& OldState() {
  static const orva::DecoderState old = [] {
    orva::DecoderState state;
    for (std::size_t s = 0; s < state.Records.size(); ++s) {
      orva::TelemetryRecord& record = state.Records[s];
      record.Report = "old " + std::to_string(s);
      record.StatusBits = "old";
      for (int c = 0; c < orva::kChannelCount; ++c) record.Values[c] = -1000.5 - c - 100.0 * s;
      record.written.set();
    }
    state.FrameCount = 1234;
    return state;
  }();
  return old;
}

void CheckSlot(const orva::TelemetryRecord& record, const ReferenceSlot& expected) {
  FUZZ_CHECK(record.Report == expected.report);
  FUZZ_CHECK(record.StatusBits == expected.statusBits);
  for (int c = 0; c < orva::kChannelCount; ++c) {
    FUZZ_CHECK(orva::fuzz::SameValue(record.Values[c], expected.values[c]));
  }
  FUZZ_CHECK(record.written == expected.written);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  orva::RunSettings settings;
  settings.showAll = (control & 1) != 0;
  settings.designator = (control & 2) != 0 ? "ORVA-2" : "ORVA-1";
  settings.numberPastLimit = (control & 4) != 0;
  settings.writeRaw = true;
  settings.writeTlm = true;
  const LogName& name = kNames[(control >> 3) & 7];

  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t repeats = kRepeats[control >> 6];
  if (!body.empty()) repeats = std::max<std::size_t>(1, std::min(repeats, kMaxLog / body.size()));
  std::string log;
  log.reserve(body.size() * repeats);
  for (std::size_t r = 0; r < repeats; ++r) log.append(body);

  const fs::path& folder = RunFolder();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  const fs::path logPath = folder / name.log;
  {
    std::ofstream out(logPath, std::ios::binary);
    out.write(log.data(), static_cast<std::streamsize>(log.size()));
    FUZZ_CHECK(out.good());
  }
  const fs::path tlmPath = folder / (std::string(name.stem) + ".tlm");
  const fs::path rawPath = folder / (std::string(name.stem) + ".raw");
  const bool tlmIsLog = tlmPath == logPath;
  const bool rawIsLog = rawPath == logPath;

  const orva::DecoderState& old = OldState();
  static orva::DecoderState state;
  state = old;
  Observer observer;
  const orva::RunResult result = orva::DecodeLogFile(logPath.string(), settings, state, observer);

  // The run, restated line by line. UTF-8 byte-order marks and NUL bytes at a
  // line's start are no part of what is echoed; the RAW file keeps them. A
  // line the receiving station transmitted itself is left out and counted.
  std::vector<std::string_view> accepted;
  std::vector<std::string_view> echoed;
  std::vector<std::string_view> reports;
  long long transmitted = 0;
  for (const orva::fuzz::ReferenceLine& line : orva::fuzz::ReferenceLines(log)) {
    if (line.text.find(settings.designator) == std::string_view::npos) continue;
    std::string_view text = line.text;
    while (StartsWith(text, "\xEF\xBB\xBF") || StartsWith(text, std::string_view("\0", 1))) {
      text.remove_prefix(text[0] == '\0' ? 1 : 3);
    }
    if (orva::ReadLineLead(text).transmitted) {
      ++transmitted;
      continue;
    }
    accepted.push_back(line.text);
    echoed.push_back(text);
    if (const std::size_t p = orva::fuzz::ReferenceFindReport(line.text); p > 0) {
      reports.push_back(line.text.substr(p - 1));
    }
  }
  const std::size_t listed =
      settings.showAll ? 0 : std::min<std::size_t>(reports.size(), orva::kMaxFrames);
  const std::size_t beyond =
      settings.showAll || settings.numberPastLimit ? 0 : reports.size() - listed;

  FUZZ_CHECK(result.linesRead == static_cast<long long>(orva::fuzz::ReferenceLines(log).size()));
  FUZZ_CHECK(result.linesAccepted == static_cast<long long>(accepted.size()));
  FUZZ_CHECK(result.linesTransmitted == transmitted);
  FUZZ_CHECK(result.reports == static_cast<long long>(reports.size()));
  FUZZ_CHECK(result.reportsBeyondLimit == static_cast<long long>(beyond));
  FUZZ_CHECK(!result.readFailed);
  FUZZ_CHECK(result.sideFileFailed == (tlmIsLog || rawIsLog));

  FUZZ_CHECK(observer.clears == 1);
  FUZZ_CHECK(observer.echoed.size() == accepted.size());
  for (std::size_t i = 0; i < accepted.size(); ++i) FUZZ_CHECK(observer.echoed[i] == echoed[i]);
  FUZZ_CHECK(observer.label == (accepted.empty() ? "" : settings.designator));

  FUZZ_CHECK(observer.frames.size() == listed);
  for (std::size_t i = 0; i < listed; ++i)
    FUZZ_CHECK(observer.frames[i] == static_cast<int>(i + 1));
  FUZZ_CHECK(state.FrameCount == static_cast<int>(listed));

  // Every report handed on as stored carries the calibration of its own fields.
  const std::size_t storedCount =
      settings.showAll || settings.numberPastLimit ? reports.size() : listed;
  FUZZ_CHECK(observer.stored.size() == storedCount);
  for (std::size_t i = 0; i < storedCount; ++i) {
    FUZZ_CHECK(observer.stored[i].frame == (settings.showAll ? 0 : static_cast<int>(i + 1)));
    FUZZ_CHECK(observer.stored[i].record.Report == reports[i]);
  }

  // Slots: frame n in slot n (or everything in slot 0), each starting empty;
  // every other slot is emptied, whatever it held before the run.
  const std::size_t touched = settings.showAll ? (reports.empty() ? 0 : 1) : listed + 1;
  std::vector<ReferenceSlot> expected(touched);
  long long notCarried = 0;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (settings.showAll) {
      notCarried += orva::fuzz::ReferenceStore(reports[i], expected[0]);
    } else if (i < listed) {
      notCarried += orva::fuzz::ReferenceStore(reports[i], expected[i + 1]);
    } else if (settings.numberPastLimit) {
      ReferenceSlot scratch;
      notCarried += orva::fuzz::ReferenceStore(reports[i], scratch);
      const orva::TelemetryRecord& record = observer.stored[i].record;
      FUZZ_CHECK(record.StatusBits == scratch.statusBits);
      for (int c = 0; c < orva::kChannelCount; ++c) {
        if (scratch.written.test(c)) {
          FUZZ_CHECK(orva::fuzz::SameValue(record.Values[c], scratch.values[c]));
        }
      }
      FUZZ_CHECK(record.written == scratch.written);
    }
  }
  for (std::size_t s = 0; s < state.Records.size(); ++s) {
    if (s < touched) {
      CheckSlot(state.Records[s], expected[s]);
    } else {
      CheckSlot(state.Records[s], ReferenceSlot{});
    }
  }

  FUZZ_CHECK(StartsWith(orva::TlmHeaderLine1(), "ORVA Telemetry Decoder   "));
  std::string tlm = orva::TlmHeaderLine1() + "\r\n" + std::string(54, '=') + "\r\n\r\n";
  for (const std::string_view report : reports) tlm.append(report).append("\r\n");
  std::string raw;
  for (const std::string_view line : accepted) raw.append(line).append("\r\n");
  FUZZ_CHECK(state.TlmPath == tlmPath.string());
  FUZZ_CHECK(state.RawPath == rawPath.string());
  // A run that accepted no line writes no side file; nothing half-done stays.
  const bool written = !accepted.empty();
  FUZZ_CHECK(ReadFile(tlmPath) == (tlmIsLog ? log : written ? tlm : ""));
  FUZZ_CHECK(ReadFile(rawPath) == (rawIsLog ? log : written ? raw : ""));
  FUZZ_CHECK(ReadFile(logPath) == log);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  FUZZ_CHECK(files == 1 + (written ? (tlmIsLog || rawIsLog ? 1u : 2u) : 0u));

  // Messages: a refused side file names itself, then the frame limit, then
  // the no-frames message when the run ends without anything to show.
  const std::vector<std::string>& messages = observer.messages;
  std::size_t m = 0;
  auto nextMessage = [&]() -> std::string_view {
    FUZZ_CHECK(m < messages.size());
    return messages[m++];
  };
  if (tlmIsLog) FUZZ_CHECK(nextMessage().find(tlmPath.string()) != std::string_view::npos);
  if (rawIsLog) FUZZ_CHECK(nextMessage().find(rawPath.string()) != std::string_view::npos);
  if (beyond > 0) FUZZ_CHECK(StartsWith(nextMessage(), std::to_string(beyond) + " "));
  const bool anyReport = settings.showAll ? !reports.empty() : listed > 0;
  if (!anyReport) {
    FUZZ_CHECK(nextMessage() == orva::kNoFramesMessage);
    // Its reason, when one is known, on a line of its own.
    if (m < messages.size()) FUZZ_CHECK(StartsWith(nextMessage(), "\n"));
  }
  FUZZ_CHECK(m == messages.size());
  FUZZ_CHECK(result.fieldsNotCarried == notCarried);
  FUZZ_CHECK(observer.notices.size() == (notCarried > 0 ? 1u : 0u) + (transmitted > 0 ? 1u : 0u));
  if (notCarried > 0) FUZZ_CHECK(observer.notices[0] == orva::NotCarriedText(notCarried));
  if (transmitted > 0) FUZZ_CHECK(observer.notices.back() == orva::TransmittedText(transmitted));
  FUZZ_CHECK(result.end == (!anyReport         ? orva::RunEnd::NoFrames
                            : settings.showAll ? orva::RunEnd::ShowAllSlot
                                               : orva::RunEnd::FirstFrame));

  // Piece by piece: the same log, its lines handed over in pieces of at most
  // 64 bytes, gives the same lines, reports, records and side files.
  const fs::path& pieces = PieceFolder();
  for (const auto& entry : fs::directory_iterator(pieces)) fs::remove_all(entry.path());
  const fs::path pieceLog = pieces / name.log;
  {
    std::ofstream out(pieceLog, std::ios::binary);
    out.write(log.data(), static_cast<std::streamsize>(log.size()));
  }
  static orva::DecoderState pieceState;
  pieceState = old;
  Observer pieceObserver;
  orva::DecodeSession session(pieceLog.string(), settings, pieceState, pieceObserver);
  FUZZ_CHECK(session.Open());
  orva::LineReader reader(session.logDescriptor(), 16, 64);
  std::string_view piece;
  while (reader.Next(piece)) session.Line(piece, reader.lineContinues());
  const orva::RunResult pieceResult = session.Finish();
  FUZZ_CHECK(pieceResult.linesRead == result.linesRead);
  FUZZ_CHECK(pieceResult.linesAccepted == result.linesAccepted);
  FUZZ_CHECK(pieceResult.reports == result.reports);
  FUZZ_CHECK(pieceResult.end == result.end);
  FUZZ_CHECK(pieceObserver.echoed == observer.echoed);
  FUZZ_CHECK(pieceObserver.frames == observer.frames);
  FUZZ_CHECK(pieceObserver.messages.size() == observer.messages.size());
  FUZZ_CHECK(pieceObserver.stored.size() == observer.stored.size());
  for (std::size_t i = 0; i < observer.stored.size(); ++i) {
    FUZZ_CHECK(pieceObserver.stored[i].record.Report == observer.stored[i].record.Report);
    FUZZ_CHECK(pieceObserver.stored[i].record.written == observer.stored[i].record.written);
  }
  FUZZ_CHECK(ReadFile(pieces / tlmPath.filename()) == ReadFile(tlmPath));
  FUZZ_CHECK(ReadFile(pieces / rawPath.filename()) == ReadFile(rawPath));
  std::size_t pieceFiles = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(pieces)) ++pieceFiles;
  FUZZ_CHECK(pieceFiles == files);
  return 0;
}
