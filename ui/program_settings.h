#pragma once

#include <QSettings>
#include <memory>

namespace orva {

// The few things the window keeps between program runs (the dialog's last
// folder), in the user's settings file of the program.
std::unique_ptr<QSettings> ProgramSettings();

// Whether the history chart counts receive time rather than frames along its
// bottom.
bool StoredTimeAxis();
void StoreTimeAxis(bool time);

}  // namespace orva
