#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "app_icon.h"
#include "ui/appearance.h"
#include "ui/channel_chart.h"
#include "ui/command_line.h"
#include "ui/form1.h"
#include "ui/memory_reuse.h"

namespace {

int Print(std::FILE* to, const QString& text, int status) {
  std::fputs(text.toLocal8Bit().constData(), to);
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Past a file-size limit (ulimit -f) a side file's write is refused and
  // reported like a full disk, rather than the signal ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  using Action = orva::CommandLine::Action;
  switch (orva::PrintingAction(argc, argv)) {
    case Action::PrintHelp:
      return Print(stdout, orva::HelpText(), 0);
    case Action::PrintVersion:
      return Print(stdout, orva::VersionText(), 0);
    default:
      break;
  }

  orva::KeepLargeBlocksForReuse();
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.OrvaDecoder"));
  const orva::CommandLine line = orva::ParseCommandLine(QCoreApplication::arguments());
  if (line.action == Action::UsageError) {
    return Print(stderr,
                 QStringLiteral("orva-decoder: %1\nTry 'orva-decoder --help'.\n").arg(line.error),
                 2);
  }
  QApplication::setWindowIcon(orva::AppIcon());
  // Light or dark as chosen in Settings → Appearance, or as the desktop is.
  // ORVA_DARK_PALETTE=1 (for screenshots) is Dark for this run only.
  orva::ApplyAppearance(qEnvironmentVariableIsEmpty("ORVA_DARK_PALETTE") ? orva::StoredAppearance()
                                                                         : orva::Appearance::Dark);

  orva::Form1 window;
  window.setWindowIcon(orva::AppIcon());
  window.show();

  // A log named on the command line is opened as if the dialog had chosen it.
  // ORVA_OPEN_ON_START does the same for the documentation's screenshots.
  QString openOnStart = line.log;
  if (openOnStart.isEmpty()) openOnStart = qEnvironmentVariable("ORVA_OPEN_ON_START");
  if (!openOnStart.isEmpty()) {
    QTimer::singleShot(0, &window, [&window, openOnStart] {
      window.OpenLogFile(openOnStart);
      // "FIRST LAST FRAME": the chart zoomed to rows FIRST to LAST with
      // FRAME chosen, as the documentation's picture of the chart shows it.
      const QStringList view = qEnvironmentVariable("ORVA_CHART_VIEW_ON_START").split(' ');
      auto* chart = window.findChild<orva::ChannelChart*>(QStringLiteral("MSChart1"));
      auto* frames = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
      if (view.size() == 3 && chart && frames) {
        const int entry = view[2].toInt() - 1;
        frames->setCurrentIndex(entry);
        emit frames->activated(entry);
        chart->ShowRowRange({view[0].toDouble(), view[1].toDouble()});
      }
    });
  }
  return QApplication::exec();
}
