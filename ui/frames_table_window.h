#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QCloseEvent;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTableWidget;

namespace orva {

class FrameTableModel;
struct FrameTableRow;

// The frames table: every frame of the latest run as a row, sortable by any
// column, columns shown or hidden through the header's menu, and below it
// each channel's minimum, mean and maximum over the run. It is a window of
// its own, so that the main window keeps its designed layout beside it.
class FramesTableWindow : public QWidget {
  Q_OBJECT

 public:
  // Asks where to save; "" when cancelled. Tests put their own here.
  using SaveChooser =
      std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;

  explicit FramesTableWindow(QWidget* parent = nullptr);
  ~FramesTableWindow() override;

  void SetRows(std::vector<FrameTableRow> rows);
  void AppendRows(std::vector<FrameTableRow> rows);
  // Selects the frame's row and brings it into view, without frameChosen; a
  // frame the table does not hold clears the selection.
  void SelectFrame(long long frame);
  // The frame of the current row, -1 for none.
  long long currentFrame() const;

  // The selected rows, as the view orders them, of the shown columns:
  // tab-separated with a header line, values as the table shows them.
  QString SelectedRowsAsText() const;
  void CopySelectedRows();
  // "Export all…": the whole table as CSV, as orva-decode --columns
  // frame,time,source,sequence,status_bits,<channels> writes it.
  void ExportAll();
  void SetSaveChooser(SaveChooser chooser) { chooseSave_ = std::move(chooser); }

  FrameTableModel* model() const { return model_; }
  QTableView* view() const { return view_; }
  QMenu* columnMenu() const { return columnMenu_; }

 signals:
  // The user chose the row of this frame.
  void frameChosen(long long frame);
  // The user closed the window.
  void closed();
  // An export went wrong; the text says what, in the program's voice.
  void saveFailed(const QString& message);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The keys of the two tables that Qt's item views keep to their cells.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildColumnMenu();
  // The header's menu at the column of the current cell, for the keyboard.
  void PopUpColumnMenu();
  void ShowColumn(int column, bool shown);
  void FillSummary();
  void OnCurrentRowChanged();

  FrameTableModel* model_ = nullptr;
  QSortFilterProxyModel* sorted_ = nullptr;
  QTableView* view_ = nullptr;
  QTableWidget* summary_ = nullptr;
  QPushButton* exportAll_ = nullptr;
  QMenu* columnMenu_ = nullptr;
  int menuColumn_ = 0;  // the column the header's menu was opened at
  SaveChooser chooseSave_;
  bool selecting_ = false;
  bool placed_ = false;  // the window, not the user, moves the selection
};

}  // namespace orva
