#pragma once

#include <QString>
#include <QStringList>

namespace orva {

// orva-decoder [LOG]; --help and --version print and end the program.
struct CommandLine {
  enum class Action { OpenWindow, PrintHelp, PrintVersion, UsageError };
  Action action = Action::OpenWindow;
  QString log;    // absolute, as the file dialog would give it; "" for none
  QString error;  // for UsageError
};

// arguments: as the program was started, without the options Qt takes for
// itself (-style, -platform ...); the first is the program.
CommandLine ParseCommandLine(const QStringList& arguments);
// Only the printing options (PrintHelp, PrintVersion, or OpenWindow for
// neither), looked for before the window system is reached, so that --help
// works without a display and among Qt's own options.
CommandLine::Action PrintingAction(int argc, const char* const* argv);

QString HelpText();
QString VersionText();

}  // namespace orva
