/*
 * Tests of whole decoding runs that drive the main window through WindowUnderTest: each test opens
 * logs, toggles actions or types into the designator field, then checks the frame list, the value
 * boxes, the chart, the pane's text and per-character colours, and the side files written next to
 * the log. Logs are either the window_run.txt fixture copied into a fresh temporary directory or
 * small files written there with WriteFile. Pane colours come back from ReadPane as one letter per
 * character, so the expected colouring is built with Repeat over the expected text.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "window_test_support.h"

using namespace orva::testing;

namespace {

// The ORVA-1 lines of window_run.txt, as the pane shows them.
const QStringList kAcceptedLines = {
    QStringLiteral(
        "2007-12-03 14:22:41 ORVA-1>APRS,ARISS,qAR,DK0XX-10:T#005,100,200,050,000,255,00110000"),
    QStringLiteral("2007-12-03 14:23:10 ORVA-1>APRS,ARISS,qAR,DK0XX-10:>Grüße vom Orbit"),
    QStringLiteral(
        "2007-12-03 14:23:41 ORVA-1>APRS,ARISS,qAR,DK0XX-10:T#006,100,200,300,400,500,01000000"),
    QStringLiteral(
        "2007-12-03 14:24:41 ORVA-1>APRS,ARISS,qAR,DK0XX-10:T#008,128,100,100,100,100,11000000"),
    QStringLiteral("2007-12-03 14:25:03 ORVA-1>APRS,ARISS,qAR,DK0XX-10:>Batt 21°C"),
};

// Joins the lines with line feeds and ends the last one too, giving the pane text for lines echoed
// one per line; {"a", "b"} gives "a\nb\n", and an empty list gives "\n".
QString Echo(const QStringList& lines) {
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Frame 1 of window_run.txt: type "00"; the boxes of the channels it did
// not carry are empty.
QStringList FirstFrameValues() {
  // Twenty empty strings, one per value box in the order w.values() returns them; only the indices
  // set below carry a value, and the order of the assignments does not matter.
  QStringList values(20);
  values[18] = QStringLiteral("0");
  values[1] = QStringLiteral("13.85");
  values[2] = QStringLiteral("-5.07");
  values[17] = QStringLiteral("200");
  values[19] = QStringLiteral("255");
  return values;
}

// The red message of a run that finds no frame; the tests append its reason line to it.
const QString kNoFrames =
    QStringLiteral("No frames found! Input string must contain ORVA-1 or ORVA-2");

}  // namespace

// Each test builds its own WindowUnderTest; only the temporary directory is shared through the
// fixture member, and init() replaces it before every test.
class DecodingRunTest : public QObject {
  Q_OBJECT

 private slots:
  // Replacing the unique_ptr deletes the previous test's directory and its files, so no side file
  // of one test can be read by the next.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  // With three frames found, the first is selected and shown, and the caption and chart describe
  // channel 1 of that run.
  void runShowsFirstFrameAndChartsChannelOne() {
    WindowUnderTest w;
    const QString log = CopyFixture(*dir_, QStringLiteral("window_run.txt"));
    w.open(log);

    QCOMPARE(w.text(QStringLiteral("Text3_1")), log);
    QCOMPARE(w.frames(), QStringList({"1", "2", "3"}));
    QCOMPARE(w.frameList()->currentIndex(), 0);
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#1/3"));
    QCOMPARE(w.values(), FirstFrameValues());
    QCOMPARE(w.text(QStringLiteral("Text3_0")),
             QStringLiteral("T#005,100,200,050,000,255,00110000"));
    QCOMPARE(w.find<QLabel>(QStringLiteral("Label3"))->text(), QStringLiteral("ORVA-1"));

    const PaneContent pane = ReadPane(w.pane());
    QCOMPARE(pane.text, Echo(kAcceptedLines));
    QCOMPARE(pane.colours, Repeat(QLatin1Char('B'), pane.text));
    // ReadPane with true also returns the separator lines (see separatorLineBeforeEachRun), so
    // this checks that the cursor ends after the whole pane text.
    QCOMPARE(w.pane()->textCursor().position(), ReadPane(w.pane(), true).text.size());

    QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #1   Temp Batt B           Unit: °C "));
    QCOMPARE(w.chart()->rowCount(), 3);
    // Only the first frame's report carried channel 1.
    const QStringList data = {"13.85", "", ""};
    // One chart row per frame, labelled from 1; frames 2 and 3 have no channel 1 value, so their
    // rows are empty and not present.
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(w.chart()->row(i).data, data[i]);
      QCOMPARE(w.chart()->row(i).present, i == 0);
      QCOMPARE(w.chart()->rowLabel(i), QString::number(i + 1));
    }
    // The wait cursor set during the run must have been removed by the time open returns.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  // All four combinations of the raw and tlm side-file toggles.
  void togglesDecideTheSideFiles_data() {
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("tlm");
    QTest::newRow("both") << true << true;
    QTest::newRow("raw only") << true << false;
    QTest::newRow("tlm only") << false << true;
    QTest::newRow("none") << false << false;
  }

  void togglesDecideTheSideFiles() {
    QFETCH(bool, raw);
    QFETCH(bool, tlm);
    WindowUnderTest w;
    const QString log = CopyFixture(*dir_, QStringLiteral("window_run.txt"));
    const QString rawPath = dir_->filePath(QStringLiteral("window_run.raw"));
    const QString tlmPath = dir_->filePath(QStringLiteral("window_run.tlm"));
    // Files of an earlier run: a toggle that is off leaves its file alone.
    WriteFile(rawPath, "old raw\r\n");
    WriteFile(tlmPath, "old tlm\r\n");
    // Both actions start checked, as the QCOMPAREs below confirm for the true rows; triggering one
    // unchecks it.
    if (!raw) w.action(QStringLiteral("WriteRAWFile"))->trigger();
    if (!tlm) w.action(QStringLiteral("WriteTLMFile"))->trigger();
    QCOMPARE(w.action(QStringLiteral("WriteRAWFile"))->isChecked(), raw);
    QCOMPARE(w.action(QStringLiteral("WriteTLMFile"))->isChecked(), tlm);

    w.open(log);

    const QByteArray rawBytes = ReadFile(rawPath);
    const QByteArray tlmBytes = ReadFile(tlmPath);
    if (raw) {
      QByteArray expected;
      // Splitting on '\n' leaves each line's last byte in place; chopped(1) drops it before "\r\n"
      // is appended, so only the lines naming ORVA-1 are expected in the raw file, each ended by
      // CR LF.
      const QList<QByteArray> lines = ReadFile(log).split('\n');
      for (const QByteArray& line : lines) {
        if (line.contains("ORVA-1")) expected += line.chopped(1) + "\r\n";
      }
      QCOMPARE(rawBytes, expected);
    } else {
      QCOMPARE(rawBytes, QByteArray("old raw\r\n"));
    }
    if (tlm) {
      // lines.mid(3) skips the header and the next two lines; then come the three reports of the
      // accepted lines, each with its '\r', and the empty piece after the final line feed.
      const QList<QByteArray> lines = tlmBytes.split('\n');
      QVERIFY(lines[0].startsWith("ORVA Telemetry Decoder   "));
      QCOMPARE(lines.mid(3), QList<QByteArray>({"T#005,100,200,050,000,255,00110000\r",
                                                "T#006,100,200,300,400,500,01000000\r",
                                                "T#008,128,100,100,100,100,11000000\r", ""}));
    } else {
      QCOMPARE(tlmBytes, QByteArray("old tlm\r\n"));
    }
  }

  // A second run replaces the frame list and chart but appends its echo to the pane after the
  // first run's lines.
  void secondRunRecountsAndKeepsThePane() {
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    const QString second = WriteFile(dir_->filePath(QStringLiteral("second.txt")), FrameLines(2));
    w.open(second);

    QCOMPARE(w.frames(), QStringList({"1", "2"}));
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#1/2"));
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#001,1,200,050,000,255,00110000"));
    // FrameLines ends each line with "\r\n"; splitting on it with SkipEmptyParts gives the lines
    // as the pane echoes them.
    const QStringList secondLines =
        QString::fromLatin1(FrameLines(2)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(ReadPane(w.pane()).text, Echo(kAcceptedLines) + Echo(secondLines));
    QCOMPARE(w.chart()->rowCount(), 2);
  }

  // w.open(QString()) stands for a dialog closed without a file: the dialog count still rises, but
  // the frames, selection and pane of the earlier run stay.
  void cancelledDialogEmptiesPathAndFirstTwoValues() {
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    const QString paneBefore = ReadPane(w.pane()).text;

    w.open(QString());

    QCOMPARE(w.dialogs, 2);
    QCOMPARE(w.text(QStringLiteral("Text3_1")), QString());
    QStringList values = FirstFrameValues();
    // Box 0 is already empty in FirstFrameValues, so only box 1 loses its value ("13.85") here.
    values[0].clear();
    values[1].clear();
    QCOMPARE(w.values(), values);
    QCOMPARE(w.frames(), QStringList({"1", "2", "3"}));
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#1/3"));
    QCOMPARE(ReadPane(w.pane()).text, paneBefore);
  }

  void runWithoutFramesEndsWithRedMessage() {
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    const QString before = ReadPane(w.pane()).text;
    // The line names ORVA-1 but carries no "T#" report, so the run accepts and echoes it yet finds
    // no frame.
    const QString beacon = QStringLiteral("2007-12-03 15:00:00 ORVA-1>APRS:>beacon only");
    w.open(WriteFile(dir_->filePath(QStringLiteral("beacon.txt")), beacon.toLatin1() + "\r\n"));

    QCOMPARE(w.frames(), QStringList());
    const PaneContent pane = ReadPane(w.pane());
    // The message, and on a line of its own in red too its reason.
    const QString reason =
        QStringLiteral("\n1 line names ORVA-1, but none holds a telemetry report.");
    // The message and its reason follow the echoed beacon line, and the pane ends without a final
    // line feed.
    QCOMPARE(pane.text, before + beacon + QLatin1Char('\n') + kNoFrames + reason);
    QCOMPARE(pane.colours, Repeat(QLatin1Char('B'), before + beacon + QLatin1Char('\n')) +
                               Repeat(QLatin1Char('R'), kNoFrames + reason));
    // The records were emptied with the frame list: nothing of the earlier
    // run stays on display.
    QCOMPARE(w.text(QStringLiteral("Text2")), QString());
    // QStringList(20) is twenty empty strings: every value box was cleared.
    QCOMPARE(w.values(), QStringList(20));
    QCOMPARE(w.chart()->rowCount(), 0);
  }

  // The designator is matched exactly as typed: a lower-case name finds a different line than
  // "ORVA-1", a station call finds every line that carries it, and an empty field finds nothing.
  void designatorIsTheTextInTheField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("report");
    QTest::newRow("other spacecraft") << QStringLiteral("ORVA-2") << QStringList{"1"}
                                      << QStringLiteral("T#017,128,100,100,100,100,11000000");
    QTest::newRow("lower case is exact") << QStringLiteral("orva-1") << QStringList{"1"}
                                         << QStringLiteral("T#007,1,2,3,4,5,10000000");
    QTest::newRow("any text") << QStringLiteral("DK0XX-10") << QStringList{"1", "2", "3", "4", "5"}
                              << QStringLiteral("T#005,100,200,050,000,255,00110000");
    QTest::newRow("empty field") << QString() << QStringList() << QString();
  }

  void designatorIsTheTextInTheField() {
    QFETCH(QString, typed);
    QFETCH(QStringList, frames);
    QFETCH(QString, report);
    WindowUnderTest w;
    auto* selector = w.find<QComboBox>(QStringLiteral("Combo2"));
    auto* label = w.find<QLabel>(QStringLiteral("Label3"));
    QLineEdit* field = selector->lineEdit();
    // Ctrl+A then Backspace empties the editable field; the label follows each change of the field
    // text, so it is empty before typing starts.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(label->text(), QString());
    QTest::keyClicks(field, typed);
    QCOMPARE(label->text(), typed);
    // Return does not add the typed text as an item: the list keeps its two entries.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(selector->count(), 2);
    QCOMPARE(selector->itemText(0), QStringLiteral("ORVA-1"));
    QCOMPARE(selector->itemText(1), QStringLiteral("ORVA-2"));

    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));

    QCOMPARE(w.frames(), frames);
    QCOMPARE(w.text(QStringLiteral("Text3_0")), report);
    QCOMPARE(label->text(), typed);
    if (frames.isEmpty()) {
      // With an empty designator no line is echoed, so the pane holds only the red message and its
      // reason, which counts the reports of both spacecraft.
      QCOMPARE(ReadPane(w.pane()).text,
               kNoFrames + QStringLiteral("\n3 reports of ORVA-1 and 1 report of ORVA-2 were "
                                          "found. No line was accepted, so no side file was "
                                          "written; earlier ones were left as they were."));
    }
  }

  void choosingFromTheListLeavesTheLabel() {
    WindowUnderTest w;
    auto* selector = w.find<QComboBox>(QStringLiteral("Combo2"));
    auto* label = w.find<QLabel>(QStringLiteral("Label3"));
    // Choosing an item by key changes the current text but not the label; the label only takes the
    // designator when a run starts.
    QTest::keyClick(selector, Qt::Key_Down);
    QCOMPARE(selector->currentText(), QStringLiteral("ORVA-2"));
    QCOMPARE(label->text(), QString());

    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));

    QCOMPARE(label->text(), QStringLiteral("ORVA-2"));
    QCOMPARE(w.frames(), QStringList({"1"}));
  }

  // With Check1 on, no frame list is built and the boxes show slot 0 instead of a selected frame.
  void showAllRunShowsSlotZero() {
    WindowUnderTest w;
    QTest::mouseClick(w.find<QCheckBox>(QStringLiteral("Check1")), Qt::LeftButton);
    QVERIFY(w.find<QCheckBox>(QStringLiteral("Check1"))->isChecked());

    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));

    QCOMPARE(w.frames(), QStringList());
    QStringList values = FirstFrameValues();
    // Slot 0 gathers the latest value of every channel.
    const QList<QPair<int, QString>> later = {
        {12, "10"},  {13, "336"},  {14, "506"},   {15, "676"},   {16, "846"},
        {7, "12.8"}, {9, "-0.96"}, {10, "-0.96"}, {11, "-0.96"}, {8, "2.35"}};
    // Starting from frame 1's values, the channels that later reports carried are overwritten with
    // their latest values.
    for (const auto& [channel, text] : later) values[channel] = text;
    QCOMPARE(w.values(), values);
    QCOMPARE(w.text(QStringLiteral("Text3_0")),
             QStringLiteral("T#008,128,100,100,100,100,11000000"));
    QCOMPARE(w.text(QStringLiteral("Text2")), QString());
    QVERIFY(!ReadPane(w.pane()).colours.contains(QLatin1Char('R')));
  }

  // A log that cannot be read adds only red text naming its path, writes no side file and leaves
  // the earlier run's frames listed.
  void unreadableLogIsReportedAndTouchesNothing() {
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    const QString missing = dir_->filePath(QStringLiteral("missing.txt"));
    w.open(missing);

    const PaneContent pane = ReadPane(w.pane());
    // Everything the pane holds beyond the first run's echo is what the failed open added.
    const QString added = pane.text.mid(Echo(kAcceptedLines).size());
    QVERIFY2(added.contains(missing), qPrintable(added));
    QCOMPARE(pane.colours.mid(Echo(kAcceptedLines).size()), Repeat(QLatin1Char('R'), added));
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("missing.raw"))));
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("missing.tlm"))));
    QCOMPARE(w.frames(), QStringList({"1", "2", "3"}));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  // The selection handling at the end of the run lets pending events through:
  // the hourglass is still up then, and another "Open Text File" among them
  // must not start a run inside this one.
  void eventsAtTheEndOfARunStartNoSecondRun() {
    // The chooser is replaced so the test can queue two calls that run only when the run lets
    // events through: a second trigger of the open action, which would call the chooser again and
    // raise the dialog count to 2, and a probe that records the override cursor's shape at that
    // moment.
    WindowUnderTest w;
    const QString log = CopyFixture(*dir_, QStringLiteral("window_run.txt"));
    std::optional<Qt::CursorShape> cursorDuringRun;
    w.window->SetFileChooser([&](QWidget*) {
      ++w.dialogs;
      QMetaObject::invokeMethod(
          w.window.get(), [&] { w.action(QStringLiteral("MenuTextFileOpen"))->trigger(); },
          Qt::QueuedConnection);
      QMetaObject::invokeMethod(
          w.window.get(),
          [&] {
            if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
              cursorDuringRun = cursor->shape();
            }
          },
          Qt::QueuedConnection);
      return log;
    });

    w.action(QStringLiteral("MenuTextFileOpen"))->trigger();

    QCOMPARE(w.dialogs, 1);
    // The probe ran while the wait cursor was up, which shows the queued events were handled
    // inside the run and not after it.
    QCOMPARE(cursorDuringRun, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QCOMPARE(ReadPane(w.pane()).text, Echo(kAcceptedLines));
  }

  // A log of 2502 frames lists and charts only 2500 of them and reports the rest in red.
  void reportsBeyondTheFrameLimitAreNotListed() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("long.txt")), FrameLines(2502)));

    QCOMPARE(w.frameList()->count(), 2500);
    QCOMPARE(w.frameList()->itemText(2499), QStringLiteral("2500"));
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#1/2500"));
    QCOMPARE(w.chart()->rowCount(), 2500);
    const PaneContent pane = ReadPane(w.pane());
    const qsizetype red = pane.colours.indexOf(QLatin1Char('R'));
    // red > 0 means the red text does not start the pane; the first red character begins with '2'.
    QVERIFY(red > 0);
    QVERIFY2(pane.text.mid(red).startsWith(QLatin1Char('2')), qPrintable(pane.text.mid(red)));
  }

  // A run that finds no frame leaves no satellite of an earlier run in the
  // label: it names the latest run's satellite, or none.
  void aLogWithoutFramesClearsTheLabel() {
    WindowUnderTest w;
    auto* label = w.find<QLabel>(QStringLiteral("Label3"));
    w.open(WriteFile(dir_->filePath(QStringLiteral("one.txt")),
                     "ORVA-1>APRS:T#001,1,2,3,4,5,00000000\r\n"));
    QCOMPARE(label->text(), QStringLiteral("ORVA-1"));
    // Index 1 is ORVA-2, but the label keeps ORVA-1 until the next run; that run finds no frame,
    // so the label ends empty rather than naming either spacecraft.
    w.find<QComboBox>(QStringLiteral("Combo2"))->setCurrentIndex(1);
    w.open(WriteFile(dir_->filePath(QStringLiteral("none.txt")), "W1AW>APRS:hello\r\n"));
    QCOMPARE(w.frames(), QStringList());
    QCOMPARE(label->text(), QString());
  }

  // "Reload" decodes the latest log again with the settings as they are
  // now, without the dialog; before any log it is off.
  void reloadTakesTheCurrentSettings() {
    WindowUnderTest w;
    QAction* reload = w.action(QStringLiteral("MenuReload"));
    QVERIFY(!reload->isEnabled());
    const QString log = WriteFile(dir_->filePath(QStringLiteral("both.txt")),
                                  "ORVA-1>APRS:T#001,1,2,3,4,5,00000000\r\n"
                                  "ORVA-2>APRS:T#001,1,2,3,4,5,00000000\r\n"
                                  "ORVA-2>APRS:T#002,1,2,3,4,5,00000000\r\n");
    w.open(log);
    QCOMPARE(w.frames(), QStringList({"1"}));
    QVERIFY(reload->isEnabled());

    // Switching to ORVA-2 and reloading decodes the same log again: its two ORVA-2 reports become
    // the frames, and no dialog is opened.
    w.find<QComboBox>(QStringLiteral("Combo2"))->setCurrentIndex(1);
    reload->trigger();
    QCOMPARE(w.frames(), QStringList({"1", "2"}));
    QCOMPARE(w.find<QLabel>(QStringLiteral("Label3"))->text(), QStringLiteral("ORVA-2"));
    QCOMPARE(w.dialogs, 1);
    QCOMPARE(w.text(QStringLiteral("Text3_1")), log);

    // A cancelled dialog leaves the latest log to reload.
    w.open(QString());
    // The cancelled dialog emptied the path field; the reload decodes the latest log and shows its
    // path there again.
    reload->trigger();
    QCOMPARE(w.frames(), QStringList({"1", "2"}));
    QCOMPARE(w.text(QStringLiteral("Text3_1")), log);
  }

  // "Only packets sent by the satellite" (off at start) keeps the lines whose
  // sender is the spacecraft: not a longer call, not a relayed packet.
  void sourceSettingKeepsThePacketsOfTheSatellite() {
    // The first sender is a longer call than ORVA-1 and the second is a packet relayed through
    // ORVA-1; with the setting off all three lines give frames, with it on only the third does.
    WindowUnderTest w;
    QAction* sourceOnly = w.action(QStringLiteral("SourceOnly"));
    QVERIFY(sourceOnly->isCheckable());
    QVERIFY(!sourceOnly->isChecked());
    const QString log = WriteFile(dir_->filePath(QStringLiteral("mixed.txt")),
                                  "ORVA-10>APRS:T#001,1,2,3,4,5,00000000\r\n"
                                  "DK0XX>APRS,ORVA-1:T#002,1,2,3,4,5,00000000\r\n"
                                  "ORVA-1>APRS:T#003,1,2,3,4,5,00000000\r\n");
    w.open(log);
    QCOMPARE(w.frames(), QStringList({"1", "2", "3"}));
    sourceOnly->trigger();
    w.action(QStringLiteral("MenuReload"))->trigger();
    QCOMPARE(w.frames(), QStringList({"1"}));
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#003,1,2,3,4,5,00000000"));
  }

  // The same setting over what receiver programs print: Dire Wolf's channel
  // and multimon-ng's "APRS: " are no part of the sender.
  void sourceSettingReadsReceiverLines() {
    WindowUnderTest w;
    w.action(QStringLiteral("SourceOnly"))->trigger();
    for (const char* name :
         {"direwolf.txt", "direwolf-T.txt", "multimon-ng.txt", "multimon-ng-timestamp.txt"}) {
      // ORVA_FIXTURES is a string literal, so the directory path is joined to it at compile time;
      // each receiver file is copied into the temporary directory before it is opened.
      const QByteArray bytes = ReadFile(QStringLiteral(ORVA_FIXTURES "/receivers/") + name);
      w.open(WriteFile(dir_->filePath(QString::fromLatin1(name)), bytes));
      QCOMPARE(w.frames(), QStringList({"1", "2", "3"}));
      QVERIFY2(w.text(QStringLiteral("Text3_0")).startsWith("T#001,120,045,200,033,150,01000000"),
               name);
    }
  }

  // Each run's lines start with a line of their own colour naming the log
  // and the time, also after a message that ended without a line feed.
  void separatorLineBeforeEachRun() {
    // The beacon run finds no frame and ends its red message without a line feed, so the third
    // run's separator must still start a line of its own.
    WindowUnderTest w;
    const QString log = CopyFixture(*dir_, QStringLiteral("window_run.txt"));
    const QString beacon =
        WriteFile(dir_->filePath(QStringLiteral("beacon.txt")), "ORVA-1 beacon only\r\n");
    w.open(log);
    w.open(beacon);
    w.open(log);
    const PaneContent pane = ReadPane(w.pane(), true);
    // Text and colours are split at the same places, so colours[i] is the colour string of
    // lines[i], and a line whose colour starts with 'S' is checked to be 'S' throughout.
    const QStringList lines = pane.text.split(QLatin1Char('\n'));
    const QStringList colours = pane.colours.split(QLatin1Char('\n'));
    QStringList separators;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (colours[i].startsWith(QLatin1Char('S'))) {
        QCOMPARE(colours[i], Repeat(QLatin1Char('S'), lines[i]));
        separators.append(lines[i]);
      }
    }
    QCOMPARE(separators.size(), 3);
    // A separator is two U+2500 horizontal line characters, a space, the log's file name without
    // spaces, three spaces, the date and time, a space and two more U+2500 characters.
    const QRegularExpression form(QStringLiteral(
        "^\u2500\u2500 (\\S+)   \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \u2500\u2500$"));
    QStringList names;
    for (const QString& line : separators) {
      const QRegularExpressionMatch match = form.match(line);
      QVERIFY2(match.hasMatch(), qPrintable(line));
      names.append(match.captured(1));
    }
    QCOMPARE(names, QStringList({"window_run.txt", "beacon.txt", "window_run.txt"}));
    // The first run's separator is the pane's very first line.
    QVERIFY(lines[0] == separators[0]);
  }

  // The separator is a line of the pane: the line limit counts it.
  void separatorCountsInTheLineLimit() {
    // An observer with a limit of 3 lines: the separator and three echoed lines make 4 line feeds,
    // so KeepLatestLines drops one, the oldest, which is the separator.
    orva::WindowRunObserver run(3);
    run.Separator(false, QStringLiteral("-- log --"));
    for (const char* line : {"a", "b", "c"}) run.EchoLine(line);
    QCOMPARE(run.lineFeeds(), 4);
    run.KeepLatestLines();
    QString kept;
    for (const orva::PanePiece& piece : run.pieces()) kept += piece.text;
    QCOMPARE(kept, QStringLiteral("a\nb\nc\n"));
  }

 private:
  // Replaced in init() before every test; the directory and its files are removed when it is
  // destroyed.
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(DecodingRunTest)
#include "test_decoding_run.moc"
