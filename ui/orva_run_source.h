#pragma once

#include <QStringList>

#include "orva_frame_source.h"

namespace orva {

// ORVA's run over a log: the frames it listed, read from the decoder's
// records, with their receptions.
class OrvaRunSource final : public OrvaFrameSource {
 public:
  // The frames a run listed, or none: the window before any run.
  explicit OrvaRunSource(const DecoderState& state) : OrvaFrameSource(state) {}
  OrvaRunSource(const DecoderState& state, const WindowRunObserver& run,
                const std::string& designator);

  // One row for each listed frame.
  QList<ChartRow> HistoryRows(int channel) const override;

 private:
  QStringList listed_;
};

}  // namespace orva
