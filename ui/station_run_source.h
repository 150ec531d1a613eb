#pragma once

#include <memory>
#include <string>

#include "frame_source.h"

namespace orva {

class OutputFileFactory;
struct StationLogResult;
class StationList;

// A station's run over a log: its own channels (the analog ones, then the
// bits) with the names, units and labels its definitions gave, and no face
// diagram, which belongs to ORVA's spacecraft.
class StationRunSource final : public FrameSource {
 public:
  // What the run writes and lists beside the frames.
  struct Request {
    std::string path;
    std::string designator;
    bool writeRaw = false;
    bool writeTlm = false;
    bool showAll = false;  // every report gathered into frame 0, none listed
    OutputFileFactory* files = nullptr;
  };

  // Reads the log for the designator's telemetry, echoing its lines and
  // messages into run. The stations of the log are listed either way.
  explicit StationRunSource(const Request& request, WindowRunObserver& run);
  ~StationRunSource() override;

  // Whether the log held reports of the station; without them the log is
  // ORVA's to decode.
  bool found() const;
  const StationList& stations() const;

  ChannelCaption Caption(int channel) const override;
  bool ShowsFaceDiagram() const override { return false; }
  bool ShowsOwnChannelView() const override { return true; }
  QString Title() const override;
  int FirstChannel() const override { return 0; }
  std::optional<ShownFrame> Frame(int slot) const override;
  const FrameStamp* Stamp(long long /*frame*/) const override { return nullptr; }
  QList<ChartRow> HistoryRows(int channel) const override;

 private:
  std::unique_ptr<StationLogResult> scan_;
  bool showAll_ = false;
};

}  // namespace orva
