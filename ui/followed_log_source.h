#pragma once

#include <QString>
#include <memory>
#include <string>

#include "decoder/decode_run.h"
#include "orva_frame_source.h"

namespace orva {

class FollowSession;
class FrameTableModel;

// File → Follow Log…: ORVA's frames of a log read on as it grows, until
// Stop. The frame list keeps its 2,500 entries; the frames table and the
// chart go on past them, so the chart draws every frame the table holds.
class FollowedLogSource final : public OrvaFrameSource {
 public:
  // The table is the window's frames table, which the window fills from the
  // arrivals (not owned).
  FollowedLogSource(const std::string& log, const QString& shownName, const RunSettings& settings,
                    DecoderState& state, int lineLimit, const FrameTableModel& table);
  ~FollowedLogSource() override;

  // Where the window puts the lines it shows before the first arrival.
  WindowRunObserver& output();
  void Start();

  QList<ChartRow> HistoryRows(int channel) const override;
  LiveArrivals TakeArrivals() override;
  void Stop() override;
  QString Status() const override;

 private:
  std::unique_ptr<FollowSession> session_;
  const FrameTableModel& table_;
  std::string designator_;
  QString shownName_;
  long long frames_ = 0;  // the latest frame's number
  bool toldBeyondList_ = false;
};

}  // namespace orva
