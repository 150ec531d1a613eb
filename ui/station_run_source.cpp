/*
 * Reads a station's log once, in the constructor, echoing its lines and messages into the run and
 * listing one frame per report. Captions, frames and chart history are then answered from the kept
 * scan. Grid rows run analog channels first, then bits, so a row number picks both the array and
 * the index within it. In show-all mode every report is in the gathered frame 0, nothing is listed
 * and the history is empty.
 */
#include "station_run_source.h"

#include <QFile>
#include <QLocale>

#include "chart_model.h"
#include "station/station_log.h"
#include "text_decoding.h"

namespace orva {
namespace {

// Grid rows: the analog channels, then the bits.
constexpr int kFirstBitRow = kAnalogChannels;
constexpr int kStationRows = kAnalogChannels + kBitChannels;

QString OnOff(bool on) {
  return on ? QStringLiteral("on") : QStringLiteral("off");
}

}  // namespace

StationRunSource::StationRunSource(const Request& request, WindowRunObserver& run)
    : showAll_(request.showAll) {
  // Cleared first, so that frames of an earlier run do not stay listed, even when this log holds
  // no station reports.
  run.ClearFrameList();
  // The station's side files, as orva-decode --station --raw --tlm writes them.
  StationLogFiles sideFiles;
  sideFiles.settings.writeRaw = request.writeRaw;
  sideFiles.settings.writeTlm = request.writeTlm;
  sideFiles.message = [&run](const std::string& text) { run.Message(text + "\n"); };
  sideFiles.files = request.files;
  const std::string& designator = request.designator;
  scan_ = std::make_unique<StationLogResult>(ReadStationLog(
      request.path, designator,
      [&](std::string_view line) {
        // The label is set again at each echoed line, from the designator the log is read for.
        run.SetSatelliteLabel(designator);
        run.EchoLine(line);
      },
      &sideFiles));
  // Without frames the constructor stops here: nothing is listed and no note on the limit or the
  // read is given, and the log is left to ORVA's decoder.
  if (!found()) return;

  // "show all values" gathers every report into frame 0, which is not listed.
  if (!showAll_) {
    // Frames are listed from 1, since slot 0 is the gathered frame; three reports list 1, 2 and 3.
    for (std::size_t i = 0; i < scan_->frames.size(); ++i) run.AddFrame(static_cast<int>(i + 1));
  }
  if (scan_->beyondLimit > 0 && !showAll_) {
    run.Message(std::to_string(scan_->beyondLimit) +
                (scan_->beyondLimit == 1 ? " report lay beyond the 2500-frame limit: it was echoed"
                                         : " reports lay beyond the 2500-frame limit: they were "
                                           "echoed") +
                " but not listed.\n");
  }
  if (scan_->readFailed) {
    run.Message("Reading the log stopped early.\n");
    // The note on side files is given only when one of them was asked for.
    if (request.writeRaw || request.writeTlm) {
      run.Message(
          "The side files were not replaced, since the log was not read to its end; earlier "
          "ones were left as they were.\n");
    }
  }
}

StationRunSource::~StationRunSource() = default;

bool StationRunSource::found() const {
  return !scan_->frames.empty();
}

const StationList& StationRunSource::stations() const {
  return scan_->stations;
}

ChannelCaption StationRunSource::Caption(int channel) const {
  // Rows past the bits get empty texts with the third field false.
  if (channel >= kStationRows) return {QString(), QString(), false};
  const bool bit = channel >= kFirstBitRow;
  const StationChannels& c = scan_->channels;
  const auto index = static_cast<std::size_t>(bit ? channel - kFirstBitRow : channel);
  return {LogText(bit ? c.bitNames[index] : c.analogNames[index]),
          LogText(bit ? c.bitLabels[index] : c.analogUnits[index])};
}

QString StationRunSource::Title() const {
  return LogText(scan_->channels.title);
}

std::optional<ShownFrame> StationRunSource::Frame(int slot) const {
  // Slots run from 0 to the frame count inclusive, since slot k shows frames[k-1].
  if (slot < 0 || slot > static_cast<int>(scan_->frames.size())) return std::nullopt;
  // Slot 0 is the frame every report was gathered into.
  const StationFrame& frame =
      slot == 0 ? scan_->gathered : scan_->frames[static_cast<std::size_t>(slot - 1)];
  const QString decimalPoint = QLocale().decimalPoint();
  ShownFrame shown;
  for (int i = 0; i < kStationRows; ++i) {
    if (i < kFirstBitRow) {
      if (const auto& v = frame.values[static_cast<std::size_t>(i)]) {
        shown.values[static_cast<std::size_t>(i)] = DisplayValue(*v, decimalPoint);
      }
    } else if (const auto& b = frame.bits[static_cast<std::size_t>(i - kFirstBitRow)]) {
      shown.values[static_cast<std::size_t>(i)] = OnOff(*b);
    }
  }
  shown.report = LogText(frame.report);
  return shown;
}

QList<ChartRow> StationRunSource::HistoryRows(int channel) const {
  const bool bit = channel >= kFirstBitRow;
  // In show-all mode n is 0, so no rows come back.
  const int n = showAll_ ? 0 : static_cast<int>(scan_->frames.size());
  const QString decimalPoint = QLocale().decimalPoint();
  QList<ChartRow> rows;
  rows.reserve(n);
  for (int slot = 1; slot <= n; ++slot) {
    ChartRow row;
    row.frame = QString::number(slot);
    row.present = false;
    // A channel past the grid still gets one row per frame, each without a point.
    if (channel < kStationRows) {
      const StationFrame& frame = scan_->frames[static_cast<std::size_t>(slot - 1)];
      if (bit) {
        if (const auto& b = frame.bits[static_cast<std::size_t>(channel - kFirstBitRow)]) {
          // A bit charts as 1 for on and 0 for off.
          row.value = *b ? 1 : 0;
          row.data = OnOff(*b);
          row.present = true;
        }
      } else if (const auto& v = frame.values[static_cast<std::size_t>(channel)]) {
        row.value = *v;
        row.data = DisplayValue(*v, decimalPoint);
        row.present = true;
      }
    }
    rows.append(std::move(row));
  }
  return rows;
}

}  // namespace orva
