// The channels charted beside the first one: each in its own colour, those
// of a second unit on a value axis of their own at the right.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "channel_chart.h"

namespace orva {

bool ChannelChart::AddChannel(QList<ChartRow> rows, int channel, const QString& name,
                              const QString& unit) {
  const QList<int> charted = chartedChannels();
  if (charted.contains(channel)) return true;
  const bool right = unit != unit_;
  for (const Series& s : extras_) {
    if (right && s.right && s.unit != unit) return false;  // a third unit
  }
  // Distinct from the first channel's blue and from each other, also where
  // a channel was taken away in between.
  static const QColor kColours[] = {QColor(0xd9, 0x5f, 0x02), QColor(0x1b, 0x9e, 0x77),
                                    QColor(0x75, 0x70, 0xb3), QColor(0xe7, 0x29, 0x8a),
                                    QColor(0x66, 0xa6, 0x1e), QColor(0xa6, 0x76, 0x1d)};
  QColor colour = kColours[extras_.size() % std::size(kColours)];
  for (const QColor& c : kColours) {
    if (std::none_of(extras_.begin(), extras_.end(),
                     [&c](const Series& s) { return s.colour == c; })) {
      colour = c;
      break;
    }
  }
  Series series;
  series.channel = channel;
  series.name = name.trimmed();
  series.unit = unit;
  series.points = PointsOf(rows);
  series.rows = std::move(rows);
  series.right = right;
  series.colour = colour;
  extras_.push_back(std::move(series));
  // The frames in view stay in view; the value axes take in the new values.
  const AxisRange view = rowRange_;
  PlaceRows();
  FitAxes();
  SetView(view, fullValueRange_);
  return true;
}

void ChannelChart::RemoveChannel(int channel) {
  const auto before = extras_.size();
  extras_.erase(std::remove_if(extras_.begin(), extras_.end(),
                               [channel](const Series& s) { return s.channel == channel; }),
                extras_.end());
  if (extras_.size() == before) return;
  const AxisRange view = rowRange_;
  PlaceRows();
  FitAxes();
  SetView(view, fullValueRange_);
}

QList<int> ChannelChart::chartedChannels() const {
  QList<int> channels;
  if (channel_ >= 0 || !rows_.isEmpty()) channels.append(channel_);
  for (const Series& s : extras_) channels.append(s.channel);
  return channels;
}

QStringList ChannelChart::units() const {
  QStringList units{unit_, QString()};
  for (const Series& s : extras_) {
    if (s.right) units[1] = s.unit;
  }
  return units;
}

QStringList ChannelChart::legend() const {
  if (extras_.empty()) return {};
  QStringList entries{ColumnName(name_, unit_)};
  for (const Series& s : extras_) entries.append(ColumnName(s.name, s.unit));
  return entries;
}

QString ChannelChart::ColumnName(const QString& name, const QString& unit) const {
  return name + QStringLiteral(" [") + unit + QLatin1Char(']');
}

bool ChannelChart::HasRightAxis() const {
  return std::any_of(extras_.begin(), extras_.end(), [](const Series& s) { return s.right; });
}

QStringList ChannelChart::rightAxisLabels() const {
  QStringList labels;
  if (!HasRightAxis()) return labels;
  const AxisTicks ticks = RoundTicks(rightRange_, ValueTickLimit(plotArea().height()));
  for (const double v : ticks.values) labels.append(TickLabel(v, ticks.decimals));
  return labels;
}

QPointF ChannelChart::ChannelPointPosition(int channel, int row) const {
  if (channel == channel_) return PointPosition(row);
  PlotTransform map = TransformFor(plotArea());
  for (const Series& s : extras_) {
    if (s.channel != channel) continue;
    if (s.right) map.values = rightRange_;
    const double v = row >= 0 && row < s.rows.size() ? s.rows[row].value : 0;
    return {map.X(RowX(row)), map.Y(v)};
  }
  return {};
}

void ChannelChart::FitRightAxis() {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const Series& s : extras_) {
    if (!s.right) continue;
    for (const int r : s.points) {
      low = std::min(low, s.rows[r].value);
      high = std::max(high, s.rows[r].value);
    }
  }
  rightRange_ = RoundOutwards(FitValues(low, high), ValueTickLimit(plotArea().height()));
}

}  // namespace orva
