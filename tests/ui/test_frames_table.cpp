// The frames table and the pass summary: the same frames, numbers and texts
// as orva-decode gives for the same log, in step with the frame list.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "decoder/channel_table.h"
#include "ui/frame_table_model.h"
#include "ui/frames_table_window.h"
#include "ui/pass_summary_dialog.h"
#include "ui/text_decoding.h"
#include "window_test_support.h"

using namespace orva::testing;

namespace {

// What orva-decode prints for the log with these arguments before it.
QByteArray DecodeOutput(const QStringList& arguments, const QString& log) {
  QProcess decode;
  decode.start(QStringLiteral(ORVA_DECODE_PROGRAM), arguments + QStringList{log});
  if (!decode.waitForFinished(60000)) qFatal("orva-decode did not finish");
  return decode.readAllStandardOutput();
}

QString TableColumns() {
  QStringList names = {"frame", "time", "source", "sequence", "status_bits"};
  for (const orva::ChannelInfo& channel : orva::Channels()) {
    names.append(QString::fromStdString(orva::TrimmedName(channel)));
  }
  return names.join(QLatin1Char(','));
}

// Lines that give the table's columns something to do: times with and
// without zone, in brackets, none at all, a sender with a comma and a quote,
// Latin-1 bytes, a field without a number, frames of every type.
const QByteArray kOddLog =
    "2026-12-13 04:26:33Z ORVA-1>APRS:T#010,100,200,050,000,255,00110000\r\n"
    "[2026/12/13 04:27:01.25] ORVA-1>APRS:T#011,abc,200,050,000,255,01000000\r\n"
    "ORVA-1>APRS:T#012,1,2,3,4,5,10000000\r\n"
    "2026-12-13T04:28:00+01:00 OR\"VA,1>X:ORVA-1 T#013,9,8,7,6,5,11000000\r\n"
    "2026-12-13 04:29:00 ORVA-1\xe9>APRS:T#014,-5,1e999,,4,5,00000000\r\n"
    "2026-12-13 04:29:30 ORVA-1>APRS:T#01\r\n";

}  // namespace

class FramesTableTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The window's remembered settings go to a folder of the test's own.
    QVERIFY(settingsDir_.isValid());
    qputenv("XDG_CONFIG_HOME", settingsDir_.path().toLocal8Bit());
  }

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void rowsAndExportAsOrvaDecodeWrites_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::newRow("odd lines") << kOddLog;
    QTest::newRow("example pass") << ReadFile(QStringLiteral(ORVA_EXAMPLES "/orva-pass.txt"));
    QTest::newRow("beyond the list's limit") << FrameLines(2510);
  }

  // The table holds every listed frame, and "Export all…" writes the very
  // bytes orva-decode prints for the same columns.
  void rowsAndExportAsOrvaDecodeWrites() {
    QFETCH(QByteArray, log);
    const QString path = WriteFile(dir_->filePath(QStringLiteral("pass.log")), log);
    WindowUnderTest w;
    w.open(path);
    auto* table = w.window->findChild<orva::FramesTableWindow*>();
    QVERIFY(table != nullptr);
    QCOMPARE(table->view()->model()->rowCount(), w.frameList()->count());

    const QString csv = dir_->filePath(QStringLiteral("frames.csv"));
    table->SetSaveChooser([&](QWidget*, const QString&, const QString&) { return csv; });
    table->findChild<QPushButton*>(QStringLiteral("ExportAll"))->click();
    const QByteArray expected = DecodeOutput({QStringLiteral("--columns"), TableColumns()}, path);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(ReadFile(csv), expected);
  }

  // A failed export leaves no file and says why in red in the pane.
  void failedExportLeavesNoFile() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), kOddLog));
    auto* table = w.window->findChild<orva::FramesTableWindow*>();
    const QString csv = dir_->filePath(QStringLiteral("missing/frames.csv"));
    table->SetSaveChooser([&](QWidget*, const QString&, const QString&) { return csv; });
    table->ExportAll();
    QVERIFY(!QFile::exists(csv));
    const PaneContent pane = ReadPane(w.pane());
    QVERIFY(pane.text.contains(QStringLiteral("Cannot write the CSV file")));
  }

  // Sorting by a channel puts its values in order and the frames without it
  // last; choosing a row chooses its frame, and choosing a frame its row.
  void sortedRowsChooseTheirFrame() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), kOddLog));
    auto* table = w.window->findChild<orva::FramesTableWindow*>();
    QTableView* view = table->view();
    QCOMPARE(table->currentFrame(), 1LL);  // the run chose frame 1

    // Channel 1 ("00" frames carry it): frame 1 has 13.85-ish, frame 5 a
    // value from -5; the other frames do not carry it.
    const int channel1 = orva::FrameTableModel::kFixedColumns + 1;
    view->sortByColumn(channel1, Qt::AscendingOrder);
    QStringList frames;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
      frames.append(view->model()->index(r, 0).data().toString());
    }
    QCOMPARE(frames.mid(0, 2), QStringList({"5", "1"}));
    for (int r = 2; r < frames.size(); ++r) {
      QVERIFY(view->model()->index(r, channel1).data().toString().isEmpty());
    }
    // Going down, the frames without the channel still come last.
    view->sortByColumn(channel1, Qt::DescendingOrder);
    QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(view->model()->index(1, 0).data().toString(), QStringLiteral("5"));
    for (int r = 2; r < view->model()->rowCount(); ++r) {
      QVERIFY(view->model()->index(r, channel1).data().toString().isEmpty());
    }
    view->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("5"));

    // The user clicks the row of frame 3.
    int row3 = -1;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
      if (view->model()->index(r, 0).data().toString() == QLatin1String("3")) row3 = r;
    }
    QVERIFY(row3 >= 0);
    view->setCurrentIndex(view->model()->index(row3, 2));
    QCOMPARE(w.frameList()->currentText(), QStringLiteral("3"));
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#3/5"));
    QCOMPARE(w.chart()->markedRow(), 2);

    // The user picks frame 4 in the list.
    w.frameList()->setCurrentIndex(3);
    emit w.frameList()->activated(3);
    QCOMPARE(table->currentFrame(), 4LL);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
  }

  // Opened on a screen smaller than the size it asks for, the table fits the
  // screen's free area, its frame included.
  void tableFitsTheScreen() {
    WindowUnderTest w;
    auto* table = w.window->findChild<orva::FramesTableWindow*>();
    const QRect available = table->screen()->availableGeometry();
    table->resize(available.size() + QSize(400, 300));
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table));
    QTRY_VERIFY(available.contains(table->frameGeometry()));
  }

  // Without a mouse: Ctrl+Tab leaves the table for what lies below it, and
  // Shift+F10 opens the header's menu, whose sort orders take the column of
  // the current cell.
  void keyboardLeavesTheTableAndSorts() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), kOddLog));
    auto* table = w.window->findChild<orva::FramesTableWindow*>();
    QTableView* view = table->view();
    table->show();
    table->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(table));
    view->setFocus();
    QVERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!view->hasFocus());
    QVERIFY(table->isAncestorOf(QApplication::focusWidget()));

    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 2));
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(table->columnMenu()->isVisible());
    QAction* descending =
        table->columnMenu()->findChild<QAction*>(QStringLiteral("SortDescending"));
    QVERIFY(descending != nullptr);
    descending->trigger();
    table->columnMenu()->hide();
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 2);
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
  }

  // Ctrl+C gives the selected rows of the shown columns, in the view's order.
  void copiesSelectedRowsOfShownColumns() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), kOddLog));
    auto* table = w.window->findChild<orva::FramesTableWindow*>();
    QTableView* view = table->view();
    // Only frame, sequence and status bits stay shown.
    for (int column = 0; column < orva::FrameTableModel::kColumnCount; ++column) {
      if (column == 0 || column == 3 || column == 4) continue;
      table->columnMenu()->actions().at(column)->trigger();
    }
    QVERIFY(view->isColumnHidden(1) && !view->isColumnHidden(3));
    view->selectionModel()->select(view->model()->index(3, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("frame\tsequence\tstatus_bits\n"
                                                               "2\t011\t01000000\n"
                                                               "4\t013\t11000000\n"));
    // Hiding the last shown column is refused; the choice is kept for later.
    for (int column : {0, 3, 4}) table->columnMenu()->actions().at(column)->trigger();
    QCOMPARE(view->isColumnHidden(4), false);
    orva::FramesTableWindow later;
    QVERIFY(later.view()->isColumnHidden(1));
    QVERIFY(!later.view()->isColumnHidden(4));
    for (int column = 0; column < orva::FrameTableModel::kColumnCount; ++column) {
      table->columnMenu()->actions().at(column)->setChecked(true);
    }
  }

  // Minimum, mean and maximum of each channel over the frames that carried it.
  void summaryLeavesOutFramesWithoutTheChannel() {
    WindowUnderTest w;
    w.open(WriteFile(dir_->filePath(QStringLiteral("pass.log")), kOddLog));
    auto* summary = w.window->findChild<QTableWidget*>(QStringLiteral("ChannelSummary"));
    QVERIFY(summary != nullptr);
    const orva::DecoderState& state = w.window->decoderState();
    const double first = state.Records[1].Values[1];
    const double fifth = state.Records[5].Values[1];
    QCOMPARE(summary->item(1, 1)->text(), QStringLiteral("2"));
    QCOMPARE(summary->item(1, 2)->text(), orva::DisplayValue(std::min(first, fifth)));
    QCOMPARE(summary->item(1, 3)->text(), orva::DisplayValue((first + fifth) / 2));
    QCOMPARE(summary->item(1, 4)->text(), orva::DisplayValue(std::max(first, fifth)));
    // Channel 2 of frame 5 held 1e999: not carried, so only frame 1 counts.
    QCOMPARE(summary->item(2, 1)->text(), QStringLiteral("1"));
    QCOMPARE(summary->item(2, 2)->text(), summary->item(2, 4)->text());
    // A channel no frame carried has no figures.
    auto* model = w.window->findChild<orva::FrameTableModel*>();
    for (int i = 0; i < 20; ++i) {
      if (model->channelSums()[static_cast<std::size_t>(i)].count != 0) continue;
      QCOMPARE(summary->item(i, 1)->text(), QStringLiteral("0"));
      QVERIFY(summary->item(i, 2)->text().isEmpty());
    }
  }

  void passSummaryAsOrvaDecodeStats_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("sourceOnly");
    QTest::newRow("example pass") << ReadFile(QStringLiteral(ORVA_EXAMPLES "/orva-pass.txt"))
                                  << false;
    QTest::newRow("example pass, source only")
        << ReadFile(QStringLiteral(ORVA_EXAMPLES "/orva-pass.txt")) << true;
    QTest::newRow("gaps and resets")
        << ReadFile(QStringLiteral(ORVA_FIXTURES "/sequence_gaps.txt")) << false;
    QTest::newRow("beyond the list's limit") << FrameLines(2600) << false;
  }

  // View → Pass summary says what orva-decode --stats says of the same log.
  void passSummaryAsOrvaDecodeStats() {
    QFETCH(QByteArray, log);
    QFETCH(bool, sourceOnly);
    const QString path = WriteFile(dir_->filePath(QStringLiteral("pass.log")), log);
    WindowUnderTest w;
    w.action(QStringLiteral("SourceOnly"))->setChecked(sourceOnly);
    w.open(path);
    w.action(QStringLiteral("ViewPassSummary"))->trigger();
    auto* dialog = w.window->findChild<orva::PassSummaryDialog*>();
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QStringList arguments = {QStringLiteral("--stats")};
    if (sourceOnly) arguments.append(QStringLiteral("--source-only"));
    const QString expected = QString::fromUtf8(DecodeOutput(arguments, path));
    QVERIFY(expected.contains(QStringLiteral("Reports")));
    QCOMPARE(dialog->text(), expected);
    QVERIFY(dialog->windowTitle().contains(QStringLiteral("pass.log")));

    // An open summary follows the next run.
    const QString other = WriteFile(dir_->filePath(QStringLiteral("other.log")), FrameLines(3));
    w.open(other);
    QCOMPARE(dialog->text(), QString::fromUtf8(DecodeOutput(arguments, other)));
  }

  // The table's window opens again at the next start when it was open.
  void tableVisibilityIsRemembered() {
    {
      WindowUnderTest w;
      QAction* item = w.action(QStringLiteral("ViewFramesTable"));
      item->trigger();
      auto* table = w.window->findChild<orva::FramesTableWindow*>();
      QVERIFY(item->isChecked() && table->isVisible());
      table->close();  // by its own close button
      QVERIFY(!item->isChecked());
      item->trigger();
    }
    WindowUnderTest again;
    QVERIFY(again.action(QStringLiteral("ViewFramesTable"))->isChecked());
    again.window->show();
    auto* table = again.window->findChild<orva::FramesTableWindow*>();
    QTRY_VERIFY(table->isVisible());
    again.action(QStringLiteral("ViewFramesTable"))->trigger();
    QVERIFY(!table->isVisible());
  }

 private:
  QTemporaryDir settingsDir_;
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(FramesTableTest)
#include "test_frames_table.moc"
