// File → Follow Log…: the window's face on a log that grows while it is
// read. New frames join the frame list, the frames table and the chart as
// they arrive; the pane appends their lines.

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>

#include "channel_chart.h"
#include "decoder/channel_table.h"
#include "followed_log_source.h"
#include "form1.h"
#include "frame_table_model.h"
#include "frames_table_window.h"
#include "log_file_dialog.h"
#include "message_pane.h"
#include "native_path.h"
#include "station/station_log.h"
#include "text_decoding.h"
#include "value_grid.h"
#include "vb_color.h"
#include "window_run_observer.h"

namespace orva {

namespace {

const QString kProgramTitle = QStringLiteral("ORVA Telemetry Decoder");

}  // namespace

void Form1::BuildFollowMenu() {
  followAction_ = new QAction(QStringLiteral("Follow Log\u2026"), this);
  followAction_->setObjectName(QStringLiteral("MenuFollowLog"));
  stopFollowAction_ = new QAction(QStringLiteral("Stop"), this);
  stopFollowAction_->setObjectName(QStringLiteral("MenuStopFollow"));
  stopFollowAction_->setShortcut(QKeySequence(Qt::Key_Escape));
  stopFollowAction_->setEnabled(false);  // until a log is followed
  fileMenu_->insertActions(reloadAction_, {followAction_, stopFollowAction_});
}

void Form1::ConnectFollow() {
  connect(followAction_, &QAction::triggered, this, &Form1::FollowLogFile);
  connect(stopFollowAction_, &QAction::triggered, this, &Form1::StopFollowing);
}

void Form1::FollowLogFile() {
  if (runInProgress_ || applyingFollow_) return;
  const QString path = chooseFollowed_(this);
  if (!path.isEmpty()) FollowLog(path);
}

void Form1::FollowLog(const QString& path) {
  if (runInProgress_ || applyingFollow_ || path.isEmpty()) return;
  StopFollowing();
  InitChannelTable();
  latestLog_ = path;
  RememberLogFolder(path);
  reloadAction_->setEnabled(true);

  RunSettings settings;
  settings.designator = Designator().toStdString();
  settings.writeRaw = writeRawAction_->isChecked();
  settings.writeTlm = writeTlmAction_->isChecked();
  settings.sourceOnly = sourceOnlyAction_->isChecked();
  // As orva-decode --follow: frames are numbered on past the list's 2,500.
  settings.numberPastLimit = true;
  latestDesignator_ = QString::fromStdString(settings.designator);
  latestSourceOnly_ = settings.sourceOnly;

  auto followed =
      std::make_unique<FollowedLogSource>(NativePath(path), QFileInfo(path).fileName(), settings,
                                          *state_, pane_->lineLimit(), *framesTable_->model());
  FollowedLogSource& log = *followed;
  AddRunSeparator(log.output(), path);
  UseSource(std::move(followed));
  ClearDisplay();
  framesTable_->SetRows({});
  stopFollowAction_->setEnabled(true);
  ShowLiveStatus();
  log.Start();
}

void Form1::ApplyLiveArrivals() {
  // The frame list's selection lets pending events through; a step that
  // comes among them waits for the next tick rather than nesting.
  if (applyingFollow_) return;
  const QScopedValueRollback applying(applyingFollow_, true);
  LiveArrivals arrivals = source_->TakeArrivals();
  if (arrivals.frameListCleared) frameList_->clear();
  if (arrivals.satelliteLabel && *arrivals.satelliteLabel != satelliteLabel_->text()) {
    ShowSatelliteLabel(*arrivals.satelliteLabel);
  }
  for (const PanePiece& piece : arrivals.pieces) {
    pane_->AppendColoredText(piece.text, FromBgr(piece.bgr));
  }
  const QStringList& frames = arrivals.listedFrames;
  if (arrivals.tableRows.empty() && frames.isEmpty()) {
    ShowLiveStatus();
    return;
  }
  if (!arrivals.tableRows.empty()) framesTable_->AppendRows(std::move(arrivals.tableRows));
  const bool first = frameList_->count() == 0 && !frames.isEmpty();
  frameList_->addItems(frames);
  int channel = source_->FirstChannel();
  for (int i = 0; i < kChannelCount; ++i) {
    if (grid_->row(i).option->isChecked()) channel = i;
  }
  if (first) {
    ChooseChannel(source_->FirstChannel());
    frameList_->setCurrentIndex(0);
    OnFrameChosen();
  } else {
    ChartArrivals(channel);
    if (const int p = frameList_->currentIndex(); p >= 0) {
      positionBox_->setText(QStringLiteral("#%1/%2").arg(p + 1).arg(frameList_->count()));
    }
  }
  ShowLiveStatus();
}

void Form1::ChartArrivals(int channel) {
  const AxisRange shown = chart_->rowRange();
  const bool keepView = chart_->rowCount() > 0 && !(shown == chart_->fullRowRange());
  const QList<int> charted = chart_->chartedChannels();
  const ChannelCaption caption = source_->Caption(channel);
  chart_->SetRows(source_->HistoryRows(channel), channel, caption.name, caption.unit);
  for (const int extra : charted) {
    if (extra == channel) continue;
    const ChannelCaption added = source_->Caption(extra);
    chart_->AddChannel(source_->HistoryRows(extra), extra, added.name.trimmed(), added.unit);
  }
  // The user looking at a part of the pass keeps looking at it.
  if (keepView) chart_->ShowRowRange(shown);
  chart_->SetMarkedRow(frameList_->currentIndex());
}

void Form1::ShowLiveStatus() {
  const QString status = source_->Status();
  if (status.isEmpty()) {
    setWindowTitle(kProgramTitle);
    pathBox_->setText(latestLog_);
    return;
  }
  setWindowTitle(status + QStringLiteral(" \u2014 ") + kProgramTitle);
  // The path line at the window's foot is its status line while following.
  pathBox_->setText(status);
}

void Form1::StopFollowing() {
  // Only a log being followed has anything to stop.
  if (!stopFollowAction_->isEnabled()) return;
  if (applyingFollow_) {
    QTimer::singleShot(0, this, &Form1::StopFollowing);
    return;
  }
  source_->Stop();
  ApplyLiveArrivals();
  stopFollowAction_->setEnabled(false);
  ShowLiveStatus();
  RefreshPassSummary();
}

}  // namespace orva
