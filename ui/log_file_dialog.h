#pragma once

#include <QString>

class QWidget;

namespace orva {

// The "Open Text File" dialog: "Text Files (*.txt)" chosen, "All Files (*.*)"
// beside it. It opens in the folder of the log opened last, also after a
// restart; "" when cancelled. caption names the command it serves.
QString ChooseLogFile(QWidget* parent, const QString& caption = QStringLiteral("Open"));

// Keeps the folder of a log the program opened, however it was chosen (the
// dialog, the command line, a drop), for the next dialog.
void RememberLogFolder(const QString& path);

// Where the folder is kept between program runs.
inline constexpr const char* kLastFolderKey = "dialog/lastFolder";

}  // namespace orva
