// The window's figures, taken inside its process under the offscreen
// platform: a whole decoding run as the user starts it, the history chart
// over a full frame list, zooming, panning and clicking through the chart,
// and the peak memory after all of them.
//
// Usage: orva-window-bench LOG

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ui/channel_chart.h"
#include "ui/form1.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// VmHWM of /proc/self/status, in kB; 0 where there is none.
long PeakKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return 0;
}

double MedianMs(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2] * 1000;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: orva-window-bench LOG\n");
    return 2;
  }
  const QString log = QString::fromLocal8Bit(argv[1]);

  orva::Form1 window;
  window.SetFileChooser([log](QWidget*) { return log; });
  window.show();
  QCoreApplication::processEvents();

  auto* open = window.findChild<QAction*>(QStringLiteral("MenuTextFileOpen"));
  auto* frames = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
  if (!open || !frames) return 1;

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  open->trigger();
  const double run = Seconds(Clock::now() - start);
  std::printf("window run, from the command to the first frame shown and the chart drawn: %.3f s\n",
              run);
  std::printf("frames listed: %d\n", frames->count());

  std::vector<double> history;
  for (int channel = 0; channel < 20; ++channel) {
    const auto begin = Clock::now();
    window.ShowChannelHistory(channel);
    QCoreApplication::processEvents();
    history.push_back(Seconds(Clock::now() - begin));
  }
  std::sort(history.begin(), history.end());
  std::printf("ShowChannelHistory over all listed frames, median of %zu: %.2f ms\n", history.size(),
              history[history.size() / 2] * 1000);

  // Zoom and pan steps as the user makes them, each drawn at once: wheel
  // notches in and out around the pointer, then arrow keys across the zoom.
  auto* chart = window.findChild<orva::ChannelChart*>(QStringLiteral("MSChart1"));
  auto* position = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
  if (!chart || !position) return 1;
  // The worst case: every one of the 2,500 rows has a point, where a real
  // channel has one in about every fourth frame.
  QList<orva::ChartRow> rows;
  for (int i = 0; i < frames->count(); ++i) {
    orva::ChartRow row;
    row.frame = frames->itemText(i);
    row.value = 20 + 10 * std::sin(i / 40.0) + (i % 7) * 0.3;
    row.data = QString::number(row.value);
    rows.append(row);
  }
  chart->SetRows(rows, 1);
  QCoreApplication::processEvents();
  std::vector<double> steps;
  const QPointF centre = chart->plotArea().center();
  for (int i = 0; i < 60; ++i) {
    const auto begin = Clock::now();
    if (i < 40) {
      const int notches = (i / 5) % 2 == 0 ? 1 : -1;
      QWheelEvent wheel(centre, chart->mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(chart, &wheel);
    } else {
      QKeyEvent key(QEvent::KeyPress, i % 2 == 0 ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
      QApplication::sendEvent(chart, &key);
    }
    chart->repaint();
    steps.push_back(Seconds(Clock::now() - begin));
  }
  std::printf(
      "chart zoom or pan step over %d points, drawn, median of %zu: %.2f ms (one 60 Hz frame)\n",
      chart->rowCount(), steps.size(), MedianMs(steps));

  // A click on a point until its frame is on screen: the list's choice, the
  // boxes and the chart's mark drawn.
  window.ShowChannelHistory(1);
  QCoreApplication::processEvents();
  std::vector<double> clicks;
  for (int i = 0; i < 30; ++i) {
    int row = (i * 83 + 7) % chart->rowCount();
    while (!chart->row(row).present) row = (row + 1) % chart->rowCount();
    const QPointF at = chart->PointPosition(row);
    const auto begin = Clock::now();
    QMouseEvent press(QEvent::MouseButtonPress, at, chart->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, chart->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &release);
    QCoreApplication::processEvents();
    clicks.push_back(Seconds(Clock::now() - begin));
  }
  std::printf("chart click to its frame shown, median of %zu: %.2f ms (one 60 Hz frame; %s)\n",
              clicks.size(), MedianMs(clicks), qPrintable(position->text()));

  std::printf("peak memory (VmHWM) after the run: %.1f MB\n", PeakKilobytes() / 1024.0);
  return 0;
}
