// The window's view of any APRS station's telemetry: the designator field
// lists the stations of the latest log, and a station's run takes the grid and
// the chart with its own channels. ORVA-1 and ORVA-2 keep their built-in
// display.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QStyle>

#include "channel_chart.h"
#include "form1.h"
#include "frames_table_window.h"
#include "message_pane.h"
#include "station/station_log.h"
#include "station_run_source.h"
#include "text_decoding.h"
#include "value_grid.h"
#include "window_run_observer.h"

namespace orva {
namespace {

// The designators ORVA's own display belongs to; the first entries of the list.
constexpr int kBuiltInEntries = 2;

}  // namespace

QString Form1::Designator() const {
  // The field shows the chosen list entry, or what the user typed over it. A
  // station's entry carries its report count; the designator is its call.
  QString text = designatorBox_->currentText();
  const int entry = designatorBox_->findText(text);
  if (entry >= kBuiltInEntries && designatorBox_->itemData(entry).isValid()) {
    return designatorBox_->itemData(entry).toString();
  }
  return text;
}

void Form1::RefreshStationList(const StationList& stations) {
  // Rebuilding the list must not change what the field shows.
  const QString shown = designatorBox_->currentText();
  const QSignalBlocker blocker(designatorBox_);
  while (designatorBox_->count() > kBuiltInEntries) designatorBox_->removeItem(kBuiltInEntries);
  for (const StationSummary* s : stations.Stations()) {
    const QString call = LogText(s->call);
    if (IsBuiltInOrva(s->call)) continue;
    designatorBox_->addItem(s->reports == 1
                                ? QStringLiteral("%1 (1 report)").arg(call)
                                : QStringLiteral("%1 (%2 reports)").arg(call).arg(s->reports),
                            call);
  }
  const int entry = designatorBox_->findText(shown);
  if (entry >= 0) designatorBox_->setCurrentIndex(entry);
  designatorBox_->setEditText(shown);
  // The list is as wide as its longest entry needs, never narrower than the
  // field: "W1ABC-11 (8 reports)" is shown whole.
  QAbstractItemView* list = designatorBox_->view();
  list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

void Form1::ShowChosenCall(int entry) {
  if (entry >= kBuiltInEntries && designatorBox_->itemData(entry).isValid()) {
    designatorBox_->setEditText(designatorBox_->itemData(entry).toString());
  }
}

bool Form1::DecodeStationRun(const std::string& path, const QString& shownPath,
                             const std::string& designator) {
  WindowRunObserver run(pane_->lineLimit());
  AddRunSeparator(run, shownPath);
  StationRunSource::Request request;
  request.path = path;
  request.designator = designator;
  request.writeRaw = writeRawAction_->isChecked();
  request.writeTlm = writeTlmAction_->isChecked();
  request.showAll = showAllValues_->isChecked();
  request.files = outputFiles_;
  auto station = std::make_unique<StationRunSource>(request, run);
  RefreshStationList(station->stations());
  if (!station->found()) return false;

  run.KeepLatestLines();
  UseSource(std::move(station));
  framesTable_->SetRows({});  // the table is of ORVA's frames
  ApplyRunOutput(run);
  chart_->SetPictureSource(QString::fromStdString(designator), QFileInfo(shownPath).fileName());
  ShowRunEnd(request.showAll ? RunEnd::ShowAllSlot : RunEnd::FirstFrame);
  return true;
}

}  // namespace orva
