#include "program_settings.h"

namespace orva {

std::unique_ptr<QSettings> ProgramSettings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("orva-decoder"),
                                     QStringLiteral("orva-decoder"));
}

}  // namespace orva
