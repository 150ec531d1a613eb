#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "ui/app_icon.h"
#include "ui/channel_chart.h"
#include "ui/form1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.OrvaDecoder"));
  QApplication::setWindowIcon(orva::AppIcon());

  orva::Form1 window;
  window.setWindowIcon(orva::AppIcon());
  window.show();

  // Not for users: the screenshot of the documentation is taken with a log
  // decoded, without a dialog to drive.
  const QString openOnStart = qEnvironmentVariable("ORVA_OPEN_ON_START");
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
