#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "chart_model.h"
#include "decoder/channel_table.h"
#include "frame_table_model.h"
#include "station/frame_continuity.h"
#include "window_run_observer.h"

namespace orva {

// A channel as the grid's row and the chart's title name it. A channel the
// source has no use for keeps an empty row whose button cannot be chosen.
struct ChannelCaption {
  QString name;
  QString unit;
  bool used = true;
};

// One frame as the grid and the report box show it: a channel's text is
// empty where the frame did not carry it.
struct ShownFrame {
  std::array<QString, kChannelCount> values;
  QString report;
};

// What a live source received since the window last took it, in the order
// the window applies it.
struct LiveArrivals {
  bool frameListCleared = false;
  std::optional<QString> satelliteLabel;
  std::vector<PanePiece> pieces;
  std::vector<FrameTableRow> tableRows;
  QStringList listedFrames;
};

// What feeds the window its frames: ORVA's run over a log, a station's run, a
// log followed as it grows. Each source owns what the display reads of its
// frames, so that the display asks the source instead of asking which one it
// has. A live source (a followed log) says when something arrived; the others
// are complete when they are made.
class FrameSource : public QObject {
  Q_OBJECT

 public:
  ~FrameSource() override = default;

  virtual ChannelCaption Caption(int channel) const = 0;
  // Whether the face diagram of ORVA's spacecraft belongs to these frames.
  virtual bool ShowsFaceDiagram() const = 0;
  // Whether the channels take a view of their own (a title, five analog
  // channels and eight bits, every one named) instead of ORVA's twenty-row
  // grid, which would show them among empty, unnamed rows.
  virtual bool ShowsOwnChannelView() const { return false; }
  // The title the channels' sender gave them; "" where none was given.
  virtual QString Title() const { return QString(); }
  // The channel charted when a run or a followed log shows its first frame.
  virtual int FirstChannel() const = 0;
  // The frame of a slot (0 is the one every report was gathered into); none
  // for a slot the source does not hold.
  virtual std::optional<ShownFrame> Frame(int slot) const = 0;
  // The reception of listed frame n (from 1); null where it is not known.
  virtual const FrameStamp* Stamp(long long frame) const = 0;
  // The channel's rows for the chart, one for each frame the chart draws.
  virtual QList<ChartRow> HistoryRows(int channel) const = 0;

  // A live source's new frames, lines and messages; nothing for the others.
  virtual LiveArrivals TakeArrivals() { return {}; }
  // Ends a live source: what has arrived by now is read and its side files
  // are completed.
  virtual void Stop() {}
  // What a live source tells in the title bar and the path box while it
  // runs; "" when it does not run.
  virtual QString Status() const { return QString(); }

 signals:
  // A live source has arrivals waiting.
  void arrived();
  // A live source could not go on.
  void ended();
};

}  // namespace orva
