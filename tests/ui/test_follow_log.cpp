// File → Follow Log…: a log that another program writes while the window
// reads it, growing, rotated and cut, shown as it arrives.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "ui/follow_session.h"
#include "ui/frame_table_model.h"
#include "ui/frames_table_window.h"
#include "ui/window_run_observer.h"
#include "window_test_support.h"

using namespace orva::testing;

namespace {

// Generous: the machine may be busy; nothing here measures time.
constexpr int kWaitMs = 20000;

// One report line of ORVA-1 with this sequence number.
QByteArray Frame(int n) {
  return "2026-12-13 04:" + QByteArray::number(10 + n / 60).rightJustified(2, '0') + ":" +
         QByteArray::number(n % 60).rightJustified(2, '0') + " ORVA-1>APRS:T#" +
         QByteArray::number(n).rightJustified(3, '0') + "," + QByteArray::number(n) +
         ",200,050,000,255,00110000\r\n";
}

// Appends bytes to the log from a process of its own, as a receiver does.
void ChildAppends(const QString& log, const QByteArray& bytes) {
  QProcess writer;
  writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat >> \"$0\""), log});
  QVERIFY(writer.waitForStarted(kWaitMs));
  writer.write(bytes);
  writer.closeWriteChannel();
  QVERIFY(writer.waitForFinished(kWaitMs));
  QCOMPARE(writer.exitCode(), 0);
}

}  // namespace

class FollowLogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settingsDir_.isValid());
    qputenv("XDG_CONFIG_HOME", settingsDir_.path().toLocal8Bit());
  }

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  // Frames join the list, the table and the chart as the log grows; a last
  // line waits for its line end; a rotated log is read on in its successor;
  // Esc stops, and the side files then hold every line.
  void followsAGrowingAndRotatedLog() {
    const QString log = WriteFile(dir_->filePath(QStringLiteral("pass.log")), Frame(1) + Frame(2));
    WindowUnderTest w;
    w.window->show();
    w.answers.append(log);
    w.action(QStringLiteral("MenuFollowLog"))->trigger();
    auto* table = w.window->findChild<orva::FramesTableWindow*>();
    QTRY_COMPARE_WITH_TIMEOUT(w.frames(), QStringList({"1", "2"}), kWaitMs);
    QCOMPARE(w.window->windowTitle(),
             QStringLiteral("Following pass.log \u2014 2 frames \u2014 ORVA Telemetry Decoder"));
    QCOMPARE(w.text(QStringLiteral("Text3_1")),
             QStringLiteral("Following pass.log \u2014 2 frames"));
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#1/2"));
    QCOMPARE(w.chart()->rowCount(), 2);

    // The third line comes without its line end: held back until it has one.
    QByteArray third = Frame(3);
    third.chop(2);
    ChildAppends(log, third);
    QTest::qWait(500);
    QCOMPARE(w.frameList()->count(), 2);
    ChildAppends(log, "\r\n" + Frame(4));
    QTRY_COMPARE_WITH_TIMEOUT(w.frameList()->count(), 4, kWaitMs);
    QCOMPARE(table->model()->rowCount(), 4);
    QCOMPARE(w.chart()->rowCount(), 4);
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#1/4"));
    QVERIFY(ReadPane(w.pane()).text.contains(QStringLiteral("T#004")));

    // A zoomed chart keeps its view while frames arrive.
    w.chart()->ShowRowRange({1.5, 3.5});
    ChildAppends(log, Frame(5));
    QTRY_COMPARE_WITH_TIMEOUT(w.chart()->rowCount(), 5, kWaitMs);
    QCOMPARE(w.chart()->rowRange(), (orva::AxisRange{1.5, 3.5}));

    // Rotation: the log is renamed away and a new one takes its name.
    QVERIFY(QFile::rename(log, dir_->filePath(QStringLiteral("pass.log.1"))));
    WriteFile(log, Frame(6));
    QTRY_COMPARE_WITH_TIMEOUT(w.frameList()->count(), 6, kWaitMs);
    QCOMPARE(table->model()->rows().back().frame, 6LL);

    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    QCOMPARE(w.window->windowTitle(), QStringLiteral("ORVA Telemetry Decoder"));
    QCOMPARE(w.text(QStringLiteral("Text3_1")), log);
    QVERIFY(!w.action(QStringLiteral("MenuStopFollow"))->isEnabled());
    QByteArray raw;
    for (int n = 1; n <= 6; ++n) raw += Frame(n);
    QCOMPARE(ReadFile(dir_->filePath(QStringLiteral("pass.raw"))), raw);
    // Nothing more is read after Stop.
    ChildAppends(log, Frame(7));
    QTest::qWait(300);
    QCOMPARE(w.frameList()->count(), 6);
  }

  // A followed log's frames carry its own receive times (not those of the
  // log opened before), the chart can run by time, and a channel added beside
  // the first stays charted while frames arrive.
  void followedFramesKeepTheirTimesAndAddedChannels() {
    WindowUnderTest w;
    w.window->show();
    w.open(WriteFile(dir_->filePath(QStringLiteral("earlier.log")),
                     "2020-01-01 00:00:00 ORVA-1>APRS:T#001,1,200,050,000,255,00110000\r\n"));
    const QString log = WriteFile(dir_->filePath(QStringLiteral("pass.log")), Frame(1) + Frame(2));
    w.answers.append(log);
    w.action(QStringLiteral("MenuFollowLog"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(w.frames(), QStringList({"1", "2"}), kWaitMs);
    QCOMPARE(w.find<QLabel>(QStringLiteral("FrameTime"))->text(),
             QStringLiteral("2026-12-13 04:10:01 UTC"));
    QVERIFY(w.chart()->timeAxisAction()->isEnabled());

    constexpr int kTempLaser = 2;
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_%1").arg(kTempLaser)),
                      Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(w.chart()->chartedChannels(), (QList<int>{1, kTempLaser}));
    ChildAppends(log, Frame(3));
    QTRY_COMPARE_WITH_TIMEOUT(w.chart()->rowCount(), 3, kWaitMs);
    QCOMPARE(w.chart()->chartedChannels(), (QList<int>{1, kTempLaser}));
    w.action(QStringLiteral("MenuStopFollow"))->trigger();
  }

  // Following the same log again shows the whole pass once more, while the
  // side files get only the lines they lacked.
  void followingAgainShowsTheWholePass() {
    const QString log = WriteFile(dir_->filePath(QStringLiteral("pass.log")), Frame(1) + Frame(2));
    WindowUnderTest w;
    w.answers.append(log);
    w.action(QStringLiteral("MenuFollowLog"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(w.frames(), QStringList({"1", "2"}), kWaitMs);
    w.action(QStringLiteral("MenuStopFollow"))->trigger();
    ChildAppends(log, Frame(3));

    w.answers.append(log);
    w.action(QStringLiteral("MenuFollowLog"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(w.frames(), QStringList({"1", "2", "3"}), kWaitMs);
    ChildAppends(log, Frame(4));
    QTRY_COMPARE_WITH_TIMEOUT(w.frameList()->count(), 4, kWaitMs);
    w.action(QStringLiteral("MenuStopFollow"))->trigger();
    QByteArray raw;
    for (int n = 1; n <= 4; ++n) raw += Frame(n);
    QCOMPARE(ReadFile(dir_->filePath(QStringLiteral("pass.raw"))), raw);
  }

  // The list keeps its 2,500 entries; the table and the chart go on, and one
  // message says so, once.
  void tableAndChartGoOnPastTheList() {
    QByteArray lines;
    for (int n = 1; n <= 2502; ++n) lines += Frame(n % 1000);
    const QString log = WriteFile(dir_->filePath(QStringLiteral("long.log")), lines);
    WindowUnderTest w;
    w.answers.append(log);
    w.action(QStringLiteral("MenuFollowLog"))->trigger();
    auto* table = w.window->findChild<orva::FramesTableWindow*>();
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 2502, kWaitMs);
    QCOMPARE(w.frameList()->count(), 2500);
    QCOMPARE(w.chart()->rowCount(), 2502);
    ChildAppends(log, Frame(3));
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 2503, kWaitMs);
    QCOMPARE(w.chart()->rowCount(), 2503);
    QCOMPARE(ReadPane(w.pane()).text.count(QStringLiteral("later frames are not listed")), 1);
    QVERIFY(w.window->windowTitle().startsWith(
        QStringLiteral("Following long.log \u2014 2503 frames")));
    w.action(QStringLiteral("MenuStopFollow"))->trigger();
  }

  // Opening another log ends the following first.
  // Stopping amid a long catch-up leaves the rest of the log unread instead
  // of holding the window until all of it is decoded; the pane says so, and
  // the RAW file holds whole lines up to there, which a later follow goes on
  // after.
  void stopAmidACatchUpLeavesTheRestUnread() {
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i) bytes += Frame(i % 1000);
    const QString log = WriteFile(dir_->filePath(QStringLiteral("long.log")), bytes);
    orva::RunSettings settings;
    settings.designator = "ORVA-1";
    settings.writeRaw = true;
    auto state = std::make_unique<orva::DecoderState>();
    orva::FollowSession session(log.toStdString(), settings, *state, 1000);
    session.SetStopDrain(std::chrono::milliseconds(0));
    session.Start();
    session.Stop();
    QString pane;
    for (const orva::PanePiece& piece : session.output().pieces()) pane += piece.text;
    QVERIFY2(pane.contains(QStringLiteral("Following stopped before the end of the log")),
             qPrintable(pane.right(400)));
    QFile raw(dir_->filePath(QStringLiteral("long.raw")));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray archived = raw.readAll();
    QVERIFY(!archived.isEmpty());
    QVERIFY(archived.size() < bytes.size());
    QVERIFY(bytes.startsWith(archived));
    QVERIFY(archived.endsWith("\r\n"));
  }

  void openingALogStopsFollowing() {
    const QString log = WriteFile(dir_->filePath(QStringLiteral("pass.log")), Frame(1));
    WindowUnderTest w;
    w.answers.append(log);
    w.action(QStringLiteral("MenuFollowLog"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(w.frameList()->count(), 1, kWaitMs);
    w.open(WriteFile(dir_->filePath(QStringLiteral("other.log")), Frame(1) + Frame(2) + Frame(3)));
    QCOMPARE(w.frameList()->count(), 3);
    QCOMPARE(w.window->windowTitle(), QStringLiteral("ORVA Telemetry Decoder"));
    ChildAppends(log, Frame(2));
    QTest::qWait(300);
    QCOMPARE(w.frameList()->count(), 3);
  }

 private:
  QTemporaryDir settingsDir_;
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(FollowLogTest)
#include "test_follow_log.moc"
