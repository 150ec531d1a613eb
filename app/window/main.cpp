#include <QApplication>
#include <QTimer>

#include "ui/app_icon.h"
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
    QTimer::singleShot(0, &window, [&window, openOnStart] { window.OpenLogFile(openOnStart); });
  }
  return QApplication::exec();
}
