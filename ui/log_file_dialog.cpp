#include "log_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSettings>
#include <QStringList>

#include "program_settings.h"

namespace orva {

namespace {

const QString kTextFiles = QStringLiteral("Text Files (*.txt)");
const QString kAllFiles = QStringLiteral("All Files (*.*)");

}  // namespace

QString ChooseLogFile(QWidget* parent, const QString& caption) {
  // Qt's own dialog on every desktop, so that the filters below behave the
  // same everywhere.
  QFileDialog dialog(parent, caption);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({kTextFiles, kAllFiles});
  dialog.selectNameFilter(kTextFiles);

  std::unique_ptr<QSettings> settings = ProgramSettings();
  const QString folder = settings->value(QLatin1StringView(kLastFolderKey)).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);

  // The pattern *.* asks for a dot in the name; logs are often written
  // without one. The caption stays as it is, but the choice shows every file.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& chosen) {
                     if (chosen != kAllFiles) return;
                     if (auto* model = dialog.findChild<QFileSystemModel*>()) {
                       model->setNameFilters({QStringLiteral("*")});
                     }
                   });

  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return QString();
  QString path = QDir::toNativeSeparators(files.front());
  RememberLogFolder(path);
  return path;
}

void RememberLogFolder(const QString& path) {
  ProgramSettings()->setValue(QLatin1StringView(kLastFolderKey), QFileInfo(path).absolutePath());
}

}  // namespace orva
