#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "window_test_support.h"

using namespace orva::testing;

namespace {

constexpr int kTempBattB = 1;  // carried by frames of type 00: every fourth frame here
constexpr int kBusVolts = 7;   // carried by type 11 only

// An ORVA-1 pass, one report per word: its sequence number, received 20 s
// after the one before ("017@900": 900 s after). The frame types go round
// 00, 01, 10, 10, so that Temp Batt B comes in every fourth frame and BUS
// Volts in none; field 1 rises with the frame.
QByteArray Pass(const QString& words) {
  static const char* const kTypes[] = {"00", "01", "10", "10"};
  QByteArray log;
  long long second = 12 * 3600;
  int frame = 0;
  for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList parts = word.split(QLatin1Char('@'));
    second += parts.size() > 1 ? parts[1].toLongLong() : 20;
    const QByteArray clock = QByteArray::number(second / 3600 % 24).rightJustified(2, '0') + ':' +
                             QByteArray::number(second / 60 % 60).rightJustified(2, '0') + ':' +
                             QByteArray::number(second % 60).rightJustified(2, '0');
    log += "2026-12-13 " + clock + " ORVA-1>APRS,ARISS:T#" + parts[0].toLatin1() + "," +
           QByteArray::number(100 + 3 * frame) + ",10,20,30,40," + kTypes[frame % 4] + "000000\r\n";
    ++frame;
  }
  return log;
}

QString Numbers(int from, int to) {
  QStringList words;
  for (int n = from; n <= to; ++n) words.append(QString::number(n % 1000).rightJustified(3, '0'));
  return words.join(QLatin1Char(' '));
}

// For each two neighbouring points of the chart: whether a line joins them.
QList<bool> Joins(const orva::ChannelChart* chart) {
  QList<bool> joins;
  int previous = -1;
  for (int i = 0; i < chart->rowCount(); ++i) {
    if (!chart->row(i).present) continue;
    if (previous >= 0) joins.append(chart->row(previous).segment == chart->row(i).segment);
    previous = i;
  }
  return joins;
}

bool IsLineColour(const QColor& c) {
  return c.blue() > c.red() + 60 && c.blue() > 120;
}

}  // namespace

class ChartReadingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(settings_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
  }

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("orva-decoder"),
              QStringLiteral("orva-decoder"))
        .clear();
  }

  // A channel sent in every fourth frame is one line; it breaks only where
  // frames were lost.
  void lineBreaksOnlyWhereFramesWereLost_data() {
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QList<bool>>("joins");
    QTest::newRow("every fourth frame") << Numbers(1, 12) << QList<bool>{true, true};
    QTest::newRow("a gap") << Numbers(1, 6) + " " + Numbers(9, 14) << QList<bool>{true, false};
    QTest::newRow("a late frame fills its gap")
        << QStringLiteral("001 002 003 004 006 005 007 008 009") << QList<bool>{true, true};
    QTest::newRow("a reset") << Numbers(101, 106) + " " + Numbers(0, 5) << QList<bool>{true, false};
    QTest::newRow("a wrap") << Numbers(993, 1004) << QList<bool>{true, true};
    QTest::newRow("a silence") << Numbers(1, 6) + " 007@900 " + Numbers(8, 12)
                               << QList<bool>{true, false};
  }

  void lineBreaksOnlyWhereFramesWereLost() {
    QFETCH(QString, pass);
    QFETCH(QList<bool>, joins);
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), Pass(pass)));
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_%1").arg(kTempBattB)),
                      Qt::LeftButton);
    QCOMPARE(Joins(w.chart()), joins);

    // The drawing agrees: a line passes midway between two joined points,
    // and none between two that are not.
    orva::ChannelChart* chart = w.chart();
    chart->resize(625, 241);
    const QImage picture = chart->grab().toImage();
    QList<int> points;
    for (int i = 0; i < chart->rowCount(); ++i) {
      if (chart->row(i).present) points.append(i);
    }
    for (qsizetype k = 0; k + 1 < points.size(); ++k) {
      const QPointF middle =
          (chart->PointPosition(points[k]) + chart->PointPosition(points[k + 1])) / 2;
      const QColor pixel = picture.pixelColor(middle.toPoint());
      QVERIFY2(
          IsLineColour(pixel) == joins[k],
          qPrintable(QStringLiteral("between points %1 and %2").arg(points[k]).arg(points[k + 1])));
    }
  }

  void channelWithoutValuesSaysSo() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), Pass(Numbers(1, 8))));
    QCOMPARE(w.chart()->emptyText(), QString());
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_%1").arg(kBusVolts)),
                      Qt::LeftButton);
    QCOMPARE(w.chart()->rowCount(), 8);
    QCOMPARE(w.chart()->emptyText(), QStringLiteral("No frame of this log carried BUS Volts"));
    // A screen reader hears it too.
    QCOMPARE(w.chart()->accessibleDescription(), w.chart()->emptyText());
    // The words are in the drawing, where the empty grid was.
    const QString svg = dir_->filePath(QStringLiteral("empty.svg"));
    w.chart()->SetSaveChooser([&](QWidget*, const QString&, const QString&) { return svg; });
    w.chart()->findChild<QAction*>(QStringLiteral("ChartSaveSvg"))->trigger();
    QVERIFY(QString::fromUtf8(ReadFile(svg))
                .contains(QStringLiteral("No frame of this log carried BUS Volts")));
    QCOMPARE(w.chart()->valueAxisLabels().isEmpty(), false);

    // Before any log there is nothing to say.
    WindowUnderTest fresh;
    QTest::mouseClick(fresh.find<QRadioButton>(QStringLiteral("Option1_%1").arg(kBusVolts)),
                      Qt::LeftButton);
    QCOMPARE(fresh.chart()->emptyText(), QString());
  }

  // However the frame is chosen, a zoomed view moves to show it and keeps
  // its width; a frame already in view moves nothing.
  void viewFollowsTheChosenFrame() {
    WindowUnderTest w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), Pass(Numbers(1, 100))));
    orva::ChannelChart* chart = w.chart();
    chart->ShowRowRange({10, 20});
    const double span = chart->rowRange().span();

    w.frameList()->setCurrentIndex(14);  // frame 15, in view
    QCOMPARE(chart->rowRange(), (orva::AxisRange{10, 20}));

    w.frameList()->setCurrentIndex(79);  // frame 80, as any chooser sets it
    QVERIFY(chart->rowRange().low <= 80 && chart->rowRange().high >= 80);
    QCOMPARE(chart->rowRange().span(), span);

    // The list's own keys.
    w.frameList()->setFocus();
    QTest::keyClick(w.frameList(), Qt::Key_End);
    QCOMPARE(w.frameList()->currentIndex(), 99);
    QVERIFY(chart->rowRange().high >= 100);
    QCOMPARE(chart->rowRange().span(), span);
    QTest::keyClick(w.frameList(), Qt::Key_Home);
    QVERIFY(chart->rowRange().low <= 1);

    // A value axis zoomed in on the first values follows a frame whose
    // value lies above them.
    w.frameList()->setCurrentIndex(0);
    chart->ResetZoom();
    const QPointF bottom(chart->plotArea().center().x(), chart->plotArea().bottom() - 2);
    for (int i = 0; i < 8; ++i) {
      QWheelEvent wheel(bottom, chart->mapToGlobal(bottom), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::ControlModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(chart, &wheel);
    }
    QVERIFY(chart->row(96).value > chart->valueRange().high);
    w.frameList()->setCurrentIndex(96);
    QVERIFY(chart->valueRange().low <= chart->row(96).value);
    QVERIFY(chart->valueRange().high >= chart->row(96).value);
  }

  // With times in the lines the bottom axis can count them; the choice is
  // kept, and tip and position name both frame and time.
  void timeAxisShowsReceiveTimes() {
    {
      WindowUnderTest w;
      w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")),
                       Pass(Numbers(1, 30) + " 031@900 " + Numbers(32, 40))));
      orva::ChannelChart* chart = w.chart();
      chart->resize(625, 241);
      QAction* time = chart->timeAxisAction();
      QVERIFY(time->isEnabled());
      QVERIFY(!chart->showsTime());
      QCOMPARE(chart->frameAxisTitle(), QStringLiteral("Frame"));
      time->trigger();
      QVERIFY(chart->showsTime());
      QCOMPARE(chart->frameAxisTitle(), QStringLiteral("Time (UTC), 2026-12-13"));
      for (const QString& label : chart->rowAxisLabels()) {
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d(:\\d\\d)?$")).match(label).hasMatch(),
            qPrintable(label));
      }
      // Positions follow the clock: the silence takes the room it lasted.
      const double step = chart->PointPosition(29).x() - chart->PointPosition(28).x();
      const double silence = chart->PointPosition(30).x() - chart->PointPosition(29).x();
      QVERIFY(step > 0);
      QCOMPARE(std::round(silence / step), 45.0);

      // Frame 33 came 32 × 20 s + 900 s after 12:00:20.
      const QString tip = chart->TipAt(chart->PointPosition(32).toPoint());
      QCOMPARE(tip, QStringLiteral("Frame 33, 12:25:40 UTC: %1 °C").arg(chart->row(32).data));
      w.frameList()->setCurrentIndex(32);
      emit w.frameList()->activated(32);
      QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#33/40"));
      QCOMPARE(w.find<QLabel>(QStringLiteral("FrameTime"))->text(),
               QStringLiteral("2026-12-13 12:25:40 UTC"));
    }
    // The next window starts with the time axis, where the lines carry times.
    WindowUnderTest next;
    QVERIFY(next.chart()->timeAxisAction()->isChecked());
    next.open(WriteFile(dir_->filePath(QStringLiteral("bare.log")),
                        "ORVA-1>APRS:T#001,1,2,3,4,5,01000000\r\n"
                        "ORVA-1>APRS:T#002,1,2,3,4,5,01000000\r\n"));
    QVERIFY(!next.chart()->timeAxisAction()->isEnabled());
    QVERIFY(!next.chart()->showsTime());
    QCOMPARE(next.chart()->rowAxisLabels().first(), QStringLiteral("1"));
    QCOMPARE(next.find<QLabel>(QStringLiteral("FrameTime"))->text(), QString());
    next.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), Pass(Numbers(1, 8))));
    QVERIFY(next.chart()->showsTime());
    next.chart()->framesAxisAction()->trigger();
    QVERIFY(!WindowUnderTest().chart()->timeAxisAction()->isChecked());
  }

  // Ctrl+click adds a channel in its own colour, a second Ctrl+click takes
  // it away; a second unit gets the right-hand axis, a third is refused.
  void channelsOfTwoUnitsShareTheChart() {
    WindowUnderTest w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), Pass(Numbers(1, 12))));
    orva::ChannelChart* chart = w.chart();
    auto button = [&w](int channel) {
      return w.find<QRadioButton>(QStringLiteral("Option1_%1").arg(channel));
    };
    auto ctrlClick = [&](int channel) {
      QTest::mouseClick(button(channel), Qt::LeftButton, Qt::ControlModifier);
    };
    constexpr int kTempLaser = 2;    // °C, type 00
    constexpr int kLaserVolts = 12;  // V, type 01
    constexpr int kA1Current = 13;   // mA, type 01

    // The keyboard reaches a channel without charting it alone: Ctrl with
    // the arrows moves the focus, Ctrl+Space adds the channel.
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    button(kTempBattB)->setFocus();
    for (int i = kTempBattB; i < kLaserVolts; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    }
    QVERIFY(button(kLaserVolts)->hasFocus());
    QVERIFY(!button(kLaserVolts)->isChecked());
    QTest::keyClick(button(kLaserVolts), Qt::Key_Space, Qt::ControlModifier);
    ctrlClick(kTempLaser);
    QCOMPARE(chart->chartedChannels(), (QList<int>{kTempBattB, kLaserVolts, kTempLaser}));
    QCOMPARE(chart->units(), (QStringList{"°C", "V"}));
    QCOMPARE(chart->legend(),
             (QStringList{"Temp Batt B [°C]", "Laser Volts [V]", "Temp Laser [°C]"}));
    QVERIFY(!chart->rightAxisLabels().isEmpty());
    // The buttons stay as they were: the first channel's is checked.
    QVERIFY(button(kTempBattB)->isChecked());
    QVERIFY(!button(kLaserVolts)->isChecked());
    QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #1   Temp Batt B           Unit: °C "));

    // Laser Volts (0.1 × field 1: 10.3, 11.5 and 12.7 V) has the right axis
    // to itself, fitted to its values.
    const orva::AxisRange right = chart->rightValueRange();
    QVERIFY(right.low <= 10.3 && right.high >= 12.7 && right.span() <= 5);

    // A third unit is refused and says why.
    ctrlClick(kA1Current);
    QCOMPARE(chart->chartedChannels(), (QList<int>{kTempBattB, kLaserVolts, kTempLaser}));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("At most two units at once: the chart shows °C and V"));

    // Drawn in its own colour: Laser Volts's point of frame 2 is orange.
    chart->resize(625, 241);
    const QImage picture = chart->grab().toImage();
    const QColor orange = picture.pixelColor(chart->ChannelPointPosition(kLaserVolts, 1).toPoint());
    QVERIFY2(orange.red() > 150 && orange.blue() < 100, qPrintable(orange.name()));

    // The tip names every channel of the frame; copy and CSV give a column each.
    w.frameList()->setCurrentIndex(4);
    emit w.frameList()->activated(4);
    const QString tip = chart->TipAt(chart->PointPosition(4).toPoint());
    QCOMPARE(tip, QStringLiteral("Frame 5, 12:01:40 UTC: Temp Batt B %1 °C, Temp Laser %2 °C")
                      .arg(w.values().at(kTempBattB), w.values().at(kTempLaser)));
    const QStringList csv = QString::fromUtf8(chart->ValuesAsCsv()).split(QLatin1Char('\n'));
    QCOMPARE(csv.at(0), QStringLiteral("frame,Temp Batt B [°C],Laser Volts [V],Temp Laser [°C]"));
    QCOMPARE(csv.at(2), QStringLiteral("2,,10.3,"));
    QCOMPARE(chart->ValuesAsText().split(QLatin1Char('\n')).at(0),
             QStringLiteral("frame\tTemp Batt B [°C]\tLaser Volts [V]\tTemp Laser [°C]"));

    // A second Ctrl+click takes the channel away, and with it the right axis.
    ctrlClick(kLaserVolts);
    QCOMPARE(chart->chartedChannels(), (QList<int>{kTempBattB, kTempLaser}));
    QCOMPARE(chart->units(), (QStringList{"°C", ""}));
    QVERIFY(chart->rightAxisLabels().isEmpty());
    // A plain click charts one channel again.
    QTest::mouseClick(button(kLaserVolts), Qt::LeftButton);
    QCOMPARE(chart->chartedChannels(), QList<int>{kLaserVolts});
    QVERIFY(chart->legend().isEmpty());
  }

 private:
  QTemporaryDir settings_;
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(ChartReadingTest)
#include "test_chart_reading.moc"
