#include "station_row_text.h"

namespace orva {

void StationRowText::Append(std::string& out, const StationRowPlace& place, const StationRow& row) {
  if (columns_.empty()) {
    // Only the built-in profile has more than the five analog channels.
    columns_ =
        DefaultStationColumns(row.channelCount, row.channelCount > kAnalogChannels, withLog_);
  }
  if (!header_ && format_ == Format::Csv) out += StationCsvHeader(columns_, *row.channels);
  header_ = true;
  if (format_ == Format::Csv) {
    AppendStationCsvRow(out, columns_, place, row);
  } else if (!chosen_.empty()) {
    AppendStationJsonColumns(out, columns_, place, row);
  } else {
    AppendStationJsonRow(out, place, row, withLog_);
  }
}

}  // namespace orva
