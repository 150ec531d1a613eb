/*
 * Reads one log for the window. Every line feeds the result's StationList. For a chosen station, a
 * StationTelemetry also runs, and its row callback fills the frames, the gathered latest values
 * and the channels. Its line callback echoes that station's lines and feeds the optional side
 * files. The side files are kept only when frames were decoded and the whole log was read.
 */
#include "station_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "decoder/line_reader.h"
#include "decoder/record_store.h"
#include "station_side_files.h"

namespace orva {

StationLogResult ReadStationLog(const std::string& path, std::string_view call,
                                const std::function<void(std::string_view line)>& stationLine,
                                const StationLogFiles* sideFiles) {
  StationLogResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // A directory can be opened but not read as a log, so it is reported as EISDIR.
  if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    result.openError = fd < 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : errno;
    if (fd >= 0) ::close(fd);
    return result;
  }
  std::optional<StationTelemetry> station;
  std::optional<StationSideFiles> files;
  if (!call.empty() && !IsBuiltInOrva(call)) {
    station.emplace(std::string(call), StationProfile{}, false, [&](const StationRow& row) {
      result.channels = *row.channels;
      // gathered is updated before the frame limit is checked, so it keeps following reports
      // beyond kMaxFrames.
      StationFrame& all = result.gathered;
      for (int i = 0; i < kAnalogChannels; ++i) {
        if (row.values[i]) all.values[i] = row.values[i];
      }
      for (int b = 0; b < kBitChannels; ++b) {
        if (row.bitValues[b]) all.bits[b] = row.bitValues[b];
      }
      all.report = std::string(row.report);
      if (result.frames.size() >= static_cast<std::size_t>(kMaxFrames)) {
        ++result.beyondLimit;
        return;
      }
      StationFrame frame;
      for (int i = 0; i < kAnalogChannels; ++i) frame.values[i] = row.values[i];
      frame.bits = row.bitValues;
      frame.report = std::string(row.report);
      result.frames.push_back(std::move(frame));
    });
    if (sideFiles != nullptr) {
      files.emplace(sideFiles->message,
                    sideFiles->files != nullptr ? *sideFiles->files : DiskFiles());
      files->Open(path, false, sideFiles->settings, st);
    }
    station->OnStationLine([&](std::string_view line, std::string_view report) {
      if (stationLine) stationLine(line);
      if (files) files->Line(line, report);
    });
  }
  std::string_view line;
  long long number = 0;
  // The definitions first, so that no report waits in memory for one further
  // down: the file is read twice.
  if (station && S_ISREG(st.st_mode)) {
    // Only a regular file is rewound for this first pass; a pipe is read once, and FirstsKnown is
    // then never called.
    LineReader first(fd);
    while (first.Next(line)) station->LearnFirst(++number, line);
    const bool whole = first.error() == 0;
    // lseek comes first in the condition, so the rewind happens even after a read error; the
    // definitions count as known only when both succeeded.
    if (::lseek(fd, 0, SEEK_SET) == 0 && whole) station->FirstsKnown();
    number = 0;
  }
  LineReader reader(fd);
  while (reader.Next(line)) {
    result.stations.Line(line);
    // Line numbers count from 1 again in this pass, matching those of the first.
    if (station) station->Line(++number, line);
  }
  result.readFailed = reader.error() != 0;
  ::close(fd);
  if (station) station->Finish();
  if (files) {
    if (result.frames.empty() || result.readFailed) {
      files->Discard();
    } else {
      result.sideFileFailed = !files->Finish();
    }
  }
  return result;
}

}  // namespace orva
