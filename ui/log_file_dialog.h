#pragma once

#include <QString>

class QWidget;

namespace orva {

// The "Open Text File" dialog: "Text Files (*.txt)" chosen, "All Files (*.*)"
// beside it. It opens in the folder of the log chosen last, also after a
// restart; "" when cancelled.
QString ChooseLogFile(QWidget* parent);

// Where the folder is kept between program runs.
inline constexpr const char* kLastFolderKey = "dialog/lastFolder";

}  // namespace orva
