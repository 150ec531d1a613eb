/*
 * Builds the chart history of ORVA's run. Each listed frame's number picks a slot of the decoder's
 * records, and RowOf adds its value, time and stretch.
 */
#include "orva_run_source.h"

#include <QLocale>

#include "chart_model.h"

namespace orva {

OrvaRunSource::OrvaRunSource(const DecoderState& state, const WindowRunObserver& run,
                             const std::string& designator)
    : OrvaFrameSource(state), listed_(run.frames()) {
  SetStamps(run.stamps(), designator);
}

QList<ChartRow> OrvaRunSource::HistoryRows(int channel) const {
  const QString decimalPoint = QLocale().decimalPoint();
  QList<ChartRow> rows;
  rows.reserve(listed_.size());
  for (const QString& frame : listed_) {
    const int slot = frame.toInt();
    if (slot >= 0 && slot < kSlotCount) {
      rows.append(
          RowOf(slot, state_.Records[static_cast<std::size_t>(slot)], channel, decimalPoint));
    } else {
      ChartRow row;
      row.frame = frame;
      row.present = false;
      rows.append(std::move(row));
    }
  }
  return rows;
}

}  // namespace orva
