/*
 * Reads orva-decoder's command line into a CommandLine: help and version win first, then the parse
 * result and the positional arguments decide between opening the window, possibly with one log,
 * and a usage error. OptionReader wraps Qt's parser so that ParseCommandLine and PrintingAction
 * look for the printing options in the same way, and ArgumentNaming turns the parser's bare option
 * name back into the argument as typed.
 */
#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace orva {

namespace {

// The options of orva-decoder, read by Qt's parser. "-h" and the words Qt takes
// for itself ("-style") are single-dash words, not clusters of letters.
class OptionReader {
 public:
  explicit OptionReader(const QStringList& arguments) {
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption(help_);
    parser_.addOption(version_);
    // parse() rather than process(), so nothing is printed and nothing exits here; an unknown
    // option makes it return false.
    parsed_ = parser_.parse(arguments);
  }

  // --help or --version, whichever was given first; OpenWindow for neither.
  CommandLine::Action Printing() const {
    // optionNames() keeps the order the options were given in, so "--version -h" gives
    // PrintVersion.
    for (const QString& name : parser_.optionNames()) {
      if (help_.names().contains(name)) return CommandLine::Action::PrintHelp;
      if (version_.names().contains(name)) return CommandLine::Action::PrintVersion;
    }
    return CommandLine::Action::OpenWindow;
  }

  bool parsed() const { return parsed_; }
  QStringList unknownOptions() const { return parser_.unknownOptionNames(); }
  QString errorText() const { return parser_.errorText(); }
  QStringList logs() const { return parser_.positionalArguments(); }

 private:
  QCommandLineParser parser_;
  const QCommandLineOption help_{{QStringLiteral("h"), QStringLiteral("help")}};
  const QCommandLineOption version_{QStringLiteral("version")};
  bool parsed_ = false;
};

// The argument as the user typed it that names option name ("-bogus", "--x=1").
QString ArgumentNaming(const QStringList& arguments, const QString& name) {
  // Index 0 is the program; after "--" every argument is positional, so nothing there names an
  // option.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QStringLiteral("--")) break;
    QStringView word(argument);
    while (word.startsWith(QLatin1Char('-'))) word = word.mid(1);
    // With no '=', indexOf gives -1 and left() keeps the whole word; "--x=1" compares as "x".
    if (word.left(word.indexOf(QLatin1Char('='))) == name) return argument;
  }
  return QStringLiteral("--") + name;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  const OptionReader options(arguments);
  // Help and version are checked before any error, so "--help -bogus" still prints help.
  line.action = options.Printing();
  if (line.action != CommandLine::Action::OpenWindow) return line;
  const QStringList logs = options.logs();
  if (!options.parsed()) {
    line.action = CommandLine::Action::UsageError;
    const QStringList unknown = options.unknownOptions();
    line.error =
        unknown.isEmpty()
            ? options.errorText()
            : QStringLiteral("unknown option %1").arg(ArgumentNaming(arguments, unknown[0]));
  } else if (logs.size() > 1) {
    line.action = CommandLine::Action::UsageError;
    line.error = QStringLiteral("one log at a time; %1 is a second one").arg(logs[1]);
  } else if (!logs.isEmpty() && logs[0].isEmpty()) {
    line.action = CommandLine::Action::UsageError;
    line.error = QStringLiteral("the log's name is empty");
  } else if (!logs.isEmpty()) {
    // A relative name is resolved against the current folder.
    line.log = QDir::toNativeSeparators(QFileInfo(logs[0]).absoluteFilePath());
  }
  return line;
}

CommandLine::Action PrintingAction(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return OptionReader(arguments).Printing();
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
