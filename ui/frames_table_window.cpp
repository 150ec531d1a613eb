/*
 * A top-level window that lists every frame of a run in a sortable table, with a summary of each
 * channel below it and a CSV export button. Rows go into a FrameTableModel, which the view reads
 * through a FrameSortModel, and each change of the model's sums refills the summary. A user's
 * change of the current row emits frameChosen, while SelectFrame moves the selection from outside
 * without that echo. The header's menu hides columns, remembered in the program settings, and
 * sorts from the keyboard; an event filter opens the menu and lets Ctrl+Tab leave the table.
 */
#include "frames_table_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "decoder/channel_table.h"
#include "frame_sort_model.h"
#include "frame_table_model.h"
#include "program_settings.h"
#include "text_decoding.h"
#include "window_placement.h"

namespace orva {

namespace {

// Rows measured for the columns' widths.
constexpr int kMeasuredRows = 50;

// The stored value lists the hidden logical column numbers as strings, e.g. {"2", "7"};
// BuildColumnMenu reads it and ShowColumn rewrites it on each accepted toggle.
const QString kHiddenColumnsKey = QStringLiteral("FramesTable/hiddenColumns");

QString AskWhereToSave(QWidget* parent, const QString& caption, const QString& filter) {
  QFileDialog dialog(parent, caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // A cancelled dialog or one with no file gives "", which ExportAll takes as no export.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace

FramesTableWindow::FramesTableWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), model_(new FrameTableModel(this)) {
  setObjectName(QStringLiteral("FramesTableWindow"));
  setWindowTitle(tr("Frames \u2014 ORVA Telemetry Decoder"));
  resize(900, 560);

  sorted_ = new FrameSortModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortRole(FrameTableModel::kSortRole);
  // Sorting by text compares as people read ("ORVA-2" before "ORVA-10").
  sorted_->setSortLocaleAware(true);

  view_ = new QTableView(this);
  view_->setObjectName(QStringLiteral("FramesTable"));
  view_->setAccessibleName(tr("Frames"));
  view_->setModel(sorted_);
  view_->setSortingEnabled(true);
  // The first sort is by the frame column, going up, so rows show in frame order until another
  // column is chosen.
  view_->sortByColumn(0, Qt::AscendingOrder);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  // Rows of one height need not be measured one by one: thousands of rows
  // fill the table at once.
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  view_->horizontalHeader()->setSectionsMovable(true);
  // Resizing to contents then measures only kMeasuredRows rows instead of every row.
  view_->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);

  auto* copy = new QAction(tr("Copy"), view_);
  copy->setObjectName(QStringLiteral("CopyRows"));
  copy->setShortcuts(QKeySequence::Copy);
  // The shortcut fires only while focus is in the view, so Ctrl+C in the summary does not copy
  // frames.
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  view_->addAction(copy);
  connect(copy, &QAction::triggered, this, &FramesTableWindow::CopySelectedRows);

  // One row for each channel and five fixed columns, filled by FillSummary.
  summary_ = new QTableWidget(kChannelCount, 5, this);
  summary_->setObjectName(QStringLiteral("ChannelSummary"));
  summary_->setAccessibleName(tr("Channels over the run"));
  summary_->setHorizontalHeaderLabels(
      {tr("Channel"), tr("Frames"), tr("Minimum"), tr("Mean"), tr("Maximum")});
  summary_->verticalHeader()->hide();
  summary_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  summary_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  summary_->horizontalHeader()->setStretchLastSection(true);

  exportAll_ = new QPushButton(tr("Export all\u2026"), this);
  exportAll_->setObjectName(QStringLiteral("ExportAll"));
  connect(exportAll_, &QPushButton::clicked, this, &FramesTableWindow::ExportAll);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(view_);
  split->addWidget(summary_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(exportAll_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);

  BuildColumnMenu();
  connect(view_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) {
            // logicalIndexAt gives -1 past the last section; it is clamped to 0, so the sort items
            // then act on the first column.
            menuColumn_ = std::max(0, view_->horizontalHeader()->logicalIndexAt(at));
            columnMenu_->popup(view_->horizontalHeader()->mapToGlobal(at));
          });
  view_->installEventFilter(this);
  summary_->installEventFilter(this);
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &FramesTableWindow::OnCurrentRowChanged);
  connect(model_, &FrameTableModel::sumsChanged, this, &FramesTableWindow::FillSummary);
  FillSummary();
}

FramesTableWindow::~FramesTableWindow() = default;

void FramesTableWindow::BuildColumnMenu() {
  columnMenu_ = new QMenu(this);
  columnMenu_->setObjectName(QStringLiteral("FramesTableColumns"));
  const QStringList hidden = ProgramSettings()->value(kHiddenColumnsKey).toStringList();
  for (int column = 0; column < FrameTableModel::kColumnCount; ++column) {
    // The items are added in logical column order, so actions().at(column) in ShowColumn finds a
    // column's own item; the sort items follow them.
    QAction* item = columnMenu_->addAction(model_->headerData(column, Qt::Horizontal).toString());
    item->setObjectName(QStringLiteral("FramesTableColumn%1").arg(column));
    item->setCheckable(true);
    const bool shown = !hidden.contains(QString::number(column));
    item->setChecked(shown);
    view_->setColumnHidden(column, !shown);
    connect(item, &QAction::toggled, this, [this, column](bool on) { ShowColumn(column, on); });
  }
  // Sorting without a mouse: the same orders a click on the header gives.
  columnMenu_->addSeparator();
  for (const auto& [order, caption, name] :
       {std::tuple{Qt::AscendingOrder, tr("Sort ascending"), "SortAscending"},
        std::tuple{Qt::DescendingOrder, tr("Sort descending"), "SortDescending"}}) {
    QAction* item = columnMenu_->addAction(caption);
    item->setObjectName(QLatin1StringView(name));
    // clang before 16 cannot capture a structured binding in a lambda.
    const Qt::SortOrder sortOrder = order;
    connect(item, &QAction::triggered, this,
            [this, sortOrder] { view_->sortByColumn(menuColumn_, sortOrder); });
  }
}

void FramesTableWindow::PopUpColumnMenu() {
  const QModelIndex current = view_->currentIndex();
  // With no current cell, the menu serves the column shown at the header's left edge, so the
  // scroll position decides which.
  menuColumn_ = current.isValid() ? current.column() : view_->horizontalHeader()->logicalIndexAt(0);
  QHeaderView* header = view_->horizontalHeader();
  const int x = header->sectionViewportPosition(std::max(0, menuColumn_));
  // The menu opens just below the header at the column's left edge; a column scrolled partly off
  // to the left has a negative position, clamped to the header's start.
  columnMenu_->popup(header->mapToGlobal(QPoint(std::max(0, x), header->height())));
}

bool FramesTableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu && watched == view_ &&
      static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse) {
    PopUpColumnMenu();
    return true;
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad flag is dropped so that keys on the keypad compare equal to the plain ones.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  // Tab moves from cell to cell; Ctrl+Tab leaves the table, as in every Qt
  // item view, so that Export all… and the summary can be reached.
  if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
      (mods & Qt::ControlModifier)) {
    // Ctrl+Tab moves forward; Backtab, or Tab with Shift, moves back.
    focusNextPrevChild(key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
    return true;
  }
  // Shift+F10 opens the header's menu, as the menu key does.
  if (watched == view_ && key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
    PopUpColumnMenu();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FramesTableWindow::ShowColumn(int column, bool shown) {
  QStringList hidden;
  int visible = 0;
  for (int c = 0; c < FrameTableModel::kColumnCount; ++c) {
    // The toggled column takes its new state and every other column keeps the view's, so hidden
    // lists the whole resulting set.
    const bool hide = c == column ? !shown : view_->isColumnHidden(c);
    if (hide) hidden.append(QString::number(c));
    visible += hide ? 0 : 1;
  }
  // A table without a column could not be given one back through its header.
  if (visible == 0) {
    // Unchecking the last shown column is undone: the item is checked again with its signals
    // blocked, so toggled does not call ShowColumn again, and neither the view nor the settings
    // change.
    const QSignalBlocker quiet(columnMenu_->actions().at(column));
    columnMenu_->actions().at(column)->setChecked(true);
    return;
  }
  view_->setColumnHidden(column, !shown);
  // The list is written on each accepted toggle, so the next window built starts with the same
  // columns hidden.
  ProgramSettings()->setValue(kHiddenColumnsKey, hidden);
}

void FramesTableWindow::SetRows(std::vector<FrameTableRow> rows) {
  model_->SetRows(std::move(rows));
  // Wide enough for what the first rows hold; measuring every row of a long
  // run would cost more than the table itself.
  view_->resizeColumnsToContents();
}

void FramesTableWindow::AppendRows(std::vector<FrameTableRow> rows) {
  // Appended rows do not resize the columns; they keep the widths SetRows gave them.
  model_->AppendRows(std::move(rows));
}

void FramesTableWindow::FillSummary() {
  const QString decimalPoint = QLocale().decimalPoint();
  const auto& sums = model_->channelSums();
  // An existing item is reused and only its text changes; the alignment is set once, when the item
  // is made.
  const auto cell = [this](int row, int column, const QString& text, bool number) {
    QTableWidgetItem* item = summary_->item(row, column);
    if (item == nullptr) {
      item = new QTableWidgetItem;
      item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter
                                    : Qt::AlignLeft | Qt::AlignVCenter);
      summary_->setItem(row, column, item);
    }
    item->setText(text);
  };
  for (int i = 0; i < kChannelCount; ++i) {
    const ChannelInfo& info = Channels()[static_cast<std::size_t>(i)];
    const ChannelSums& s = sums[static_cast<std::size_t>(i)];
    // The same "name [unit]" text as the table's header for that channel.
    cell(i, 0, QString::fromStdString(TrimmedName(info) + " [" + info.Unit + "]"), false);
    cell(i, 1, QString::number(s.count), true);
    // A channel that no frame carried has no minimum, mean or maximum.
    cell(i, 2, s.count > 0 ? DisplayValue(s.min, decimalPoint) : QString(), true);
    cell(i, 3, s.count > 0 ? DisplayValue(MeanOf(s), decimalPoint) : QString(), true);
    cell(i, 4, s.count > 0 ? DisplayValue(s.max, decimalPoint) : QString(), true);
  }
  summary_->resizeColumnsToContents();
}

void FramesTableWindow::SelectFrame(long long frame) {
  const int row = model_->RowOfFrame(frame);
  // The flag is up while the selection moves, so the currentRowChanged this causes does not send
  // frameChosen back to the caller.
  selecting_ = true;
  if (row < 0) {
    // A frame the table lacks clears the selection and the current index, so no stale row stays
    // highlighted.
    view_->selectionModel()->clear();
  } else {
    // The model row is mapped through the sort proxy, since the view shows rows in sorted order.
    const QModelIndex at = sorted_->mapFromSource(model_->index(row, 0));
    view_->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(at);
  }
  selecting_ = false;
}

long long FramesTableWindow::currentFrame() const {
  const QModelIndex current = view_->selectionModel()->currentIndex();
  if (!current.isValid()) return -1;
  const int row = sorted_->mapToSource(current).row();
  // mapToSource gives row -1 for an index it cannot map; that is reported as no frame.
  return row >= 0 ? model_->rows()[static_cast<std::size_t>(row)].frame : -1;
}

void FramesTableWindow::OnCurrentRowChanged() {
  if (selecting_) return;
  const long long frame = currentFrame();
  // -1 means there is no current row, and nothing is emitted.
  if (frame >= 0) emit frameChosen(frame);
}

QString FramesTableWindow::SelectedRowsAsText() const {
  QModelIndexList rows = view_->selectionModel()->selectedRows();
  // selectedRows comes in selection order; sorting by view row makes the copy follow the on-screen
  // order.
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  if (rows.isEmpty()) return QString();
  // The columns as the user sees them: in the header's order, hidden ones left out.
  const QHeaderView* header = view_->horizontalHeader();
  QList<int> columns;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int column = header->logicalIndex(visual);
    if (!header->isSectionHidden(column)) columns.append(column);
  }
  QString text;
  for (const int column : columns) {
    // Each column appears once, so only the first gets no tab before it.
    if (column != columns.front()) text += QLatin1Char('\t');
    text += sorted_->headerData(column, Qt::Horizontal).toString();
  }
  text += QLatin1Char('\n');
  for (const QModelIndex& row : rows) {
    for (const int column : columns) {
      if (column != columns.front()) text += QLatin1Char('\t');
      // Cells are read as display text through the proxy, so copied values look as shown, with the
      // locale's decimal point.
      text += sorted_->index(row.row(), column).data().toString();
    }
    text += QLatin1Char('\n');
  }
  return text;
}

