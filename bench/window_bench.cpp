// The window's figures, taken inside its process under the offscreen
// platform: a whole decoding run as the user starts it, the history chart
// over a full frame list, and the peak memory after both.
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

// VmHWM of /proc/self/status, in kB; 0 where there is none.
long PeakKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return 0;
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

  std::printf("peak memory (VmHWM) after the run: %.1f MB\n", PeakKilobytes() / 1024.0);
  return 0;
}
