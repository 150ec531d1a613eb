#include <QGroupBox>
#include <QLineSeries>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include "window_test_support.h"

using namespace orva::test;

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
    QCOMPARE(w.chart()->series()->count(), 0);
  }

  void rowsFollowTheFrameList() {
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_12")), Qt::LeftButton);
    QCOMPARE(w.chart()->rowCount(), 3);
    // Only frame 2 carried channel 12: the others have empty cells, no point.
    const QStringList data = {"", "10", ""};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(w.chart()->row(i).data, data[i]);
      QCOMPARE(w.chart()->row(i).label, QString::number(i + 1));
    }
    QCOMPARE(w.chart()->series()->count(), 1);
    QCOMPARE(w.chart()->series()->at(0), QPointF(2, 10));
  }

  void rowsAreLabelledUpTo200_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("labelled");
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
      QCOMPARE(w.chart()->row(i).label, labelled ? QString::number(i + 1) : QString());
      QCOMPARE(w.chart()->row(i).frame, QString::number(i + 1));
    }
    QCOMPARE(w.chart()->rowAxis()->labelsVisible(), labelled);
    // Channel 1 of frame n is T(n): the axis takes in every value.
    const double last = w.chart()->row(frames - 1).value;
    QVERIFY(w.chart()->valueAxis()->min() <= w.chart()->row(0).value);
    QVERIFY(w.chart()->valueAxis()->max() >= last);
  }

  // The run charts channel 1 but leaves the buttons and the highlight alone.
  void runChartsChannelOneAndKeepsTheHighlight() {
    WindowUnderTest w;
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("Option1_5")), Qt::LeftButton);
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #1   Temp Batt B           Unit: °C "));
    QCOMPARE(HighlightedBoxes(w), QList<int>{5});
    QVERIFY(w.find<QRadioButton>(QStringLiteral("Option1_5"))->isChecked());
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
