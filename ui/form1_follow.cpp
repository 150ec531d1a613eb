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
#include "follow_session.h"
#include "form1.h"
#include "frame_table_model.h"
#include "frames_table_window.h"
#include "message_pane.h"
#include "native_path.h"
#include "station/station_log.h"
#include "text_decoding.h"
#include "value_grid.h"
#include "vb_color.h"
#include "window_run_observer.h"

namespace orva {

namespace {

// The channel charted when the first frame arrives, as after a run.
constexpr int kFirstChannel = 1;

const QString kProgramTitle = QStringLiteral("ORVA Telemetry Decoder");

}  // namespace

void Form1::BuildFollowMenu() {
  menuFollowLog_ = new QAction(QStringLiteral("Follow Log\u2026"), this);
  menuFollowLog_->setObjectName(QStringLiteral("MenuFollowLog"));
  menuStopFollow_ = new QAction(QStringLiteral("Stop"), this);
  menuStopFollow_->setObjectName(QStringLiteral("MenuStopFollow"));
  menuStopFollow_->setShortcut(QKeySequence(Qt::Key_Escape));
  menuStopFollow_->setEnabled(false);  // until a log is followed
  mnuFile_->insertActions(menuReload_, {menuFollowLog_, menuStopFollow_});
}

void Form1::ConnectFollow() {
  connect(menuFollowLog_, &QAction::triggered, this, &Form1::FollowLogFile);
  connect(menuStopFollow_, &QAction::triggered, this, &Form1::StopFollowing);
}

void Form1::FollowLogFile() {
  if (runInProgress_ || applyingFollow_) return;
  const QString path = chooseFile_(this);
  if (!path.isEmpty()) FollowLog(path);
}

void Form1::FollowLog(const QString& path) {
  if (runInProgress_ || applyingFollow_ || path.isEmpty()) return;
  if (follow_) {
    StopFollowing();
    follow_.reset();
  }
  InitChannelTable();
  latestLog_ = path;
  menuReload_->setEnabled(true);
  station_.reset();
  SetStationLayout(false);
  ClearDisplay();
  framesTable_->SetRows({});
  stamps_.clear();
  segments_.clear();

  RunSettings settings;
  settings.designator = Designator().toStdString();
  settings.writeRaw = writeRawFile_->isChecked();
  settings.writeTlm = writeTlmFile_->isChecked();
  settings.sourceOnly = sourceOnly_->isChecked();
  // As orva-decode --follow: frames are numbered on past the list's 2,500.
  settings.numberPastLimit = true;
  latestDesignator_ = QString::fromStdString(settings.designator);
  latestSourceOnly_ = settings.sourceOnly;

  followedName_ = QFileInfo(path).fileName();
  followedFrames_ = 0;
  toldBeyondList_ = false;
  follow_ =
      std::make_unique<FollowSession>(NativePath(path), settings, *state_, pane_->lineLimit());
  AddRunSeparator(follow_->output(), path);
  connect(follow_.get(), &FollowSession::arrived, this, &Form1::ApplyFollowOutput);
  connect(follow_.get(), &FollowSession::ended, this, &Form1::StopFollowing);
  menuStopFollow_->setEnabled(true);
  ShowFollowStatus();
  follow_->Start();
}

void Form1::ApplyFollowOutput() {
  // The frame list's selection lets pending events through; a step that
  // comes among them waits for the next tick rather than nesting.
  if (!follow_ || applyingFollow_) return;
  const QScopedValueRollback applying(applyingFollow_, true);
  WindowRunObserver& out = follow_->output();
  if (out.TakeFrameListCleared()) combo1_->clear();
  if (const std::optional<QString> label = out.satelliteLabel();
      label && *label != label3_->text()) {
    ShowSatelliteLabel(*label);
  }
  for (const PanePiece& piece : out.TakePieces()) {
    pane_->AppendColoredText(piece.text, FromBgr(piece.bgr));
  }
  std::vector<FrameTableRow> rows = out.TakeTableRows();
  const QStringList frames = out.TakeFrames();
  if (rows.empty() && frames.isEmpty()) {
    ShowFollowStatus();
    return;
  }
  if (!rows.empty()) {
    followedFrames_ = rows.back().frame;
    framesTable_->AppendRows(std::move(rows));
  }
  if (!toldBeyondList_ && followedFrames_ > kMaxFrames) {
    toldBeyondList_ = true;
    pane_->AppendColoredText(
        QStringLiteral("The frame list holds %1 frames: later frames are not listed, but the "
                       "frames table and the chart go on.\n")
            .arg(kMaxFrames),
        FromBgr(WindowRunObserver::kNoticeColour));
  }
  const bool first = combo1_->count() == 0 && !frames.isEmpty();
  combo1_->addItems(frames);
  if (!frames.isEmpty()) {
    // The listed frames' receive times and the breaks between them, as a
    // run's are, for the time shown, the tips and the time axis.
    stamps_ = out.stamps();
    segments_ = ReceptionSegments(stamps_, latestDesignator_.toStdString());
  }
  int channel = kFirstChannel;
  for (int i = 0; i < kChannelCount; ++i) {
    if (grid_->row(i).option->isChecked()) channel = i;
  }
  if (first) {
    ChooseChannel(kFirstChannel);
    combo1_->setCurrentIndex(0);
    OnCombo1Click();
  } else {
    ShowFollowedHistory(channel, true);
    if (const int p = combo1_->currentIndex(); p >= 0) {
      text2_->setText(QStringLiteral("#%1/%2").arg(p + 1).arg(combo1_->count()));
    }
  }
  ShowFollowStatus();
}

// The chart of a followed log draws every frame the table holds, also those
// beyond the list's limit.
QList<ChartRow> Form1::FollowedRows(int channel) const {
  const auto& rows = framesTable_->model()->rows();
  const QString decimalPoint = QLocale().decimalPoint();
  QList<ChartRow> points;
  points.reserve(static_cast<qsizetype>(rows.size()));
  for (const FrameTableRow& row : rows) {
    ChartRow point;
    point.frame = QString::number(row.frame);
    point.present = row.record.written.test(static_cast<std::size_t>(channel));
    if (point.present) {
      point.value = row.record.Values[static_cast<std::size_t>(channel)];
      point.data = DisplayValue(point.value, decimalPoint);
    }
    if (row.frame >= 1 && std::size_t(row.frame) <= stamps_.size()) {
      const FrameStamp& stamp = stamps_[std::size_t(row.frame - 1)];
      point.segment = segments_[std::size_t(row.frame - 1)];
      if (stamp.time) point.time = double(stamp.time->seconds) + stamp.time->nanos * 1e-9;
    }
    points.append(std::move(point));
  }
  return points;
}

// newFrames: the same chart with the frames that arrived, the channels added
// beside the first kept.
void Form1::ShowFollowedHistory(int channel, bool newFrames) {
  const AxisRange shown = chart_->rowRange();
  const bool keepView = newFrames && chart_->rowCount() > 0 && !(shown == chart_->fullRowRange());
  const QList<int> charted = newFrames ? chart_->chartedChannels() : QList<int>();
  chart_->SetRows(FollowedRows(channel), channel);
  for (const int extra : charted) {
    if (extra == channel) continue;
    const ChannelInfo& info = Channels().at(static_cast<std::size_t>(extra));
    chart_->AddChannel(FollowedRows(extra), extra, QString::fromStdString(TrimmedName(info)),
                       QString::fromStdString(info.Unit));
  }
  // The user looking at a part of the pass keeps looking at it.
  if (keepView) chart_->ShowRowRange(shown);
  chart_->SetMarkedRow(combo1_->currentIndex());
}

void Form1::ShowFollowStatus() {
  const bool following = follow_ && follow_->active();
  if (!following) {
    setWindowTitle(kProgramTitle);
    text3_[1]->setText(latestLog_);
    return;
  }
  const QString status =
      QStringLiteral("Following %1 \u2014 %2 %3")
          .arg(followedName_)
          .arg(followedFrames_)
          .arg(followedFrames_ == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
  setWindowTitle(status + QStringLiteral(" \u2014 ") + kProgramTitle);
  // The path line at the window's foot is its status line while following.
  text3_[1]->setText(status);
}

void Form1::StopFollowing() {
  if (!follow_) return;
  if (applyingFollow_) {
    QTimer::singleShot(0, this, &Form1::StopFollowing);
    return;
  }
  follow_->Stop();
  ApplyFollowOutput();
  menuStopFollow_->setEnabled(false);
  ShowFollowStatus();
  RefreshPassSummary();
}

}  // namespace orva