void FramesTableWindow::CopySelectedRows() {
  const QString text = SelectedRowsAsText();
  // An empty selection leaves the clipboard as it was.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void FramesTableWindow::ExportAll() {
  const QString caption = tr("Export the frames table as CSV");
  const QString filter = tr("CSV files (*.csv);;All Files (*)");
  const QString path =
      chooseSave_ ? chooseSave_(this, caption, filter) : AskWhereToSave(this, caption, filter);
  if (path.isEmpty()) return;
  const QByteArray bytes = QByteArray::fromStdString(model_->Csv());
  // Written beside the target and renamed over it when complete: a failed
  // export leaves no half file and an earlier one as it was.
  QSaveFile file(path);
  // Failure at any step (open, a short write or commit) falls through to the report below.
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return;
  const QString reason = file.errorString();
  // cancelWriting drops what was written so far, so nothing replaces the target.
  file.cancelWriting();
  emit saveFailed(
      tr("Cannot write the CSV file %1: %2\n").arg(QDir::toNativeSeparators(path), reason));
}

// The size it asks for may exceed a small or scaled screen: it shrinks to
// fit, and again once the window manager's frame is known, so that its title
// bar and Export all… lie on the screen.
void FramesTableWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Placement happens only on the first show; later shows keep wherever the window was left.
  if (placed_) return;
  placed_ = true;
  PlaceOnScreen(this);
  // A zero-delay timer runs once the event loop has mapped the window, when the window manager's
  // frame is known.
  QTimer::singleShot(0, this, [this] { PlaceOnScreen(this); });
}

void FramesTableWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}

}  // namespace orva
