#pragma once

#include <string>
#include <vector>

#include "decoder/record_store.h"
#include "frame_source.h"

namespace orva {

// The frames of ORVA's spacecraft, as the decoder's records hold them: the
// twenty channels with their built-in names, and the face diagram. ORVA's run
// and a followed log differ only in which frames they list and chart.
class OrvaFrameSource : public FrameSource {
 public:
  ChannelCaption Caption(int channel) const override;
  bool ShowsFaceDiagram() const override { return true; }
  int FirstChannel() const override { return 1; }
  std::optional<ShownFrame> Frame(int slot) const override;
  const FrameStamp* Stamp(long long frame) const override;

 protected:
  explicit OrvaFrameSource(const DecoderState& state) : state_(state) {}

  // The receptions of the listed frames, and the stretches of unbroken
  // reception they belong to, for the designator the frames were read for.
  void SetStamps(std::vector<FrameStamp> stamps, const std::string& designator);
  // A chart row of the channel from a frame's record; its time and stretch
  // where the frame is listed.
  ChartRow RowOf(long long frame, const TelemetryRecord& record, int channel,
                 const QString& decimalPoint) const;

  const DecoderState& state_;

 private:
  std::vector<FrameStamp> stamps_;
  std::vector<int> segments_;
};

}  // namespace orva
