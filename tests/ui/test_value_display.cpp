/*
 * Checks how decoded values appear as text and how the window shows frames. The row-driven test
 * calls orva::DisplayValue directly with a given decimal separator. The other tests open a log
 * through WindowUnderTest and read back the boxes, the chart and the frame list. Each test gets a
 * fresh temporary directory from init, and cleanup restores the C locale, so a locale set in one
 * test never reaches the next.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "ui/text_decoding.h"
#include "window_test_support.h"

using namespace orva::testing;

class ValueDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt runs init before every test function, so each test writes its logs into its own new
  // directory; a failed QVERIFY here fails that test before its body runs.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }
  // commaLocaleInBoxesAndChart sets a German default locale; without this reset, later tests that
  // expect "." would see ",".
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void valueTextTakesTheLocaleSeparator_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("point") << 33.3 << "."
                           << "33.3";
    QTest::newRow("comma") << 33.3 << ","
                           << "33,3";
    QTest::newRow("whole number") << -4.0 << ","
                                  << "-4";
    // -0.0196 * 200 + 1 is -2.92 only up to binary rounding, so this row checks that the text is
    // the short form "-2,92" with the given separator.
    QTest::newRow("negative fraction") << -0.0196 * 200 + 1 << ","
                                       << "-2,92";
    // The separator is also substituted in exponent notation: 1.5e-5 gives "1,5E-05".
    QTest::newRow("exponent") << 1.5e-5 << ","
                              << "1,5E-05";
    // A separator outside ASCII (U+066B) is inserted as the given character, so the result is "0"
    // + U+066B + "5".
    QTest::newRow("separator beyond ascii")
        << 0.5 << QStringLiteral("\u066b") << QStringLiteral("0\u066b5");
  }

  void valueTextTakesTheLocaleSeparator() {
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QCOMPARE(orva::DisplayValue(value, separator), text);
  }

  void commaLocaleInBoxesAndChart() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    QCOMPARE(w.text(QStringLiteral("Text1_1")), QStringLiteral("13,85"));
    QCOMPARE(w.text(QStringLiteral("Text1_2")), QStringLiteral("-5,07"));
    QCOMPARE(w.chart()->row(0).data, QStringLiteral("13,85"));
    // The chart row holds both forms: its text follows the German locale, and its number stays a
    // double compared exactly.
    QCOMPARE(w.chart()->row(0).value, 13.850000000000001);
  }

  void pickingAnEntryShowsItsFrame() {
    WindowUnderTest w;
    // FrameLines(25) gives 25 frames; from index 0, two Down presses reach index 2, which is frame
    // #3, so the raw line starts "T#003,3".
    w.open(WriteFile(dir_->filePath(QStringLiteral("frames.txt")), FrameLines(25)));
    QComboBox* list = w.frameList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#3/25"));
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#003,3,200,050,000,255,00110000"));
    // Here the stored record is indexed by frame number 3, one more than the list index 2; the box
    // must match that record and not the chart's first row.
    const auto& slot3 = w.window->decoderState().Records[3];
    QCOMPARE(w.text(QStringLiteral("Text1_1")), orva::DisplayValue(slot3.Values[1]));
    QVERIFY(w.text(QStringLiteral("Text1_1")) != w.chart()->row(0).data);

    // The entry already chosen, picked again from the drop-down, shows again.
    w.window->ShowRecord(1);
    // ShowRecord(1) changes the display while the list stays at index 2, so clicking entry 2
    // changes no index; frame 3 comes back only if the pick itself triggers showing.
    list->showPopup();
    QAbstractItemView* view = list->view();
    // The popup must be mapped before visualRect and the click are used, or the click would land
    // on a window that is not yet shown.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect entry = view->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#003,3,200,050,000,255,00110000"));
  }

  void lastOfAFullList() {
    WindowUnderTest w;
    // With 2500 frames, End reaches the last one: its first field is 2500 % 1000 = 500, padded to
    // "500", and its second field is 2500.
    w.open(WriteFile(dir_->filePath(QStringLiteral("full.txt")), FrameLines(2500)));
    w.frameList()->setFocus();
    QTest::keyClick(w.frameList(), Qt::Key_End);
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#2500/2500"));
    QCOMPARE(w.text(QStringLiteral("Text3_0")),
             QStringLiteral("T#500,2500,200,050,000,255,00110000"));
  }

  // Every box is written: the channels the frame's report carried show their
  // values, the others are emptied.
  void recordShowsAllTwentyValues() {
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    // Putting "stale" into all 20 boxes first proves that ShowRecord rewrites every box, including
    // those it empties.
    for (int i = 0; i < 20; ++i) {
      w.find<QLineEdit>(QStringLiteral("Text1_%1").arg(i))->setText(QStringLiteral("stale"));
    }
    w.window->ShowRecord(2);
    // Record 2 of the fixture carries only channels 12 to 16, so the other 15 boxes are expected
    // empty.
    QStringList values(20);
    values[12] = QStringLiteral("10");
    values[13] = QStringLiteral("336");
    values[14] = QStringLiteral("506");
    values[15] = QStringLiteral("676");
    values[16] = QStringLiteral("846");
    QCOMPARE(w.values(), values);
  }

 private:
  // Held by pointer so that init can replace it for each test; the replaced QTemporaryDir removes
  // its directory when it is destroyed.
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(ValueDisplayTest)
#include "test_value_display.moc"
