// The View menu's windows beside the main one: the frames table and the pass
// summary of the latest run.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "form1.h"
#include "frames_table_window.h"
#include "message_pane.h"
#include "native_path.h"
#include "pass_summary_dialog.h"
#include "program_settings.h"
#include "station/log_stats_run.h"
#include "text_decoding.h"
#include "vb_color.h"
#include "window_run_observer.h"

namespace orva {

namespace {

const QString kFramesTableShownKey = QStringLiteral("View/framesTable");

}  // namespace

void Form1::BuildViewMenu() {
  viewMenu_ = new QMenu(QStringLiteral("&View"), this);
  viewMenu_->setObjectName(QStringLiteral("MnuView"));
  menuBar()->insertMenu(infoAction_, viewMenu_);
  framesTableAction_ = viewMenu_->addAction(QStringLiteral("Frames table"));
  framesTableAction_->setObjectName(QStringLiteral("ViewFramesTable"));
  framesTableAction_->setCheckable(true);
  // Shown again at the next start when it was open at the end of this one.
  framesTableAction_->setChecked(ProgramSettings()->value(kFramesTableShownKey, false).toBool());
  passSummaryAction_ = viewMenu_->addAction(QStringLiteral("Pass summary"));
  passSummaryAction_->setObjectName(QStringLiteral("ViewPassSummary"));
  framesTable_ = new FramesTableWindow(this);
}

void Form1::ConnectViews() {
  connect(framesTableAction_, &QAction::toggled, this, &Form1::ShowFramesTable);
  connect(framesTable_, &FramesTableWindow::closed, this, [this] {
    if (!exiting_) framesTableAction_->setChecked(false);
  });
  connect(framesTable_, &FramesTableWindow::frameChosen, this, &Form1::ChooseTableFrame);
  connect(frameList_, &QComboBox::currentIndexChanged, this, [this](int index) {
    framesTable_->SelectFrame(index >= 0 ? frameList_->itemText(index).toLongLong() : -1);
  });
  connect(framesTable_, &FramesTableWindow::saveFailed, this, [this](const QString& message) {
    pane_->AppendColoredText(message, FromBgr(WindowRunObserver::kMessageColour));
  });
  connect(passSummaryAction_, &QAction::triggered, this, &Form1::ShowPassSummary);
}

void Form1::ShowFramesTable(bool shown) {
  if (!exiting_) ProgramSettings()->setValue(kFramesTableShownKey, shown);
  if (!shown) {
    framesTable_->hide();
    return;
  }
  framesTable_->show();
  framesTable_->raise();
}

// A row chosen in the table chooses its frame as the user's pick in the list
// does. Frames beyond the list's limit have no entry and choose nothing.
void Form1::ChooseTableFrame(long long frame) {
  int index = static_cast<int>(frame) - 1;
  if (index < 0 || index >= frameList_->count() ||
      frameList_->itemText(index) != QString::number(frame)) {
    index = frameList_->findText(QString::number(frame));
  }
  if (index < 0 || index == frameList_->currentIndex()) return;
  frameList_->setCurrentIndex(index);
  emit frameList_->activated(index);
}

void Form1::ShowPassSummary() {
  if (passSummary_ == nullptr) passSummary_ = new PassSummaryDialog(this);
  passSummary_->show();
  RefreshPassSummary();
  passSummary_->raise();
  passSummary_->activateWindow();
}

// The log is read again, as orva-decode --stats reads it: its summary counts
// every report, also those beyond the frames the list keeps. Only an open
// summary is brought up to date: reading a long log again takes a moment.
void Form1::RefreshPassSummary() {
  if (passSummary_ == nullptr || !passSummary_->isVisible()) return;
  if (latestLog_.isEmpty()) {
    passSummary_->SetSummary(QString(), QStringLiteral("No log has been decoded yet.\n"));
    return;
  }
  RunSettings settings;
  settings.designator = latestDesignator_.toStdString();
  settings.sourceOnly = latestSourceOnly_;
  settings.regularLogOnly = true;
  StatsSettings statsSettings;
  statsSettings.designator = settings.designator;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const LogSummary summary = SummariseLog(NativePath(latestLog_), settings, statsSettings);
  QApplication::restoreOverrideCursor();
  const QString text = summary.run.end == RunEnd::LogUnreadable
                           ? LogText(summary.messages)
                           : LogText(summary.stats->Text(summary.run));
  passSummary_->SetSummary(QFileInfo(latestLog_).fileName(), text);
}

}  // namespace orva
