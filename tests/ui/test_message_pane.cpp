#include <QTest>
#include <QTextCursor>
#include <functional>
#include <string>

#include "ui/text_decoding.h"
#include "ui/vb_color.h"
#include "ui/window_run_observer.h"
#include "window_test_support.h"

using namespace orva::test;
using orva::MessagePane;
using orva::WindowRunObserver;

namespace {

const QColor kBlue = orva::FromBgr(0xFF0000);
const QColor kRed = orva::FromBgr(0x0000FF);

// What a run tells the window, as a list of steps.
using RunScript = std::function<void(orva::RunObserver&)>;

}  // namespace

Q_DECLARE_METATYPE(RunScript)

class MessagePaneTest : public QObject {
  Q_OBJECT

 private slots:
  void insertsAtTheCaret_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colours");
    QTest::addColumn<int>("caretAfter");
    // The pane holds "abcd" in blue; the piece goes in in red.
    QTest::newRow("at the end") << 4 << 4 << "xyz"
                                << "abcdxyz"
                                << "BBBBRRR" << 7;
    QTest::newRow("caret placed inside") << 2 << 2 << "Z"
                                         << "abZcd"
                                         << "BBRBB" << 3;
    QTest::newRow("selection stays, unselected") << 1 << 3 << "XY"
                                                 << "aXYbcd"
                                                 << "BRRBBB" << 3;
    QTest::newRow("backwards selection") << 3 << 1 << "XY"
                                         << "aXYbcd"
                                         << "BRRBBB" << 3;
    QTest::newRow("empty text") << 1 << 1 << ""
                                << "abcd"
                                << "BBBB" << 1;
    QTest::newRow("line feed starts a line") << 4 << 4 << "e\nf"
                                             << "abcde\nf"
                                             << "BBBBR\nR" << 7;
  }

  void insertsAtTheCaret() {
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, added);
    QFETCH(QString, text);
    QFETCH(QString, colours);
    QFETCH(int, caretAfter);
    MessagePane pane;
    pane.AppendColoredText(QStringLiteral("abcd"), kBlue);
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);

    pane.AppendColoredText(added, kRed);

    const PaneContent content = ReadPane(&pane);
    QCOMPARE(content.text, text);
    QCOMPARE(content.colours, colours);
    QVERIFY(!pane.textCursor().hasSelection());
    QCOMPARE(pane.textCursor().position(), caretAfter);
  }

  void userCannotType() {
    MessagePane pane;
    pane.AppendColoredText(QStringLiteral("log"), kBlue);
    QTest::keyClicks(&pane, QStringLiteral("typed"));
    QTest::keyClick(&pane, Qt::Key_Backspace);
    QCOMPARE(pane.toPlainText(), QStringLiteral("log"));
  }

  void keepsTheLatestLines() {
    MessagePane pane(nullptr, 3);
    for (int i = 1; i <= 6; ++i) pane.AppendColoredText(QStringLiteral("line %1\n").arg(i), kBlue);
    QCOMPARE(pane.toPlainText(), QStringLiteral("line 5\nline 6\n"));
  }

  void caretStaysInView() {
    MessagePane pane;
    pane.resize(521, 33);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QString lines;
    for (int i = 0; i < 60; ++i) {
      lines +=
          QStringLiteral("2007-12-03 14:22:41 ORVA-1>APRS,ARISS,qAR,DK0XX-10:T#%1,100\n").arg(i);
    }
    pane.AppendColoredText(lines, kBlue);
    QVERIFY(pane.viewport()->rect().contains(pane.cursorRect()));
    pane.AppendColoredText(QStringLiteral("more\n"), kRed);
    QVERIFY(pane.viewport()->rect().contains(pane.cursorRect()));
  }

  // The window applies a run's output in a few large pieces; the pane must end
  // up as if every line had been inserted on its own.
  void runOutputMatchesLineByLineInsertion_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<RunScript>("script");
    auto lines = [](int from, int to) {
      return [from, to](orva::RunObserver& run) {
        for (int i = from; i <= to; ++i) run.EchoLine("ORVA-1 line " + std::to_string(i));
      };
    };
    QTest::newRow("few lines, no limit reached") << 100 << RunScript([&](orva::RunObserver& run) {
      lines(1, 3)(run);
      run.Message(orva::kNoFramesMessage);
    });
    QTest::newRow("messages between lines") << 100 << RunScript([&](orva::RunObserver& run) {
      run.Message("Cannot write the RAW file x.raw: denied\n");
      lines(1, 2)(run);
      run.Message("second\n");
      lines(3, 4)(run);
    });
    QTest::newRow("far beyond the limit") << 5 << RunScript([&](orva::RunObserver& run) {
      lines(1, 37)(run);
      run.Message("17 reports lay beyond\n");
      lines(38, 40)(run);
      run.Message(orva::kNoFramesMessage);
    });
    QTest::newRow("limit reached inside a message") << 4 << RunScript([&](orva::RunObserver& run) {
      run.Message("a\nb\nc\n");
      lines(1, 9)(run);
    });
  }

  void runOutputMatchesLineByLineInsertion() {
    QFETCH(int, limit);
    QFETCH(RunScript, script);

    struct LineByLine : orva::RunObserver {
      MessagePane& pane;
      explicit LineByLine(MessagePane& p) : pane(p) {}
      void SetSatelliteLabel(std::string_view) override {}
      void EchoLine(std::string_view line) override {
        pane.AppendColoredText(orva::LogText(line) + QLatin1Char('\n'), kBlue);
      }
      void Message(std::string_view text) override {
        pane.AppendColoredText(orva::LogText(text), kRed);
      }
      void ClearFrameList() override {}
      void AddFrame(int) override {}
    };
    MessagePane expected(nullptr, limit);
    expected.AppendColoredText(QStringLiteral("earlier run\n"), kBlue);
    LineByLine oneByOne(expected);
    script(oneByOne);

    MessagePane pane(nullptr, limit);
    pane.AppendColoredText(QStringLiteral("earlier run\n"), kBlue);
    WindowRunObserver collected(limit);
    script(collected);
    for (const orva::PanePiece& piece : collected.pieces()) {
      pane.AppendColoredText(piece.text, orva::FromBgr(piece.bgr));
    }

    const PaneContent got = ReadPane(&pane);
    const PaneContent want = ReadPane(&expected);
    QCOMPARE(got.text, want.text);
    QCOMPARE(got.colours, want.colours);
    qsizetype held = 0;
    for (const orva::PanePiece& piece : collected.pieces()) held += piece.text.count('\n');
    QVERIFY(held <= 2 * limit + 3);
  }

  void logBytesAreShownAsUtf8OrLatin1_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("ORVA-1>APRS:T#001")
                           << QStringLiteral("ORVA-1>APRS:T#001");
    QTest::newRow("utf-8") << QByteArray(
                                  "Gr\xc3\xbc\xc3\x9f"
                                  "e 21\xc2\xb0"
                                  "C")
                           << QStringLiteral("Grüße 21°C");
    QTest::newRow("latin-1") << QByteArray(
                                    "Batt 21\xb0"
                                    "C")
                             << QStringLiteral("Batt 21°C");
    QTest::newRow("mixed is latin-1")
        << QByteArray("\xc3\xbc and \xfc") << QStringLiteral("Ã¼ and ü");
    QTest::newRow("overlong is latin-1") << QByteArray("\xc0\xaf") << QStringLiteral("À¯");
    QTest::newRow("cut sequence is latin-1")
        << QByteArray("end \xe2\x82") << QStringLiteral("end â\u0082");
  }

  void logBytesAreShownAsUtf8OrLatin1() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(orva::LogText(std::string_view(bytes.constData(), std::size_t(bytes.size()))), shown);
  }
};

QTEST_MAIN(MessagePaneTest)
#include "test_message_pane.moc"
