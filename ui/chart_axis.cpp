#include "chart_axis.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cmath>

namespace orva {

namespace {

// The smallest step of 1, 2 or 5 times a power of ten (at least minStep) that
// keeps the range within maxTicks ticks.
double RoundStep(double span, int maxTicks, double minStep) {
  const int intervals = std::max(1, maxTicks - 1);
  const double raw = std::max(span / intervals, minStep);
  if (!(raw > 0) || !std::isfinite(raw)) return 1;
  double scale = std::pow(10.0, std::floor(std::log10(raw)));
  for (;; scale *= 10) {
    for (const double base : {1.0, 2.0, 5.0}) {
      const double step = base * scale;
      if (step >= raw * (1 - 1e-9)) return step;
    }
  }
}

AxisTicks TicksWithStep(AxisRange range, double step) {
  AxisTicks ticks;
  ticks.step = step;
  ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  const double first = std::ceil(range.low / step - 1e-9);
  const double last = std::floor(range.high / step + 1e-9);
  // A range too wide for a double's steps gives no ticks rather than a
  // runaway loop.
  if (!(last - first < 1000)) return ticks;
  for (double k = first; k <= last; ++k) {
    const double value = k * step;
    ticks.values.append(value == 0 ? 0.0 : value);  // no "-0"
  }
  return ticks;
}

}  // namespace

AxisTicks RoundTicks(AxisRange range, int maxTicks) {
  return TicksWithStep(range, RoundStep(range.span(), maxTicks, 0));
}

AxisTicks WholeTicks(AxisRange range, int maxTicks) {
  return TicksWithStep(range, RoundStep(range.span(), maxTicks, 1));
}

AxisTicks ClockTicks(AxisRange seconds, int maxTicks) {
  static constexpr std::array<double, 18> kSteps = {
      1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
  const int intervals = std::max(1, maxTicks - 1);
  const double raw = seconds.span() / intervals;
  double step = 0;
  for (const double s : kSteps) {
    if (s >= raw * (1 - 1e-9)) {
      step = s;
      break;
    }
  }
  // Beyond a day: whole days in steps of 1, 2 or 5 times a power of ten.
  if (step == 0) step = 86400 * RoundStep(raw / 86400, 2, 1);
  AxisTicks ticks = TicksWithStep(seconds, step);
  ticks.decimals = 0;
  return ticks;
}

QString ClockLabel(double seconds, double step) {
  const QDateTime utc =
      QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), QTimeZone::utc());
  if (step >= 86400) return utc.toString(QStringLiteral("MM-dd"));
  return utc.toString(step >= 60 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
}

QString ClockText(double seconds, bool withDate) {
  const QDateTime utc =
      QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), QTimeZone::utc());
  return utc.toString(withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                               : QStringLiteral("HH:mm:ss"));
}

AxisRange RoundOutwards(AxisRange range, int maxTicks) {
  // Widening can call for a coarser step, whose ticks would then miss the
  // ends; the range is widened again by that step until the two agree.
  AxisRange rounded = range;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const double step = RoundStep(rounded.span(), maxTicks, 0);
    const double low = std::floor(range.low / step + 1e-9) * step;
    const double high = std::ceil(range.high / step - 1e-9) * step;
    if (!std::isfinite(high - low) || !(high > low)) return rounded;
    rounded = {low, high};
    if (RoundStep(rounded.span(), maxTicks, 0) == step) break;
  }
  return rounded;
}

QString TickLabel(double value, int decimals, const QLocale& locale) {
  QLocale plain = locale;
  plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  if (std::abs(value) >= 1e15 || decimals > 15) {
    return plain.toString(value, 'g', 15);
  }
  return plain.toString(value, 'f', decimals);
}

}  // namespace orva
