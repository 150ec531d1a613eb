#include "command_line.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace orva {

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  bool optionsEnd = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (!optionsEnd && argument == QStringLiteral("--")) {
      optionsEnd = true;
    } else if (!optionsEnd &&
               (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))) {
      line.action = CommandLine::Action::PrintHelp;
      return line;
    } else if (!optionsEnd && argument == QStringLiteral("--version")) {
      line.action = CommandLine::Action::PrintVersion;
      return line;
    } else if (!optionsEnd && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
      line.action = CommandLine::Action::UsageError;
      line.error = QStringLiteral("unknown option %1").arg(argument);
      return line;
    } else if (!line.log.isEmpty()) {
      line.action = CommandLine::Action::UsageError;
      line.error = QStringLiteral("one log at a time; %1 is a second one").arg(argument);
      return line;
    } else if (argument.isEmpty()) {
      line.action = CommandLine::Action::UsageError;
      line.error = QStringLiteral("the log's name is empty");
      return line;
    } else {
      line.log = QDir::toNativeSeparators(QFileInfo(argument).absoluteFilePath());
    }
  }
  return line;
}

CommandLine::Action PrintingAction(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return CommandLine::Action::PrintHelp;
    }
    if (std::strcmp(argv[i], "--version") == 0) return CommandLine::Action::PrintVersion;
  }
  return CommandLine::Action::OpenWindow;
}

QString HelpText() {
  return QStringLiteral(
      "Usage: orva-decoder [LOG]\n"
      "Opens the window of the ORVA Telemetry Decoder. With LOG, that packet log is decoded at\n"
      "start, exactly as if it had been chosen with File, Open Text File.\n"
      "\n"
      "  -h, --help     print this help and exit\n"
      "      --version  print the version and exit\n"
      "\n"
      "Qt's own options, such as -style NAME, are understood as well.\n");
}

QString VersionText() {
  // The package's version, as command-line tools print it; the Info dialog
  // keeps the program's own version line.
  return QStringLiteral("orva-decoder %1\n").arg(QLatin1StringView(ORVA_PACKAGE_VERSION));
}

}  // namespace orva
