// The window's figures, taken inside its process under the offscreen
// platform: a whole decoding run as the user starts it, the history chart
// over a full frame list, zooming, panning and clicking through the chart,
// the peak memory after all of them, and then twenty more runs of the same
// log in the same window, as an afternoon of work goes: each run's time and
// the memory in use after it, which must not grow.
//
// Usage: orva-window-bench LOG

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ui/channel_chart.h"
#include "ui/form1.h"
#include "ui/frame_table_model.h"
#include "ui/frames_table_window.h"
#include "ui/memory_reuse.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A field of /proc/self/status in kB (VmHWM, VmRSS); 0 where there is none.
long StatusKilobytes(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
  }
  return 0;
}

double MedianMs(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2] * 1000;
}

long PeakKilobytes() {
  return StatusKilobytes("VmHWM");
}

constexpr int kSuccessiveRuns = 20;

// The frames table in its window over the latest run's frames: filled anew
// and drawn, then sorted by one column after another and drawn.
void TableFigures(orva::Form1& window) {
  using Clock = std::chrono::steady_clock;
  auto* show = window.findChild<QAction*>(QStringLiteral("ViewFramesTable"));
  auto* table = window.findChild<orva::FramesTableWindow*>();
  if (!show || !table) return;
  const bool wasShown = show->isChecked();
  if (!wasShown) show->trigger();
  QCoreApplication::processEvents();
  const std::vector<orva::FrameTableRow> rows = table->model()->rows();
  std::vector<double> fills;
  for (int i = 0; i < 7; ++i) {
    const auto begin = Clock::now();
    table->SetRows(rows);
    QCoreApplication::processEvents();
    table->repaint();
    fills.push_back(Seconds(Clock::now() - begin));
  }
  std::printf("frames table filled with %zu frames and drawn, median of %zu: %.2f ms (target 50)\n",
              rows.size(), fills.size(), MedianMs(fills));
  std::vector<double> sorts;
  for (int column = 0; column < orva::FrameTableModel::kColumnCount; ++column) {
    for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
      const auto begin = Clock::now();
      table->view()->sortByColumn(column, order);
      QCoreApplication::processEvents();
      table->repaint();
      sorts.push_back(Seconds(Clock::now() - begin));
    }
  }
  std::vector<double> sorted = sorts;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "frames table sorted by a column and drawn, median of %zu: %.2f ms, slowest %.2f ms "
      "(target 50)\n",
      sorts.size(), MedianMs(sorts), sorted.back() * 1000);
  table->view()->sortByColumn(0, Qt::AscendingOrder);
  if (!wasShown) show->trigger();
  QCoreApplication::processEvents();
}

// Following a log: a report line appended to it until its frame is in the
// frames table, with the window's events running meanwhile as they do.
void FollowFigures(const QString& folder) {
  using Clock = std::chrono::steady_clock;
  const QString log = folder + QStringLiteral("/orva-bench-follow.log");
  QFile::remove(log);
  QFile writer(log);
  if (!writer.open(QIODevice::WriteOnly)) return;
  orva::Form1 window;
  window.SetFileChooser([log](QWidget*) { return log; });
  window.show();
  auto* follow = window.findChild<QAction*>(QStringLiteral("MenuFollowLog"));
  auto* stop = window.findChild<QAction*>(QStringLiteral("MenuStopFollow"));
  auto* table = window.findChild<orva::FramesTableWindow*>();
  if (!follow || !stop || !table) return;
  follow->trigger();
  std::vector<double> latencies;
  constexpr int kAppends = 30;
  for (int n = 1; n <= kAppends; ++n) {
    const QByteArray line = "2026-12-13 04:26:33 ORVA-1>APRS:T#" +
                            QByteArray::number(n).rightJustified(3, '0') +
                            ",100,200,050,000,255,00110000\r\n";
    const auto begin = Clock::now();
    writer.write(line);
    writer.flush();
    while (table->model()->rowCount() < n && Clock::now() - begin < std::chrono::seconds(5)) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    latencies.push_back(Seconds(Clock::now() - begin));
  }
  std::printf(
      "followed log: a line appended until its frame is shown, median of %zu: %.2f ms "
      "(target 100)\n",
      latencies.size(), MedianMs(latencies));
  stop->trigger();
  writer.close();
  for (const char* side : {"/orva-bench-follow.raw", "/orva-bench-follow.tlm"}) {
    QFile::remove(folder + QLatin1StringView(side));
  }
  QFile::remove(log);
}

}  // namespace

