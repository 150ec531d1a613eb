#pragma once

#include <QList>
#include <QLocale>
#include <QRectF>
#include <QString>

namespace orva {

// A shown stretch of one axis, in the axis's own units.
struct AxisRange {
  double low = 0;
  double high = 1;
  double span() const { return high - low; }
  bool operator==(const AxisRange&) const = default;
};

// The one mapping between the data (rows counted from 1, values) and the
// pixels of a plot area, both ways.
struct PlotTransform {
  QRectF plot;
  AxisRange rows;
  AxisRange values;

  double X(double row) const { return plot.left() + (row - rows.low) / rows.span() * plot.width(); }
  double Y(double value) const {
    return plot.bottom() - (value - values.low) / values.span() * plot.height();
  }
  double RowAt(double x) const { return rows.low + (x - plot.left()) / plot.width() * rows.span(); }
  double ValueAt(double y) const {
    return values.low + (plot.bottom() - y) / plot.height() * values.span();
  }
};

// Round tick positions for a range: multiples of 1, 2 or 5 times a power of
// ten, at most maxTicks of them inside the range. decimals is the number of
// fraction digits that tells those ticks apart.
struct AxisTicks {
  QList<double> values;
  double step = 1;
  int decimals = 0;
};

AxisTicks RoundTicks(AxisRange range, int maxTicks);
// The same for frame numbers: whole steps only.
AxisTicks WholeTicks(AxisRange range, int maxTicks);

// The range widened outwards to whole steps of its own round ticks, so that
// the data's lowest and highest values sit on or inside a labelled tick.
AxisRange RoundOutwards(AxisRange range, int maxTicks);

// The same for receive times in seconds since 1970 UTC: steps of whole
// seconds, minutes, hours or days that a clock reads as round (15 s, 10 min,
// 6 h), each tick a multiple of its step in UTC.
AxisTicks ClockTicks(AxisRange seconds, int maxTicks);
// A clock tick's label in UTC: "12:05:40" for steps below a minute, "12:05"
// up to a day, "12-13" (month and day) beyond.
QString ClockLabel(double seconds, double step);
// A receive time as a tip names it: "12:05:40", with the date before it when
// withDate.
QString ClockText(double seconds, bool withDate);

// A tick label in the user's number format without group separators, as the
// value boxes show numbers.
QString TickLabel(double value, int decimals, const QLocale& locale = QLocale());

}  // namespace orva
