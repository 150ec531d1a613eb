#include "orva_frame_source.h"

#include <QLocale>

#include "chart_model.h"
#include "text_decoding.h"

namespace orva {

ChannelCaption OrvaFrameSource::Caption(int channel) const {
  const ChannelInfo& info = Channels().at(static_cast<std::size_t>(channel));
  return {QString::fromStdString(info.Name), QString::fromStdString(info.Unit)};
}

std::optional<ShownFrame> OrvaFrameSource::Frame(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return std::nullopt;
  const TelemetryRecord& record = state_.Records[static_cast<std::size_t>(slot)];
  const QString decimalPoint = QLocale().decimalPoint();
  ShownFrame shown;
  // A channel that no report of the run wrote into the slot has no value: its
  // box stays empty rather than showing a 0 that was never measured.
  for (std::size_t i = 0; i < shown.values.size(); ++i) {
    if (record.written.test(i)) shown.values[i] = DisplayValue(record.Values[i], decimalPoint);
  }
  shown.report = LogText(record.Report);
  return shown;
}

const FrameStamp* OrvaFrameSource::Stamp(long long frame) const {
  if (frame < 1 || static_cast<unsigned long long>(frame) > stamps_.size()) return nullptr;
  return &stamps_[static_cast<std::size_t>(frame - 1)];
}

void OrvaFrameSource::SetStamps(std::vector<FrameStamp> stamps, const std::string& designator) {
  stamps_ = std::move(stamps);
  segments_ = ReceptionSegments(stamps_, designator);
}

ChartRow OrvaFrameSource::RowOf(long long frame, const TelemetryRecord& record, int channel,
                                const QString& decimalPoint) const {
  const auto index = static_cast<std::size_t>(channel);
  ChartRow row;
  row.frame = QString::number(frame);
  row.value = record.Values[index];
  // A frame whose report did not carry the channel has no point.
  row.present = record.written.test(index);
  if (row.present) row.data = DisplayValue(row.value, decimalPoint);
  if (const FrameStamp* stamp = Stamp(frame)) {
    row.segment = segments_[static_cast<std::size_t>(frame - 1)];
    if (stamp->time) row.time = double(stamp->time->seconds) + stamp->time->nanos * 1e-9;
  }
  return row;
}

}  // namespace orva
