// The window's figures, taken inside its process under the offscreen
// platform: a whole decoding run as the user starts it, the history chart
// over a full frame list, the peak memory after both, and then twenty more
// runs of the same log in the same window, as an afternoon of work goes:
// each run's time and the memory in use after it, which must not grow.
//
// Usage: orva-window-bench LOG

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ui/form1.h"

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

long PeakKilobytes() {
  return StatusKilobytes("VmHWM");
}

constexpr int kSuccessiveRuns = 20;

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