int main(int argc, char* argv[]) {
  // As the program starts.
  orva::KeepLargeBlocksForReuse();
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

  // Three channels of two units over every row, each row a point of each:
  // the whole chart drawn again, as after a zoom step or a new channel.
  {
    QList<orva::ChartRow> second = rows;
    QList<orva::ChartRow> third = rows;
    for (qsizetype i = 0; i < rows.size(); ++i) {
      second[i].value = rows[i].value + 5 * std::cos(double(i) / 25);
      third[i].value = 12 + std::sin(double(i) / 60);
    }
    chart->SetRows(rows, 1);
    chart->AddChannel(second, 2, QStringLiteral("Temp Laser"), QStringLiteral("\u00b0C"));
    chart->AddChannel(third, 12, QStringLiteral("Laser Volts"), QStringLiteral("V"));
    QCoreApplication::processEvents();
    std::vector<double> redraws;
    for (int i = 0; i < 60; ++i) {
      const auto begin = Clock::now();
      chart->repaint();
      redraws.push_back(Seconds(Clock::now() - begin));
    }
    std::printf(
        "chart of %lld channels over %d frames redrawn, median of %zu: %.2f ms (target 16 ms)\n",
        static_cast<long long>(chart->chartedChannels().size()), chart->rowCount(), redraws.size(),
        MedianMs(redraws));
  }

  // Enlarging the window from its default size to 1920 x 1080 in steps, as a
  // drag does, with every one of the 2,500 rows a point: each step lays the
  // window out again and draws all of it.
  chart->SetRows(rows, 1);
  const QSize from = window.DefaultSize();
  const QSize to(1920, 1080);
  constexpr int kResizeSteps = 40;
  std::vector<double> resizes;
  for (int i = 1; i <= kResizeSteps; ++i) {
    const QSize size(from.width() + (to.width() - from.width()) * i / kResizeSteps,
                     from.height() + (to.height() - from.height()) * i / kResizeSteps);
    const auto begin = Clock::now();
    window.resize(size);
    QCoreApplication::processEvents();
    window.repaint();
    resizes.push_back(Seconds(Clock::now() - begin));
  }
  std::printf(
      "window resize step toward 1920 x 1080 with %d chart points, drawn, median of %zu: %.2f ms "
      "(one 60 Hz frame)\n",
      chart->rowCount(), resizes.size(), MedianMs(resizes));
  window.resize(from);
  QCoreApplication::processEvents();

  TableFigures(window);
  FollowFigures(QFileInfo(log).absolutePath());

  std::printf("peak memory (VmHWM) after the run: %.1f MB\n", PeakKilobytes() / 1024.0);

  // Successive runs: the window keeps what a run needs and nothing of the
  // runs before, so the memory in use settles and stays.
  std::vector<double> runs;
  std::vector<long> residentKb;
  for (int i = 0; i < kSuccessiveRuns; ++i) {
    const auto begin = Clock::now();
    open->trigger();
    runs.push_back(Seconds(Clock::now() - begin));
    QCoreApplication::processEvents();
    residentKb.push_back(StatusKilobytes("VmRSS"));
    std::printf("  successive %2d: %.3f s, resident %.1f MB\n", i + 1, runs.back(),
                residentKb.back() / 1024.0);
  }
  std::vector<double> sorted = runs;
  std::sort(sorted.begin(), sorted.end());
  std::printf("successive window run, slowest of %d: %.3f s\n", kSuccessiveRuns, sorted.back());
  std::printf("successive window run, median of %d: %.3f s\n", kSuccessiveRuns,
              sorted[sorted.size() / 2]);
  // Growth: the later half against the earlier one, so that one run's
  // allocator noise does not count.
  const auto half = residentKb.begin() + kSuccessiveRuns / 2;
  const long early = *std::max_element(residentKb.begin() + 1, half);
  const long late = *std::max_element(half, residentKb.end());
  std::printf("resident memory, highest of runs 2-%d: %.1f MB, of runs %d-%d: %.1f MB\n",
              kSuccessiveRuns / 2, early / 1024.0, kSuccessiveRuns / 2 + 1, kSuccessiveRuns,
              late / 1024.0);
  std::printf("GROWTH_KB %ld\n", late - early);
  std::printf("peak memory (VmHWM) after %d more runs: %.1f MB\n", kSuccessiveRuns,
              PeakKilobytes() / 1024.0);
  return 0;
}
