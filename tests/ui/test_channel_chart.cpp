#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "window_test_support.h"

using namespace orva::testing;

namespace {

const QColor kLightYellow(255, 255, 192);

QList<int> HighlightedBoxes(const WindowUnderTest& w) {
  QList<int> boxes;
  for (int i = 0; i < 20; ++i) {
    const QColor back =
        w.find<QLineEdit>(QStringLiteral("Text1_%1").arg(i))->palette().color(QPalette::Base);
    if (back == kLightYellow)
      boxes.append(i);
    else if (back != QColor(Qt::white))
      boxes.append(-1);
  }
  return boxes;
}

// Whole numbers from first to last at most, evenly spaced by 1, 2 or 5 times a
// power of ten, each a multiple of that step.
bool IsRoundSequence(const QStringList& labels, int first, int last) {
  if (labels.size() < 2) return false;
  const int step = labels[1].toInt() - labels[0].toInt();
  int base = step;
  while (base % 10 == 0 && base > 0) base /= 10;
  if (base != 1 && base != 2 && base != 5) return false;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    bool ok = false;
    const int v = labels[i].toInt(&ok);
    if (!ok || v < first || v > last || v % step != 0) return false;
    if (i > 0 && v - labels[i - 1].toInt() != step) return false;
  }
  return true;
}

}  // namespace

class ChannelChartTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void buttonHighlightsItsBoxAndNamesTheChannel() {
    WindowUnderTest w;
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_5")), Qt::LeftButton);
    QCOMPARE(HighlightedBoxes(w), QList<int>{5});
    QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #5   Temp Solar Z          Unit: °C "));

    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_12")), Qt::LeftButton);
    QCOMPARE(HighlightedBoxes(w), QList<int>{12});
    QVERIFY(!w.find<QRadioButton>(QStringLiteral("Option1_5"))->isChecked());
    QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #12   Laser Volts           Unit: V "));
  }

  // The first channel of the grid is channel 0 in the caption.
  void firstChannelIsNumberedZero() {
    WindowUnderTest w;
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_0")), Qt::LeftButton);
    QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #0   Temp Batt A           Unit: °C "));
  }

  void emptyFrameListGivesNoRows() {
    WindowUnderTest w;
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_3")), Qt::LeftButton);
    QCOMPARE(w.chart()->rowCount(), 0);
    QCOMPARE(w.chart()->rowAxisLabels(), QStringList());
  }

  void rowsFollowTheFrameList() {
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_12")), Qt::LeftButton);
    QCOMPARE(w.chart()->rowCount(), 3);
    // Only the second frame's report carried channel 12; the others have no
    // data and no point.
    const QStringList data = {"", "10", ""};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(w.chart()->row(i).data, data[i]);
      QCOMPARE(w.chart()->row(i).present, i == 1);
      QCOMPARE(w.chart()->rowLabel(i), QString::number(i + 1));
    }
    QCOMPARE(w.chart()->row(1).value, 10.0);
  }

  void rowsAreLabelledUpTo200_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("labelled");
    QTest::newRow("2") << 2 << true;
    QTest::newRow("200") << 200 << true;
    QTest::newRow("201") << 201 << false;
  }

  void rowsAreLabelledUpTo200() {
    QFETCH(int, frames);
    QFETCH(bool, labelled);
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("frames.txt")), FrameLines(frames)));

    QCOMPARE(w.chart()->rowCount(), frames);
    for (int i = 0; i < frames; ++i) {
      QCOMPARE(w.chart()->rowLabel(i), labelled ? QString::number(i + 1) : QString());
      QCOMPARE(w.chart()->row(i).frame, QString::number(i + 1));
    }
    // The frame axis has numbers however many rows carry labels.
    QVERIFY(IsRoundSequence(w.chart()->rowAxisLabels(), 1, frames));
    // Channel 1 of frame n is T(n): the axis takes in every value.
    const double last = w.chart()->row(frames - 1).value;
    QVERIFY(w.chart()->valueRange().low <= w.chart()->row(0).value);
    QVERIFY(w.chart()->valueRange().high >= last);
  }

  // However many frames, the frame axis shows a few round frame numbers and
  // the value axis round numbers that take in every value.
  void axesHaveRoundTicks_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("2 frames") << 2 << 0.2944 << 0.2944;
    QTest::newRow("7 frames") << 7 << -33.49 << 53.19;
    QTest::newRow("2,500 frames") << 2500 << 0.00012 << 0.00019;
    QTest::newRow("large values") << 300 << 1200000.0 << 9800000.0;
  }

  void axesHaveRoundTicks() {
    QFETCH(int, frames);
    QFETCH(double, low);
    QFETCH(double, high);
    orva::ChannelChart chart;
    chart.resize(625, 241);
    QList<orva::ChartRow> rows;
    for (int i = 0; i < frames; ++i) {
      orva::ChartRow row;
      row.frame = QString::number(i + 1);
      row.value = frames == 1 ? low : low + (high - low) * i / (frames - 1);
      rows.append(row);
    }
    chart.SetRows(rows, 1);

    const QStringList frameLabels = chart.rowAxisLabels();
    QVERIFY2(IsRoundSequence(frameLabels, 1, frames), qPrintable(frameLabels.join(' ')));
    QVERIFY(frameLabels.size() <= 15);

    const QStringList valueLabels = chart.valueAxisLabels();
    QVERIFY2(valueLabels.size() >= 2 && valueLabels.size() <= 12,
             qPrintable(valueLabels.join(' ')));
    QList<double> ticks;
    for (const QString& label : valueLabels) {
      bool ok = false;
      ticks.append(label.toDouble(&ok));
      QVERIFY2(ok, qPrintable(label));
    }
    const double step = ticks[1] - ticks[0];
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    QVERIFY2(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
                 std::abs(mantissa - 5) < 1e-6,
             qPrintable(valueLabels.join(' ')));
    for (qsizetype i = 1; i < ticks.size(); ++i) {
      QVERIFY(std::abs(ticks[i] - ticks[i - 1] - step) < step * 1e-6);
    }
    // The full view starts and ends on a labelled tick around the data.
    QVERIFY(chart.valueRange().low <= low && chart.valueRange().high >= high);
    QVERIFY(std::abs(ticks.first() - chart.valueRange().low) < step * 1e-6);
    QVERIFY2(
        std::abs(ticks.last() - chart.valueRange().high) < step * 1e-6,
        qPrintable(
            valueLabels.join(QLatin1Char(' ')) +
            QStringLiteral(" / %1..%2").arg(chart.valueRange().low).arg(chart.valueRange().high)));
  }

  // After every run the checked button, the yellow box, the chart's caption
  // and its rows name the channel the run charts, whatever the user chose
  // before: a second log, a log without frames and show-all mode alike.
  void runChartsChannelOneAndChecksItsButton() {
    WindowUnderTest w;
    const QString log = CopyFixture(*dir_, QStringLiteral("window_run.txt"));
    const QString beacon =
        WriteFile(dir_->filePath(QStringLiteral("beacon.txt")), "ORVA-1 beacon only\r\n");
    auto* check1 = w.find<QCheckBox>(QStringLiteral("Check1"));
    const QList<std::pair<QString, bool>> runs = {
        {log, false}, {log, false}, {beacon, false}, {log, true}};
    for (const auto& [path, showAll] : runs) {
      QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_5")), Qt::LeftButton);
      QCOMPARE(HighlightedBoxes(w), QList<int>{5});
      check1->setChecked(showAll);
      w.open(path);
      QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #1   Temp Batt B           Unit: °C "));
      QCOMPARE(HighlightedBoxes(w), QList<int>{1});
      QVERIFY(w.find<QRadioButton>(QStringLiteral("Option1_1"))->isChecked());
      QVERIFY(!w.find<QRadioButton>(QStringLiteral("Option1_5"))->isChecked());
      for (int row = 0; row < w.chart()->rowCount(); ++row) {
        const QString data = w.chart()->row(row).data;
        QVERIFY(data.isEmpty() || w.chart()->row(row).value ==
                                      w.window->decoderState().Records[size_t(row) + 1].Values[1]);
      }
    }
  }

  // A button that gets the focus by the keyboard is chosen, as by a click.
  void arrowKeyChoosesTheNextChannel() {
    WindowUnderTest w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    auto* five = w.find<QRadioButton>(QStringLiteral("Option1_5"));
    QTest::mouseClick(five, Qt::LeftButton);
    five->setFocus();
    QTest::keyClick(five, Qt::Key_Down);
    QVERIFY(w.find<QRadioButton>(QStringLiteral("Option1_6"))->isChecked());
    QCOMPARE(HighlightedBoxes(w), QList<int>{6});
    QVERIFY(w.chartCaption().startsWith(QStringLiteral(" Channel #6 ")));
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(ChannelChartTest)
#include "test_channel_chart.moc"
