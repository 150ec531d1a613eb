/*
 * Opens the program's per-user settings in the platform's native store, and keeps the chart's axis
 * choice there as a word.
 */
#include "program_settings.h"

namespace orva {

std::unique_ptr<QSettings> ProgramSettings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("orva-decoder"),
                                     QStringLiteral("orva-decoder"));
}

namespace {
const QString kFrameAxisKey = QStringLiteral("chart/frameAxis");
}  // namespace

bool StoredTimeAxis() {
  // Anything but "time", including no stored value, means frames.
  return ProgramSettings()->value(kFrameAxisKey).toString() == QStringLiteral("time");
}

void StoreTimeAxis(bool time) {
  ProgramSettings()->setValue(kFrameAxisKey,
                              time ? QStringLiteral("time") : QStringLiteral("frames"));
}

}  // namespace orva
