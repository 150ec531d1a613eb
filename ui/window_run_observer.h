#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "decoder/decode_run.h"
#include "frame_table_model.h"
#include "station/frame_continuity.h"
#include "station/station_list.h"

namespace orva {

// A piece of the message pane's text in one colour (&HBBGGRR).
struct PanePiece {
  QString text;
  quint32 bgr = 0;
  qsizetype lineFeeds = 0;  // in text
};

// Collects what a decoding run tells the window. The window handles no event
// while the run lasts, so nothing of this can be seen before the run ends; the
// window applies it in one go afterwards, which gives the pane the same
// characters and colours as inserting line by line, in a few large pieces.
// Of the pane's text only the latest lineLimit lines are kept, since the pane
// keeps no more than that.
class WindowRunObserver final : public orva::RunObserver {
 public:
  static constexpr quint32 kEchoColour = 0xFF0000;  // blue
  // Red, a shade deeper than &H0000FF, which reaches only 3:1 against the
  // pane's light grey; this one keeps the 4.5:1 that text needs.
  static constexpr quint32 kMessageColour = 0x0000C0;
  // The line before each run's lines: dark green, 5.9:1 on the pane's grey.
  static constexpr quint32 kSeparatorColour = 0x006000;
  // Yellow for a caution (fields that held no number): a dark one, since a
  // light yellow cannot reach 4.5:1 on the pane's light grey.
  static constexpr quint32 kNoticeColour = 0x005C7A;
  // Of one log line the pane shows this many bytes and then how many more
  // there were; the side files keep every byte.
  static constexpr std::size_t kLineBytesShown = 64 * 1024;
  static_assert(kLineBytesShown < orva::kLongLineHead);
  // The text is kept in pieces of at most this many lines, so that old lines
  // leave as whole pieces: no string of the run's whole text is ever moved,
  // and none grows big enough to be mapped afresh (and its pages faulted in)
  // at every run.
  static constexpr qsizetype kPieceLines = 4096;

  explicit WindowRunObserver(int lineLimit) : lineLimit_(lineLimit) {}

  // One line of its own colour before the run's lines; it counts as a line
  // of the pane as any other.
  void Separator(bool newLineFirst, const QString& text);

  void SetSatelliteLabel(std::string_view designator) override;
  void EchoLine(std::string_view line) override;
  void EchoLongLine(std::string_view head, unsigned long long bytes) override;
  void Message(std::string_view text) override;
  void Notice(std::string_view text) override;
  void ClearFrameList() override;
  void AddFrame(int frameNumber) override;
  void ReportLine(long long lineNumber, std::string_view line) override;
  void ReportStored(int frameNumber, const orva::TelemetryRecord& record) override;
  void LineRead(long long /*lineNumber*/, std::string_view line) override {
    if (listStations_) stations_.Line(line);
  }

  // Every station with telemetry among the lines the run reads, for the
  // designator list.
  void ListStations() { listStations_ = true; }
  const orva::StationList& stations() const { return stations_; }

  // Leaves out the lines the pane would push out at once: a run keeps up to
  // kPieceLines more than the pane's lines between two trims.
  void KeepLatestLines() {
    if (lineLimit_ > 0 && lineFeeds_ > qsizetype(lineLimit_)) DropOldLines();
  }

  std::optional<QString> satelliteLabel() const;
  bool frameListCleared() const { return frameListCleared_; }
  const QStringList& frames() const { return frames_; }
  // Of listed frame n, stamps()[n - 1]: its sender, sequence field and time.
  const std::vector<FrameStamp>& stamps() const { return stamps_; }
  const std::vector<PanePiece>& pieces() const { return pieces_; }
  // For a followed log: what arrived since the window last took it.
  bool TakeFrameListCleared() { return std::exchange(frameListCleared_, false); }
  QStringList TakeFrames() { return std::exchange(frames_, QStringList()); }
  std::vector<PanePiece> TakePieces() {
    lineFeeds_ = 0;
    return std::exchange(pieces_, {});
  }
  // The listed frames' rows for the frames table, handed over once.
  std::vector<FrameTableRow> TakeTableRows() { return std::move(tableRows_); }
  // Line feeds in the run's text, also those of lines dropped from pieces().
  qsizetype lineFeeds() const { return totalLineFeeds_; }

 private:
  PanePiece& PieceFor(quint32 bgr);
  void CountLineFeeds(PanePiece& piece, qsizetype added);
  void AppendText(quint32 bgr, std::string_view text);
  void DropOldLines();

  int lineLimit_;
  bool labelSet_ = false;
  std::string label_;
  bool frameListCleared_ = false;
  QStringList frames_;
  std::vector<FrameStamp> stamps_;
  FrameStamp pending_;  // of the line whose report is being stored
  std::vector<PanePiece> pieces_;
  qsizetype lineFeeds_ = 0;
  qsizetype totalLineFeeds_ = 0;
  std::string_view reportLine_;  // the line of the report being stored, alive until then
  std::vector<FrameTableRow> tableRows_;
  bool listStations_ = false;
  orva::StationList stations_;
};

}  // namespace orva
