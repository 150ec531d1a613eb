#include "chart_model.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace orva {
namespace {

constexpr double kSecondsPerDay = 86400;

// The first channel's blue.
const QColor kFirstColour(0x1f, 0x5f, 0xbf);

}  // namespace

ChartModel::ChartModel() : series_(1) {
  series_.front().colour = kFirstColour;
}

std::vector<int> ChartModel::PointsOf(const QList<ChartRow>& rows) {
  std::vector<int> points;
  points.reserve(static_cast<std::size_t>(rows.size()));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // A field beyond the range of a double calibrates to infinity; it has no
    // place on a value axis.
    if (rows[i].present && std::isfinite(rows[i].value)) points.push_back(static_cast<int>(i));
  }
  return points;
}

void ChartModel::SetFirst(QList<ChartRow> rows, int channel, const QString& name,
                          const QString& unit) {
  series_.resize(1);
  Series& first = series_.front();
  first.channel = channel;
  first.name = name.trimmed();
  first.unit = unit;
  first.points = PointsOf(rows);
  first.rows = std::move(rows);
  firstTimed_ = -1;
  double earliest = std::numeric_limits<double>::infinity();
  double latest = -earliest;
  for (qsizetype i = 0; i < first.rows.size(); ++i) {
    if (!first.rows[i].time) continue;
    if (firstTimed_ < 0) firstTimed_ = static_cast<int>(i);
    earliest = std::min(earliest, *first.rows[i].time);
    latest = std::max(latest, *first.rows[i].time);
  }
  manyDays_ = firstTimed_ >= 0 &&
              std::floor(earliest / kSecondsPerDay) != std::floor(latest / kSecondsPerDay);
}

