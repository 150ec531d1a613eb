// What the window shows comes from the latest run and from what its reports
// carried, whatever the order of the user's input.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QtMath>
#include <cmath>

#include "decoder/report_parser.h"
#include "ui/text_decoding.h"
#include "ui/value_box.h"
#include "window_test_support.h"

using namespace orva::testing;

namespace {

// Frame 1 of second_pass.txt is of type "10" (channels 0 and 3 to 6), frame 2
// of type "00" (channels 1, 2, 17, 18, 19). Frame 1 of window_run.txt, decoded
// first, is of type "00".
QStringList SecondPassFrameOne() {
  QStringList values(20);
  values[0] = orva::DisplayValue(orva::TempFromCounts(3.1));
  values[3] = orva::DisplayValue(orva::TempFromCounts(100));
  values[4] = orva::DisplayValue(orva::TempFromCounts(110));
  values[5] = orva::DisplayValue(orva::TempFromCounts(120));
  values[6] = orva::DisplayValue(orva::TempFromCounts(130));
  return values;
}

// The box's text lies within the room the box gives it, starting at its
// left edge; a shortened text ends in an ellipsis and starts as the whole.
bool ShowsWhole(orva::ValueBox* box) {
  const QString shown = box->shownText();
  const QString whole = box->text();
  if (shown != whole) {
    const QString ellipsis(QChar(0x2026));
    if (!shown.endsWith(ellipsis) || !whole.startsWith(shown.chopped(1))) return false;
  }
  const int width = qCeil(QFontMetricsF(box->font()).horizontalAdvance(shown));
  if (width > box->textRoom()) return false;
  if (box->fontInfo().pixelSize() < 8) return false;
  if (!box->isReadOnly()) return true;  // the user's caret stays where it is
  const QRect caret = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  return box->cursorPosition() == 0 && caret.left() <= box->contentsRect().left() + 6;
}

}  // namespace

class RunDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  // No value of the first log in the second one's frames: boxes of channels
  // a frame did not carry are empty, and the chart has no point there.
  void secondLogShowsNothingOfTheFirst() {
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    QCOMPARE(w.text(QStringLiteral("Text1_1")), QStringLiteral("13.85"));

    w.open(CopyFixture(*dir_, QStringLiteral("second_pass.txt")));

    QCOMPARE(w.frames(), QStringList({"1", "2"}));
    QCOMPARE(w.values(), SecondPassFrameOne());

    // Channel 1 is charted at the end of the run: frame 1 did not carry it.
    QCOMPARE(w.chart()->rowCount(), 2);
    QCOMPARE(w.chart()->row(0).data, QString());
    QCOMPARE(w.chart()->rowLabel(0), QStringLiteral("1"));
    QCOMPARE(w.chart()->row(1).data, orva::DisplayValue(orva::TempFromCounts(150)));
    QVERIFY(!w.chart()->row(0).present);
    QVERIFY(w.chart()->row(1).present);
    QCOMPARE(w.chart()->row(1).value, orva::TempFromCounts(150));

    w.window->ShowChannelHistory(0);
    QCOMPARE(w.chart()->row(0).data, SecondPassFrameOne()[0]);
    QCOMPARE(w.chart()->row(1).data, QString());
    QVERIFY(w.chart()->row(0).present);
    QVERIFY(!w.chart()->row(1).present);
  }

  // In show-all mode the gathered frame starts empty too, and holds only the
  // channels some report of the run wrote.
  void showAllStartsEmptyEveryRun() {
    WindowUnderTest w;
    w.find<QCheckBox>(QStringLiteral("Check1"))->setChecked(true);
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    QCOMPARE(w.text(QStringLiteral("Text1_12")), QStringLiteral("10"));

    const QString typeTen = WriteFile(dir_->filePath(QStringLiteral("ten.txt")),
                                      "ORVA-1 T#001,3.1,100,110,120,130,10000000\r\n");
    w.open(typeTen);

    QCOMPARE(w.values(), SecondPassFrameOne());
    QCOMPARE(w.chart()->rowCount(), 0);
  }

  // A run without frames leaves nothing of an earlier run on display.
  void runWithoutFramesEmptiesTheDisplay() {
    WindowUnderTest w;
    w.open(CopyFixture(*dir_, QStringLiteral("window_run.txt")));
    w.open(WriteFile(dir_->filePath(QStringLiteral("beacon.txt")), "ORVA-1 beacon only\r\n"));
    QCOMPARE(w.frames(), QStringList());
    QCOMPARE(w.values(), QStringList(20));
    QCOMPARE(w.text(QStringLiteral("Text2")), QString());
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QString());
    QCOMPARE(w.chart()->rowCount(), 0);
  }

  // Every value box shows its whole text under every style installed (and,
  // run again by CTest, at every scale): the text fits the room the box
  // leaves it, or where nothing fits it ends in an ellipsis and the tool tip
  // holds it whole. The text starts at the box's left edge.
  void valueBoxShowsItsStart_data() {
    QTest::addColumn<QString>("style");
    for (const QString& style : QStyleFactory::keys()) QTest::newRow(qPrintable(style)) << style;
  }

  void valueBoxShowsItsStart() {
    QFETCH(QString, style);
    std::unique_ptr<QStyle> owned(QStyleFactory::create(style));
    WindowUnderTest w;
    for (QWidget* child : w.window->findChildren<QWidget*>()) child->setStyle(owned.get());
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.open(CopyFixture(*dir_, QStringLiteral("second_pass.txt")));

    auto* box = w.find<orva::ValueBox>(QStringLiteral("Text1_0"));
    const QString value = orva::DisplayValue(orva::TempFromCounts(3.1));
    QVERIFY(value.startsWith(QLatin1Char('-')));
    QCOMPARE(box->text(), value);
    QCOMPARE(box->toolTip(), value);
    QVERIFY(ShowsWhole(box));

    // Values as long as the channels give, in both decimal separators, and
    // the longest position; the last one cannot fit any box.
    const QStringList texts = {"34240",      "14.51528",          "-34.20683",
                               "-34,20683",  "-0.0001234",        "#2500/2500",
                               "-88.888888", "0.333333333333333", "1.23456789012346E+15"};
    for (int channel = 0; channel < 20; ++channel) {
      auto* valueBox = w.find<orva::ValueBox>(QStringLiteral("Text1_%1").arg(channel));
      for (const QString& text : texts) {
        valueBox->setText(text);
        QVERIFY2(ShowsWhole(valueBox), qPrintable(text + " shows as " + valueBox->shownText()));
      }
    }
    auto* position = w.find<orva::ValueBox>(QStringLiteral("Text2"));
    position->setText(QStringLiteral("#2500/2500"));
    QCOMPARE(position->shownText(), position->text());
    QVERIFY(ShowsWhole(position));

    // "show all values" keeps its whole label beside a style's wider indicator.
    auto* check1 = w.find<QCheckBox>(QStringLiteral("Check1"));
    QStyleOptionButton option;
    option.initFrom(check1);
    option.text = check1->text();
    const int room =
        check1->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check1).width();
    const int label = QFontMetrics(check1->font()).horizontalAdvance(check1->text());
    QVERIFY2(label <= room,
             qPrintable(QStringLiteral("needs %1 of %2 pixels").arg(label).arg(room)));

    // The satellite field keeps every character and shows all of them.
    auto* field =
        qobject_cast<orva::ValueBox*>(w.find<QComboBox>(QStringLiteral("Combo2"))->lineEdit());
    QVERIFY(field != nullptr);
    for (const QString& designator : {QStringLiteral("ORVA-1"), QStringLiteral("ORVA-2")}) {
      w.find<QComboBox>(QStringLiteral("Combo2"))->setCurrentText(designator);
      QCOMPARE(field->text(), designator);
      QCOMPARE(field->shownText(), designator);
      QVERIFY(ShowsWhole(field));
    }
  }

  // Keys that reach the frame list while a run works are handled when the
  // run lets events through; the display then shows the entry the list shows.
  void keysQueuedDuringARunLeaveListAndDisplayInStep() {
    WindowUnderTest w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    const QString log = WriteFile(dir_->filePath(QStringLiteral("frames.txt")), FrameLines(25));
    QComboBox* list = w.frameList();
    list->setFocus();
    w.window->SetFileChooser([&](QWidget*) {
      for (int i = 0; i < 3; ++i) {
        QCoreApplication::postEvent(list,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        QCoreApplication::postEvent(
            list, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
      }
      return log;
    });
    w.action(QStringLiteral("MenuTextFileOpen"))->trigger();
    QCoreApplication::processEvents();

    QCOMPARE(list->currentIndex(), 3);
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#4/25"));
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#004,4,200,050,000,255,00110000"));
    QCOMPARE(w.text(QStringLiteral("Text1_1")), orva::DisplayValue(orva::TempFromCounts(4)));
  }

  // A field that held no number is no value: its box stays empty, the chart
  // has no point for it, and one yellow message a run counts such fields.
  void aFieldWithoutANumberShowsNoValue() {
    WindowUnderTest w;
    const QString log = WriteFile(dir_->filePath(QStringLiteral("bad.txt")),
                                  "ORVA-1>APRS:T#001,,200,abc,1e999,255,00110000\r\n"
                                  "ORVA-1>APRS:T#002,100,nan,050,000,255,00110000\r\n");
    w.open(log);
    QCOMPARE(w.frames(), QStringList({"1", "2"}));
    QCOMPARE(w.text(QStringLiteral("Text1_1")), QString());   // empty field
    QCOMPARE(w.text(QStringLiteral("Text1_2")), QString());   // "abc"
    QCOMPARE(w.text(QStringLiteral("Text1_18")), QString());  // 1e999
    QCOMPARE(w.text(QStringLiteral("Text1_17")), QStringLiteral("200"));
    QCOMPARE(w.text(QStringLiteral("Text1_19")), QStringLiteral("255"));
    QCOMPARE(w.chart()->rowCount(), 2);
    QVERIFY(!w.chart()->row(0).present);
    QCOMPARE(w.chart()->row(0).data, QString());
    QVERIFY(w.chart()->row(1).present);
    QCOMPARE(w.chart()->row(1).value, orva::TempFromCounts(100));

    const QString notice = QStringLiteral(
        "4 report fields held no number (empty, text, NaN or out of range): their channels are "
        "left empty in those frames.\n");
    PaneContent pane = ReadPane(w.pane());
    QVERIFY2(pane.text.endsWith(notice), qPrintable(pane.text));
    QCOMPARE(pane.colours.right(notice.size()), Repeat(QLatin1Char('Y'), notice));
    QCOMPARE(pane.text.count(QStringLiteral("held no number")), 1);

    w.open(log);  // once a run
    QCOMPARE(ReadPane(w.pane()).text.count(QStringLiteral("held no number")), 2);
  }

  // A problem told at the start of a run stays in view after it, not the
  // last of the lines that followed.
  void firstRedMessageOfARunIsInView() {
    WindowUnderTest w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    w.open(WriteFile(dir_->filePath(QStringLiteral("before.txt")), FrameLines(40)));
    // A folder in the TLM file's place: the file cannot be written.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("pass.tlm")));
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.txt")), FrameLines(40)));
    QCoreApplication::processEvents();

    orva::MessagePane* pane = w.pane();
    const QString text = pane->toPlainText();
    const qsizetype red = text.indexOf(QStringLiteral("Cannot write the TLM file"));
    QVERIFY(red > 0);
    const qsizetype redEnd = text.indexOf(QLatin1Char('\n'), red);
    QTextCursor start(pane->document());
    start.setPosition(int(red));
    QTextCursor end(pane->document());
    end.setPosition(int(redEnd));
    QVERIFY(pane->viewport()->rect().contains(pane->cursorRect(start)));
    QVERIFY(pane->viewport()->rect().contains(pane->cursorRect(end)));
  }

  // A run of as many lines as the pane keeps leaves exactly its own latest
  // lines, as trimming the older ones line by line would.
  void runAsLongAsThePaneReplacesItsText() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("beacon.txt")), "ORVA-1 beacon\r\n"));
    const int limit = w.pane()->lineLimit();
    QByteArray log;
    for (int i = 1; i <= limit; ++i) log += "ORVA-1 line " + QByteArray::number(i) + "\r\n";
    w.open(WriteFile(dir_->filePath(QStringLiteral("long.txt")), log));

    const QTextDocument* document = w.pane()->document();
    QCOMPARE(document->blockCount(), limit);
    // The run ends with the no-frames message and its reason, a line each.
    QCOMPARE(document->firstBlock().text(), QStringLiteral("ORVA-1 line 3"));
    QCOMPARE(document->lastBlock().previous().previous().text(),
             QStringLiteral("ORVA-1 line %1").arg(limit));
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(RunDisplayTest)
#include "test_run_display.moc"
