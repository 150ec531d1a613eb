// The window as a desktop program: keys, focus, screen readers, opening logs
// from the command line, by drag and drop and through a dialog that
// remembers its folder, placement and closing.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "info/info_dialog.h"
#include "ui/command_line.h"
#include "ui/log_file_dialog.h"
#include "ui/window_placement.h"
#include "window_test_support.h"

using namespace orva::testing;

Q_DECLARE_METATYPE(orva::CommandLine::Action)

namespace {

QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  // The satellite field is the line edit inside its combo box.
  while (focus != nullptr && focus->objectName().isEmpty()) focus = focus->parentWidget();
  return focus != nullptr ? focus->objectName() : QString();
}

int VisibleInfoDialogs() {
  int count = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (qobject_cast<orva::InfoDialog*>(top) && top->isVisible()) ++count;
  }
  return count;
}

QString SpokenName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face != nullptr ? face->text(QAccessible::Name) : QString();
}

// Runs `answer` on the modal file dialog as soon as it is open.
void WhenDialogOpens(std::function<void(QFileDialog*)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      answer(dialog);
    }
  });
  poll->start(10);
}

QStringList ListedNames(QFileDialog* dialog) {
  QStringList names;
  auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
  if (view == nullptr) return names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    names.append(view->model()->index(row, 0, root).data().toString());
  }
  return names;
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
  }

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void standardKeysAndAccessKeys() {
    WindowUnderTest w;
    QCOMPARE(w.action(QStringLiteral("MenuTextFileOpen"))->shortcut(),
             QKeySequence(QKeySequence::Open));
    QCOMPARE(w.action(QStringLiteral("MenuTextFileOpen"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(w.action(QStringLiteral("MenuFileExit"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_Q));

    w.window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.dialogs, 1);

    // Alt+I is the Info entry of the menu bar; Alt+F opens the File menu.
    QTest::keyClick(w.window.get(), Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(VisibleInfoDialogs(), 1);
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QTest::keyClick(w.window.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(w.find<QMenu>(QStringLiteral("MnuFile"))->isVisible());
    w.find<QMenu>(QStringLiteral("MnuFile"))->close();

    QTest::keyClick(w.window.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.window->isVisible());
    QCOMPARE(VisibleInfoDialogs(), 0);
  }

  // Alt with a letter opens a menu or does nothing; it never changes the
  // designator that the next run looks for.
  void altLetterNeverTypesIntoTheSatelliteField_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Alt+F, a menu") << int(Qt::Key_F);
    QTest::newRow("Alt+X, nothing") << int(Qt::Key_X);
    QTest::newRow("Alt+1") << int(Qt::Key_1);
  }

  void altLetterNeverTypesIntoTheSatelliteField() {
    QFETCH(int, key);
    WindowUnderTest w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QLineEdit* field = w.find<QComboBox>(QStringLiteral("Combo2"))->lineEdit();
    field->setFocus();
    QTest::keyClick(field, Qt::Key(key), Qt::AltModifier);
    if (auto* menu = w.find<QMenu>(QStringLiteral("MnuFile")); menu->isVisible()) menu->close();
    QCOMPARE(field->text(), QStringLiteral("ORVA-1"));
    QTest::keyClick(field, Qt::Key_2);
    QCOMPARE(field->text(), QStringLiteral("ORVA-12"));
  }

  // The frame list has the first focus; Tab goes on to one channel button,
  // the chart, the pane, "show all values", Exit, the report box and the
  // satellite field. Arrows move between the channel buttons and choose.
  void tabOrder() {
    WindowUnderTest w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QCOMPARE(FocusName(), QStringLiteral("Combo1"));

    auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    QStringList visited;
    for (int i = 0; i < 8; ++i) {
      tab();
      visited.append(FocusName());
    }
    QCOMPARE(visited, QStringList({"Option1_0", "MSChart1", "RichTextBox1", "Check1", "CommandExit",
                                   "Text3_0", "Combo2", "Combo1"}));

    tab();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(FocusName(), QStringLiteral("Option1_1"));
    QVERIFY(w.find<QRadioButton>(QStringLiteral("Option1_1"))->isChecked());
    QVERIFY(w.chartCaption().startsWith(QStringLiteral(" Channel #1 ")));
    tab();
    QCOMPARE(FocusName(), QStringLiteral("MSChart1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(FocusName(), QStringLiteral("Option1_1"));

    // Other read-only boxes than the report: selectable with the mouse, no
    // Tab stop.
    for (QLineEdit* box : w.window->findChildren<QLineEdit*>()) {
      if (!box->isReadOnly() || box->objectName() == QStringLiteral("Text3_0")) continue;
      QCOMPARE(box->focusPolicy(), Qt::ClickFocus);
    }
    QCOMPARE(w.pane()->focusPolicy(), Qt::StrongFocus);
  }

  void everyControlHasASpokenName() {
    WindowUnderTest w;
    QStringList buttons;
    for (int i = 0; i < 20; ++i) {
      const QString name = w.find<QLabel>(QStringLiteral("Label1_%1").arg(i))->text().trimmed();
      const QString unit = w.find<QLabel>(QStringLiteral("Label2_%1").arg(i))->text();
      for (const QString& control : {QStringLiteral("Option1_%1"), QStringLiteral("Text1_%1")}) {
        const QString spoken = SpokenName(w.find<QWidget>(control.arg(i)));
        QVERIFY2(spoken.contains(name) && spoken.contains(unit), qPrintable(spoken));
      }
      buttons.append(SpokenName(w.find<QWidget>(QStringLiteral("Option1_%1").arg(i))));
    }
    buttons.removeDuplicates();
    QCOMPARE(buttons.size(), 20);

    QStringList others;
    for (const char* control : {"Text3_0", "Text2", "Text3_1", "RichTextBox1", "Picture1",
                                "MSChart1", "Combo1", "Label3", "Frame1"}) {
      const QString spoken = SpokenName(w.find<QWidget>(QLatin1StringView(control)));
      QVERIFY2(!spoken.isEmpty() && spoken != QStringLiteral("Telemetry"), control);
      others.append(spoken);
    }
    others.removeDuplicates();
    QCOMPARE(others.size(), 9);
    QLineEdit* field = w.find<QComboBox>(QStringLiteral("Combo2"))->lineEdit();
    QCOMPARE(SpokenName(field), QStringLiteral("Satellite"));
  }

  // A reader speaks the name of a named control, not its text: the satellite
  // label and the chart's frame carry what they show in their names.
  void spokenNamesSayWhatIsShown() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.txt")), FrameLines(3)));
    QCOMPARE(SpokenName(w.find<QWidget>(QStringLiteral("Label3"))),
             QStringLiteral("Satellite of the accepted lines: ORVA-1"));
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_5")), Qt::LeftButton);
    QCOMPARE(SpokenName(w.find<QWidget>(QStringLiteral("Frame1"))),
             QStringLiteral("Channel history: Channel #5 Temp Solar Z Unit: °C"));
    QLineEdit* field = w.find<QComboBox>(QStringLiteral("Combo2"))->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("X"));
    QCOMPARE(SpokenName(w.find<QWidget>(QStringLiteral("Label3"))),
             QStringLiteral("Satellite of the accepted lines: ORVA-1X"));
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<orva::CommandLine::Action>("action");
    QTest::addColumn<QString>("log");
    using A = orva::CommandLine::Action;
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("pass.txt"));
    QTest::newRow("none") << QStringList() << A::OpenWindow << QString();
    QTest::newRow("a log") << QStringList{"pass.txt"} << A::OpenWindow << absolute;
    QTest::newRow("help") << QStringList{"--help"} << A::PrintHelp << QString();
    QTest::newRow("-h after a log") << QStringList{"pass.txt", "-h"} << A::PrintHelp << QString();
    QTest::newRow("version") << QStringList{"--version"} << A::PrintVersion << QString();
    QTest::newRow("a log named like an option")
        << QStringList{"--", "--help"} << A::OpenWindow
        << QDir::current().absoluteFilePath(QStringLiteral("--help"));
    QTest::newRow("unknown option") << QStringList{"--bogus"} << A::UsageError << QString();
    QTest::newRow("unknown single-dash word")
        << QStringList{"pass.txt", "-bogus"} << A::UsageError << QString();
    QTest::newRow("a log named -") << QStringList{"-"} << A::OpenWindow
                                   << QDir::current().absoluteFilePath(QStringLiteral("-"));
    QTest::newRow("an empty log name") << QStringList{""} << A::UsageError << QString();
    QTest::newRow("two logs") << QStringList{"a.txt", "b.txt"} << A::UsageError << QString();
  }

  void commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(orva::CommandLine::Action, action);
    QFETCH(QString, log);
    const orva::CommandLine line =
        orva::ParseCommandLine(QStringList{QStringLiteral("orva-decoder")} + arguments);
    QCOMPARE(line.action, action);
    if (action == orva::CommandLine::Action::OpenWindow) QCOMPARE(line.log, log);
    QCOMPARE(line.error.isEmpty(), action != orva::CommandLine::Action::UsageError);
  }

  // The program itself: --help and --version print and end with 0; a log
  // given as argument is decoded at start (its side files appear).
  void programArguments() {
    const QString program = QStringLiteral(ORVA_DECODER_PROGRAM);
    for (const char* option : {"--help", "--version"}) {
      QProcess process;
      process.start(program, {QLatin1StringView(option)});
      QVERIFY(process.waitForFinished(60000));
      QCOMPARE(process.exitStatus(), QProcess::NormalExit);
      QCOMPARE(process.exitCode(), 0);
      const QByteArray out = process.readAllStandardOutput();
      if (option == QByteArrayView("--help")) {
        QVERIFY2(out.startsWith("Usage: orva-decoder [LOG]"), out.constData());
      } else {
        QCOMPARE(out, QByteArray("orva-decoder 1.7.0\n"));
      }
    }

    const QString log = CopyFixture(*dir_, QStringLiteral("window_run.txt"));
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_->path());
    window.setProcessEnvironment(environment);
    window.start(program, {log});
    QVERIFY(window.waitForStarted(60000));
    const QString tlm = dir_->filePath(QStringLiteral("window_run.tlm"));
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(tlm).contains("T#008,128,100,100,100,100,11000000"), 60000);
    window.kill();
    window.waitForFinished(60000);

    QProcess wrong;
    wrong.setProcessEnvironment(environment);
    wrong.start(program, {QStringLiteral("--bogus")});
    QVERIFY(wrong.waitForFinished(60000));
    QCOMPARE(wrong.exitCode(), 2);
    QVERIFY(wrong.readAllStandardError().contains("--bogus"));
  }

  // A log dropped onto the window, or onto the satellite field, is decoded
  // as if the dialog had chosen it; the field keeps its designator.
  void droppedLogIsDecoded_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("window") << QString();
    QTest::newRow("satellite field") << QStringLiteral("Combo2");
  }

  void droppedLogIsDecoded() {
    QFETCH(QString, target);
    WindowUnderTest w;
    const QString log = CopyFixture(*dir_, QStringLiteral("window_run.txt"));
    QWidget* onto = target.isEmpty() ? static_cast<QWidget*>(w.window.get())
                                     : w.find<QComboBox>(target)->lineEdit();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(log)});
    mime.setText(log);
    const QPoint at = onto->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(onto, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(onto, &drop);
    QVERIFY(drop.isAccepted());

    QTRY_COMPARE(w.frames(), QStringList({"1", "2", "3"}));
    QCOMPARE(w.text(QStringLiteral("Text3_1")), log);
    QCOMPARE(w.find<QComboBox>(QStringLiteral("Combo2"))->currentText(), QStringLiteral("ORVA-1"));
    QCOMPARE(w.dialogs, 0);
  }

  // The dialog opens in the folder of the log chosen last, also in a window
  // of a later program run; "All Files (*.*)" lists files without a dot.
  void dialogRemembersItsFolder() {
    const QString folder = dir_->filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder));
    const QString log = WriteFile(folder + QStringLiteral("/pass.txt"), FrameLines(2));
    WriteFile(folder + QStringLiteral("/noext"), FrameLines(1));

    {
      orva::Form1 window;
      WhenDialogOpens([log](QFileDialog* dialog) {
        // Chosen once the dialog has read the folder, as a user would.
        dialog->setDirectory(QFileInfo(log).absolutePath());
        QTRY_VERIFY_WITH_TIMEOUT(ListedNames(dialog).contains(QStringLiteral("pass.txt")), 60000);
        // Typed into the name field, which has the focus; selectFile leaves a
        // focused field alone.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(log);
        static_cast<QDialog*>(dialog)->accept();
        if (dialog->isVisible()) dialog->reject();
      });
      window.findChild<QAction*>(QStringLiteral("MenuTextFileOpen"))->trigger();
      QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("Combo1"))->count(), 2);
    }

    orva::Form1 later;
    QString openedIn;
    QStringList textFiles;
    QStringList allFiles;
    WhenDialogOpens([&](QFileDialog* dialog) {
      // Closed however this ends, so that a failure cannot leave the test
      // waiting in the dialog.
      const auto closeDialog = qScopeGuard([dialog] { dialog->reject(); });
      openedIn = dialog->directory().absolutePath();
      // The dialog lists a folder from a thread of its own.
      QTRY_VERIFY_WITH_TIMEOUT(ListedNames(dialog).contains(QStringLiteral("pass.txt")), 60000);
      textFiles = ListedNames(dialog);
      auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QCOMPARE(filters->itemText(1), QStringLiteral("All Files (*.*)"));
      filters->setFocus();
      QTest::keyClick(filters, Qt::Key_Down);
      QTRY_VERIFY_WITH_TIMEOUT(ListedNames(dialog).contains(QStringLiteral("noext")), 60000);
      allFiles = ListedNames(dialog);
    });
    later.findChild<QAction*>(QStringLiteral("MenuTextFileOpen"))->trigger();
    QCOMPARE(openedIn, QDir(folder).absolutePath());
    QVERIFY(!textFiles.contains(QStringLiteral("noext")));
    QVERIFY(allFiles.contains(QStringLiteral("pass.txt")));
  }

  // A log given on the command line (or dropped) is where the next dialog
  // opens; the dialog of "Follow Log…" is titled after its command.
  void dialogOpensWhereTheLatestLogIs() {
    const QString folder = dir_->filePath(QStringLiteral("given"));
    QVERIFY(QDir().mkpath(folder));
    orva::Form1 window;
    window.OpenLogFile(WriteFile(folder + QStringLiteral("/pass.txt"), FrameLines(2)));
    QString openedIn;
    QString title;
    WhenDialogOpens([&](QFileDialog* dialog) {
      openedIn = dialog->directory().absolutePath();
      title = dialog->windowTitle();
      dialog->reject();
    });
    window.findChild<QAction*>(QStringLiteral("MenuFollowLog"))->trigger();
    QCOMPARE(openedIn, QDir(folder).absolutePath());
    QCOMPARE(title, QStringLiteral("Follow Log"));
  }

  void placement_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("fits: centred")
        << QSize(700, 720) << QRect(0, 0, 1920, 1040) << QPoint(610, 160);
    QTest::newRow("1366 x 768 at 125 %, panel on top")
        << QSize(700, 720) << QRect(0, 22, 1093, 592) << QPoint(196, 22);
    QTest::newRow("too narrow and too low")
        << QSize(700, 720) << QRect(50, 30, 600, 500) << QPoint(50, 30);
    QTest::newRow("second screen")
        << QSize(100, 100) << QRect(1920, 0, 1000, 800) << QPoint(2370, 350);
  }

  void placement() {
    QFETCH(QSize, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, topLeft);
    QCOMPARE(orva::PlacedTopLeft(frame, available), topLeft);
  }

  void windowLiesOnTheScreen() {
    WindowUnderTest w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QCoreApplication::processEvents();
    const QRect available = w.window->screen()->availableGeometry();
    const QRect frame = w.window->frameGeometry();
    QCOMPARE(frame.topLeft(), orva::PlacedTopLeft(frame.size(), available));
    QVERIFY(available.contains(frame.topLeft()));
    QVERIFY(available.contains(w.window->menuBar()->mapToGlobal(QPoint(0, 0))));
  }

  // F5 decodes the log again; Shift+F10 opens the chart's menu as the menu
  // key does; Ctrl+Q ends the program also from the Info dialog.
  void keysForReloadChartMenuAndQuit() {
    WindowUnderTest w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    const QString log = WriteFile(dir_->filePath(QStringLiteral("pass.txt")), FrameLines(2));
    QTest::keyClick(w.window.get(), Qt::Key_F5);  // nothing to reload yet
    QCOMPARE(w.frames(), QStringList());
    w.open(log);
    WriteFile(log, FrameLines(4));
    QTest::keyClick(w.window.get(), Qt::Key_F5);
    QCOMPARE(w.frames(), QStringList({"1", "2", "3", "4"}));
    QCOMPARE(w.dialogs, 1);

    w.chart()->setFocus();
    QTest::keyClick(w.chart(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(w.chart()->contextMenu()->isVisible());
    w.chart()->contextMenu()->close();

    w.action(QStringLiteral("MnuInfo"))->trigger();
    QWidget* info = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<orva::InfoDialog*>(top) && top->isVisible()) info = top;
    }
    QVERIFY(info != nullptr);
    info->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(info));
    QTest::keyClick(info, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!w.window->isVisible());
    QCOMPARE(VisibleInfoDialogs(), 0);
  }

  // Screen readers hear the frame list as "Frame, 1 of 58"; no name they
  // speak ends or starts in blanks.
  void frameListIsSpokenWithItsPlace() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.txt")), FrameLines(58)));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.frameList());
    QVERIFY(list != nullptr);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Frame"));
    QCOMPARE(list->text(QAccessible::Value), QStringLiteral("1 of 58"));
    w.frameList()->setCurrentIndex(2);
    QCOMPARE(list->text(QAccessible::Value), QStringLiteral("3 of 58"));

    for (QWidget* control : w.window->findChildren<QWidget*>()) {
      const QString spoken = SpokenName(control);
      QVERIFY2(spoken == spoken.trimmed(),
               qPrintable(control->objectName() + QStringLiteral(": '") + spoken + '\''));
    }
    QCOMPARE(SpokenName(w.find<QWidget>(QStringLiteral("Label1_1"))),
             QStringLiteral("Temp Batt B"));
  }

  // The title bar's close button ends the program as "Exit" does.
  void closingTheWindowClosesInfo() {
    WindowUnderTest w;
    w.window->show();
    w.action(QStringLiteral("MnuInfo"))->trigger();
    QCOMPARE(VisibleInfoDialogs(), 1);
    QVERIFY(w.window->close());
    QCOMPARE(VisibleInfoDialogs(), 0);
  }

 private:
  QTemporaryDir settingsDir_;
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