bool ChartModel::Add(QList<ChartRow> rows, int channel, const QString& name, const QString& unit) {
  if (channels().contains(channel)) return true;
  const bool right = unit != first().unit;
  for (const Series& s : series_) {
    if (right && s.right && s.unit != unit) return false;  // a third unit
  }
  // Distinct from the first channel's blue and from each other, also where
  // a channel was taken away in between.
  static const QColor kColours[] = {QColor(0xd9, 0x5f, 0x02), QColor(0x1b, 0x9e, 0x77),
                                    QColor(0x75, 0x70, 0xb3), QColor(0xe7, 0x29, 0x8a),
                                    QColor(0x66, 0xa6, 0x1e), QColor(0xa6, 0x76, 0x1d)};
  const auto added = std::next(series_.begin());
  QColor colour = kColours[(series_.size() - 1) % std::size(kColours)];
  for (const QColor& c : kColours) {
    if (std::none_of(added, series_.end(), [&c](const Series& s) { return s.colour == c; })) {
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
  series_.push_back(std::move(series));
  return true;
}

bool ChartModel::Remove(int channel) {
  const auto before = series_.size();
  series_.erase(std::remove_if(std::next(series_.begin()), series_.end(),
                               [channel](const Series& s) { return s.channel == channel; }),
                series_.end());
  return series_.size() != before;
}

QList<int> ChartModel::channels() const {
  QList<int> channels;
  if (first().channel >= 0 || !first().rows.isEmpty()) channels.append(first().channel);
  for (auto s = std::next(series_.begin()); s != series_.end(); ++s) channels.append(s->channel);
  return channels;
}

QStringList ChartModel::units() const {
  QStringList units{first().unit, QString()};
  for (const Series& s : series_) {
    if (s.right) units[1] = s.unit;
  }
  return units;
}

QStringList ChartModel::legend() const {
  if (series_.size() < 2) return {};
  QStringList entries;
  for (const Series& s : series_) entries.append(ColumnName(s.name, s.unit));
  return entries;
}

QString ChartModel::ColumnName(const QString& name, const QString& unit) {
  return name + QStringLiteral(" [") + unit + QLatin1Char(']');
}

bool ChartModel::hasRightAxis() const {
  return std::any_of(series_.begin(), series_.end(), [](const Series& s) { return s.right; });
}

QString ChartModel::emptyText() const {
  const bool anyPoint = std::any_of(series_.begin(), series_.end(),
                                    [](const Series& s) { return !s.points.empty(); });
  if (first().rows.isEmpty() || anyPoint) return QString();
  const QString& name = first().name;
  return QCoreApplication::translate("orva::ChannelChart", "No frame of this log carried %1")
      .arg(name.isEmpty() ? QCoreApplication::translate("orva::ChannelChart", "this channel")
                          : name);
}

AxisRange ChartModel::ValueSpan(bool right) const {
  // The first channel's axis takes in every channel of its unit.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const Series& s : series_) {
    if (s.right != right) continue;
    for (const int r : s.points) {
      low = std::min(low, s.rows[r].value);
      high = std::max(high, s.rows[r].value);
    }
  }
  return FitValues(low, high);
}

AxisRange ChartModel::FitValues(double low, double high) {
  if (low > high) {
    low = 0;
    high = 1;
  } else if (low == high) {
    const double pad = low == 0 ? 1 : std::abs(low) * 0.1;
    low -= pad;
    high += pad;
  } else {
    // A little room above and below, but an axis of values that never cross
    // zero does not cross it for the room. Halves first: the span of values
    // near the largest double would overflow.
    const double pad = (high / 2 - low / 2) * 0.08;
    low = low >= 0 ? std::max(0.0, low - pad) : low - pad;
    high = high <= 0 ? std::min(0.0, high + pad) : high + pad;
  }
  // Every position on the plot is computed from the axis's span, which must
  // stay a finite number; values beyond these limits lie past the plot's edge.
  constexpr double kAxisLimit = std::numeric_limits<double>::max() / 8;
  low = std::clamp(low, -kAxisLimit, kAxisLimit);
  high = std::clamp(high, -kAxisLimit, kAxisLimit);
  if (low == high) {
    if (high > 0) {
      low = high / 2;
    } else {
      high = low / 2;
    }
  }
  return {low, high};
}

std::optional<double> ChartModel::RowTime(int row) const {
  if (firstTimed_ < 0 || row < 0 || row >= rowCount()) return std::nullopt;
  const QList<ChartRow>& rows = first().rows;
  // A line without a time of its own counts as received at the latest time
  // before it, as --since and --until read it.
  for (int r = row; r >= 0; --r) {
    if (rows[r].time) return rows[r].time;
  }
  return rows[firstTimed_].time;
}

void ChartModel::Place(bool byTime) {
  const QList<ChartRow>& rows = first().rows;
  const int n = rowCount();
  xs_.assign(static_cast<std::size_t>(n), 0);
  double carried = byTime ? *rows[firstTimed_].time : 0;
  for (int r = 0; r < n; ++r) {
    if (byTime && rows[r].time) carried = *rows[r].time;
    xs_[static_cast<std::size_t>(r)] = byTime ? carried : r + 1;
  }
  // Every row where any charted channel has a point, for the tip and clicks.
  pointsAlong_.clear();
  for (const Series& s : series_) {
    pointsAlong_.insert(pointsAlong_.end(), s.points.begin(), s.points.end());
  }
  std::sort(pointsAlong_.begin(), pointsAlong_.end());
  pointsAlong_.erase(std::unique(pointsAlong_.begin(), pointsAlong_.end()), pointsAlong_.end());
  if (byTime) {
    std::stable_sort(pointsAlong_.begin(), pointsAlong_.end(), [this](int a, int b) {
      return xs_[static_cast<std::size_t>(a)] < xs_[static_cast<std::size_t>(b)];
    });
  }
}

double ChartModel::RowX(int row) const {
  if (row >= 0 && row < static_cast<int>(xs_.size())) return xs_[static_cast<std::size_t>(row)];
  return row + 1;
}

double ChartModel::lowestX() const {
  return *std::min_element(xs_.begin(), xs_.end());
}

double ChartModel::highestX() const {
  return *std::max_element(xs_.begin(), xs_.end());
}

int ChartModel::NearestPoint(double x) const {
  if (pointsAlong_.empty()) return -1;
  const auto at = [this](int row) { return xs_[static_cast<std::size_t>(row)]; };
  const auto after = std::lower_bound(pointsAlong_.begin(), pointsAlong_.end(), x,
                                      [&at](int point, double value) { return at(point) < value; });
  if (after == pointsAlong_.begin()) return *after;
  if (after == pointsAlong_.end()) return pointsAlong_.back();
  const auto before = after - 1;
  return x - at(*before) <= at(*after) - x ? *before : *after;
}

bool ChartModel::RowsIn(AxisRange range, int& first, int& last) const {
  first = -1;
  last = -1;
  for (int r = 0; r < static_cast<int>(xs_.size()); ++r) {
    const double x = xs_[static_cast<std::size_t>(r)];
    if (x < range.low || x > range.high) continue;
    if (first < 0) first = r;
    last = r;
  }
  return first >= 0;
}

}  // namespace orva
