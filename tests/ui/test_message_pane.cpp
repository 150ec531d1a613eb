#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>
#include <functional>
#include <string>

#include "ui/text_decoding.h"
#include "ui/vb_color.h"
#include "ui/window_run_observer.h"
#include "window_test_support.h"

using namespace orva::testing;
using orva::MessagePane;
using orva::WindowRunObserver;

namespace {

const QColor kBlue = orva::FromBgr(0xFF0000);
const QColor kRed = orva::FromBgr(WindowRunObserver::kMessageColour);

// What a run tells the window, as a list of steps.
using RunScript = std::function<void(orva::RunObserver&)>;

}  // namespace

Q_DECLARE_METATYPE(RunScript)

class MessagePaneTest : public QObject {
  Q_OBJECT

 private slots:
  // The user's caret or selection never decides where a run's text goes.
  void appendsAtTheEnd_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::newRow("caret at the end") << 4 << 4;
    QTest::newRow("caret at the start (Ctrl+Home)") << 0 << 0;
    QTest::newRow("caret placed inside") << 2 << 2;
    QTest::newRow("selection") << 1 << 3;
    QTest::newRow("backwards selection") << 3 << 1;
  }

  void appendsAtTheEnd() {
    QFETCH(int, anchor);
    QFETCH(int, caret);
    MessagePane pane;
    pane.AppendColoredText(QStringLiteral("abcd"), kBlue);
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);

    pane.AppendColoredText(QStringLiteral("e\nf"), kRed);
    pane.AppendColoredText(QString(), kBlue);
    pane.AppendColoredText(QStringLiteral("gh"), kBlue);

    const PaneContent content = ReadPane(&pane);
    QCOMPARE(content.text, QStringLiteral("abcde\nfgh"));
    QCOMPARE(content.colours, QStringLiteral("BBBBR\nRBB"));
    if (caret != 4) {
      QCOMPARE(pane.textCursor().anchor(), anchor);
      QCOMPARE(pane.textCursor().position(), caret);
    }
  }

  // With a full pane, a run's lines replace the oldest ones, wherever the
  // user clicked.
  void fullPaneTrimsTheOldestLines() {
    MessagePane pane(nullptr, 4);  // three lines and the empty one after them
    for (int i = 1; i <= 3; ++i) pane.AppendColoredText(QStringLiteral("old %1\n").arg(i), kBlue);
    pane.moveCursor(QTextCursor::Start);
    pane.AppendColoredText(QStringLiteral("new 1\nnew 2\n"), kBlue);
    QCOMPARE(pane.toPlainText(), QStringLiteral("old 3\nnew 1\nnew 2\n"));
  }

  // Words stay whole; only a word longer than the line is broken.
  void wrapsAtWordBoundaries() {
    MessagePane pane;
    pane.resize(521, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QString words;
    for (int i = 0; i < 40; ++i) words += QStringLiteral("packet%1 ").arg(i * 37);
    pane.AppendColoredText(words + QLatin1Char('\n') + QString(300, QLatin1Char('x')), kBlue);
    QCoreApplication::processEvents();

    const QTextBlock wordsBlock = pane.document()->firstBlock();
    const QTextLayout* layout = wordsBlock.layout();
    QVERIFY(layout->lineCount() > 1);
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const QString text = wordsBlock.text().mid(line.textStart(), line.textLength());
      QVERIFY2(text.endsWith(QLatin1Char(' ')), qPrintable(text));
    }
    QVERIFY(wordsBlock.next().layout()->lineCount() > 1);
  }

  // A pane holding many lines wraps them again once its width has settled,
  // not at every step of a dragged edge, and keeps the latest text in view.
  void longPaneWrapsAgainAtTheNewWidth() {
    MessagePane pane;
    pane.resize(900, 60);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QString lines;
    for (int i = 0; i < 5000; ++i) lines += QStringLiteral("packet %1 of a long pass\n").arg(i);
    QString words;
    for (int i = 0; i < 12; ++i) words += QStringLiteral("packet%1 ").arg(i * 37);
    pane.AppendColoredText(lines + words + QLatin1Char('\n'), kBlue);
    QCoreApplication::processEvents();
    const QTextBlock last = pane.document()->lastBlock().previous();
    QCOMPARE(last.layout()->lineCount(), 1);

    for (int width = 880; width >= 200; width -= 40) {
      pane.resize(width, 60);
      QCoreApplication::processEvents();
    }
    QTRY_VERIFY(last.layout()->lineCount() > 1);
    QTextCursor end(pane.document());
    end.setPosition(pane.document()->characterCount() - 2);
    QTRY_VERIFY(pane.viewport()->rect().contains(pane.cursorRect(end)));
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

  // The latest text stays in view, also when the user had moved the caret
  // to the start; the empty line after the last line feed is not what shows.
  void latestTextStaysInView() {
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
    pane.moveCursor(QTextCursor::Start);
    pane.AppendColoredText(QStringLiteral("last one\n"), kRed);
    QCoreApplication::processEvents();
    QTextCursor last(pane.document());
    last.setPosition(pane.document()->characterCount() - 2);  // behind "last one"
    QVERIFY(pane.viewport()->rect().contains(pane.cursorRect(last)));
    last.movePosition(QTextCursor::StartOfBlock);
    QVERIFY(pane.viewport()->rect().contains(pane.cursorRect(last)));
  }

  // One line shows its first 64 KiB, then how many bytes were left out, in
  // the line's own colour; a cut never splits a UTF-8 character.
  void longLineIsCutInThePane_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");
    const QByteArray limit(64 * 1024, 'a');
    QTest::newRow("at the limit") << limit << QString::fromLatin1(limit);
    QTest::newRow("one byte more")
        << limit + "b" << QString::fromLatin1(limit) + QStringLiteral(" … (1 more bytes)");
    QTest::newRow("16 MB") << QByteArray(16 * 1024 * 1024, 'x')
                           << QString(64 * 1024, QLatin1Char('x')) +
                                  QStringLiteral(" … (16711680 more bytes)");
    // "ü" is two bytes; the limit falls between them.
    const QByteArray utf8 = QByteArray(64 * 1024 - 1, 'a') + "\xc3\xbc" + "z";
    QTest::newRow("utf-8 kept whole")
        << utf8 << QString(64 * 1024 - 1, QLatin1Char('a')) + QStringLiteral(" … (3 more bytes)");
  }

  void longLineIsCutInThePane() {
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    WindowRunObserver run(100);
    run.EchoLine(std::string_view(line.constData(), std::size_t(line.size())));
    QCOMPARE(run.pieces().size(), std::size_t(1));
    QCOMPARE(run.pieces().front().text, shown + QLatin1Char('\n'));
    QCOMPARE(run.pieces().front().bgr, WindowRunObserver::kEchoColour);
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
    // More lines than the run keeps in pieces beyond the limit: whole pieces
    // leave during the run, one of another colour among them.
    QTest::newRow("pieces beyond the limit") << 3000 << RunScript([&](orva::RunObserver& run) {
      lines(1, 4000)(run);
      run.Message("a message\nof two lines\n");
      lines(4001, 9000)(run);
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
    collected.KeepLatestLines();  // as the window does before it takes them
    for (const orva::PanePiece& piece : collected.pieces()) {
      pane.AppendColoredText(piece.text, orva::FromBgr(piece.bgr));
    }

    const PaneContent got = ReadPane(&pane);
    const PaneContent want = ReadPane(&expected);
    QCOMPARE(got.text, want.text);
    QCOMPARE(got.colours, want.colours);
    qsizetype held = 0;
    for (const orva::PanePiece& piece : collected.pieces()) held += piece.text.count('\n');
    QVERIFY(held <= limit);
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
