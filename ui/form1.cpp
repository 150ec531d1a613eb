#include "form1.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <limits>

#include "appearance.h"
#include "channel_chart.h"
#include "chart_axis.h"
#include "decoder/channel_table.h"
#include "decoder/decode_run.h"
#include "face_diagram.h"
#include "frame_source.h"
#include "frame_table_model.h"
#include "frames_table_window.h"
#include "info/info_dialog.h"
#include "log_file_dialog.h"
#include "message_pane.h"
#include "native_path.h"
#include "orva_run_source.h"
#include "station/station_log.h"
#include "station/station_telemetry.h"
#include "station_view.h"
#include "text_decoding.h"
#include "value_box.h"
#include "value_grid.h"
#include "vb_color.h"
#include "window_placement.h"
#include "window_run_observer.h"

namespace orva {

namespace {

// The channel every run charts at its end.
constexpr int kRunChannel = 1;

// The hourglass for the length of a run, also when the run ends early.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A line edit silently drops what lies beyond its maximum length. Raising the
// limit is no cure: a line edit lays out its whole text, some 70 bytes for each
// character, so a 16 MB report would take a gigabyte. The cut is marked instead.
QString CutToLength(QString text, int length) {
  if (text.size() <= length) return text;
  qsizetype keep = length - 1;
  if (text[keep - 1].isHighSurrogate()) --keep;
  text.truncate(keep);
  text.append(QChar(0x2026));
  return text;
}

// A control named for screen readers is spoken by that name alone; what it
// shows must then be part of the name, or the reader never says it.
QString SpokenWithText(QStringView what, const QString& shown) {
  const QString text = shown.simplified();
  return text.isEmpty() ? what.toString() : what.toString() + QStringLiteral(": ") + text;
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QMainWindow(parent),
      state_(std::make_unique<orva::DecoderState>()),
      source_(std::make_unique<OrvaRunSource>(*state_)),
      chooseFile_([](QWidget* parent) { return ChooseLogFile(parent); }),
      chooseFollowed_(
          [](QWidget* parent) { return ChooseLogFile(parent, QStringLiteral("Follow Log")); }) {
  buildLayout();
  connectSignals();
  Load();
  resize(DefaultSize());
  PlaceOnScreen(this);
}

Form1::~Form1() = default;

void Form1::connectSignals() {
  connect(openAction_, &QAction::triggered, this, &Form1::OpenTextFile);
  connect(reloadAction_, &QAction::triggered, this, &Form1::ReloadLogFile);
  connect(appearanceGroup_, &QActionGroup::triggered, this, &Form1::ChooseAppearance);
  connect(exitAction_, &QAction::triggered, this, &Form1::ExitProgram);
  connect(exitButton_, &QPushButton::clicked, this, &Form1::ExitProgram);
  connect(infoAction_, &QAction::triggered, this, [] { ShowInfoDialog(); });
  // Only the user's edits of the field: a choice from the list, or the
  // program setting the field, runs no handler.
  connect(designatorBox_->lineEdit(), &QLineEdit::textEdited, this, &Form1::OnDesignatorEdited);
  designatorBox_->lineEdit()->installEventFilter(this);
  // Every pick of the user, also of the entry already chosen; the run's own
  // selection calls the handler itself.
  connect(frameList_, &QComboBox::activated, this, &Form1::OnFrameChosen);
  for (int i = 0; i < orva::kChannelCount; ++i) {
    connect(grid_->row(i).option, &QRadioButton::clicked, this, [this, i] { OnChannelChosen(i); });
  }
  connect(stationView_, &StationView::channelChosen, this, &Form1::ChooseChannel);
  connect(designatorBox_, &QComboBox::currentIndexChanged, this, &Form1::ShowChosenCall);
  // A click on the chart picks its frame as the user's own pick in the list
  // does, and the chart marks whichever frame the list holds chosen.
  connect(chart_, &ChannelChart::rowChosen, this, [this](int row) {
    // A followed log's chart goes on past the list's last entry.
    if (row >= frameList_->count()) return;
    frameList_->setCurrentIndex(row);
    emit frameList_->activated(row);
  });
  connect(frameList_, &QComboBox::currentIndexChanged, chart_, &ChannelChart::SetMarkedRow);
  WatchChannelButtons();
  connect(chart_, &ChannelChart::saveFailed, this, [this](const QString& message) {
    pane_->AppendColoredText(message, FromBgr(WindowRunObserver::kMessageColour));
  });
  ConnectViews();
  ConnectFollow();
}

void Form1::Load() {
  InitChannelTable();
  designatorBox_->addItems({QStringLiteral("ORVA-1"), QStringLiteral("ORVA-2")});
  designatorBox_->setCurrentIndex(0);
  faceDiagram_->DrawFaceDiagram(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
}

void Form1::InitChannelTable() {
  const orva::ChannelTable& channels = orva::Channels();
  for (int i = 0; i < orva::kChannelCount; ++i) {
    const orva::ChannelInfo& channel = channels[static_cast<std::size_t>(i)];
    grid_->SetCaptions(i, QString::fromStdString(channel.Name),
                       QString::fromStdString(channel.Unit));
  }
  grid_->SetValue(0, QString());
  grid_->SetValue(1, QString());
}

void Form1::OpenTextFile() {
  // The selection handling at the end of a run lets pending events through;
  // a second command among them must not start a run inside the first, nor
  // end a followed log inside the handling of what it just read.
  if (runInProgress_ || applyingFollow_) return;
  OpenLogFile(chooseFile_(this));
}

void Form1::OpenLogFile(const QString& path) {
  if (runInProgress_ || applyingFollow_) return;
  StopFollowing();
  InitChannelTable();
  pathBox_->setText(path);
  if (path.isEmpty()) return;
  latestLog_ = path;
  RememberLogFolder(path);
  reloadAction_->setEnabled(true);
  DecodeLogFile(path);
}

void Form1::ReloadLogFile() {
  if (runInProgress_ || applyingFollow_ || latestLog_.isEmpty()) return;
  OpenLogFile(latestLog_);
}

void Form1::DecodeLogFile(const QString& path) {
  const QScopedValueRollback running(runInProgress_, true);
  WaitCursor wait;

  orva::RunSettings settings;
  settings.designator = Designator().toStdString();
  const std::string native = NativePath(path);
  latestDesignator_ = QString::fromStdString(settings.designator);
  latestSourceOnly_ = sourceOnlyAction_->isChecked();
  // A named pipe or /dev/zero would hold the window for ever: only a regular
  // file is read, and the run below says what else it is.
  const bool regular = IsRegularFile(native);
  // ORVA's run lists the log's stations as it reads it, so that a long log is
  // read once; any other designator may be a station, whose run reads the log
  // itself and lists them.
  const bool orvaRun = orva::IsBuiltInOrva(settings.designator);
  if (regular && !orvaRun && DecodeStationRun(native, path, settings.designator)) {
    RefreshPassSummary();
    return;
  }
  settings.showAll = showAllValues_->isChecked();
  settings.writeRaw = writeRawAction_->isChecked();
  settings.writeTlm = writeTlmAction_->isChecked();
  settings.regularLogOnly = true;
  settings.sourceOnly = sourceOnlyAction_->isChecked();

  WindowRunObserver run(pane_->lineLimit());
  if (regular && orvaRun) run.ListStations();
  AddRunSeparator(run, path);
  const orva::RunResult result = orva::DecodeLogFile(
      native, settings, *state_, run, outputFiles_ != nullptr ? *outputFiles_ : orva::DiskFiles());
  if (regular && orvaRun) RefreshStationList(run.stations());
  run.KeepLatestLines();
  // An unreadable log leaves the frame list, and with it the frames shown,
  // as they were.
  if (run.frameListCleared()) {
    UseSource(std::make_unique<OrvaRunSource>(*state_, run, settings.designator));
  } else {
    ShowSourceChannels();
  }
  // The table first, so that the frame list's first entry selects its row.
  if (result.end != orva::RunEnd::LogUnreadable) framesTable_->SetRows(run.TakeTableRows());
  ApplyRunOutput(run);
  if (result.end != orva::RunEnd::LogUnreadable) {
    chart_->SetPictureSource(QString::fromStdString(settings.designator),
                             QFileInfo(path).fileName());
  }
  ShowRunEnd(result.end);
  RefreshPassSummary();
}

void Form1::ShowRunEnd(RunEnd end) {
  const int channel = source_->FirstChannel();
  switch (end) {
    case orva::RunEnd::FirstFrame:
      // The chart first: the selection handling lets pending events through
      // (keys in the frame list, a channel button), and whatever they choose
      // must not be drawn over afterwards.
      ChooseChannel(channel);
      frameList_->setCurrentIndex(0);
      OnFrameChosen();
      break;
    case orva::RunEnd::ShowAllSlot:
      // The frame list is empty: no entry is chosen, and the chart of the
      // listed frames has no rows.
      positionBox_->clear();
      frameTime_->clear();
      ShowRecord(0);
      ChooseChannel(channel);
      break;
    case orva::RunEnd::NoFrames:
      // The records were emptied with the frame list; what the display held
      // belonged to an earlier run.
      ClearDisplay();
      ChooseChannel(channel);
      break;
    case orva::RunEnd::LogUnreadable:
      break;  // nothing was touched, and the message said why
  }
}

// Several runs' lines in one pane read as one log without a line between.
// The separator starts a line of its own, also after a message without a
// line feed.
void Form1::AddRunSeparator(WindowRunObserver& run, const QString& path) const {
  run.Separator(pane_->document()->lastBlock().length() > 1,
                QStringLiteral("\u2500\u2500 %1   %2 \u2500\u2500")
                    .arg(QFileInfo(path).fileName(), QDateTime::currentDateTime().toString(
                                                         QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

void Form1::ClearDisplay() {
  positionBox_->clear();
  frameTime_->clear();
  reportBox_->clear();
  for (int i = 0; i < orva::kChannelCount; ++i) grid_->SetValue(i, QString());
}

void Form1::ApplyRunOutput(const WindowRunObserver& run) {
  // A run that read the log names its own satellite, or none when no line
  // was accepted; an unreadable log leaves the display as it was.
  if (run.frameListCleared()) {
    ShowSatelliteLabel(run.satelliteLabel().value_or(QString()));
    frameList_->clear();
  }
  frameList_->addItems(run.frames());
  // A run of as many lines as the pane keeps pushes every older line out;
  // emptying the pane first gives the same text without trimming a full pane
  // line by line, which would cost seconds and a second pane's memory.
  if (pane_->lineLimit() > 0 && run.lineFeeds() >= pane_->lineLimit()) pane_->clear();
  qsizetype added = 0;
  qsizetype firstMessage = -1;
  for (const PanePiece& piece : run.pieces()) {
    if (piece.bgr == WindowRunObserver::kMessageColour && firstMessage < 0) firstMessage = added;
    pane_->AppendColoredText(piece.text, FromBgr(piece.bgr));
    added += piece.text.size();
  }
  // A problem told at the start of a long run would be far above the pane's
  // two lines; the first one comes into view instead of the last line. The
  // pane drops old lines from its top only, so counting from its end holds.
  if (firstMessage >= 0) {
    const qsizetype fromEnd = added - firstMessage;
    pane_->ScrollToPosition(pane_->document()->characterCount() - 1 - int(fromEnd));
  }
}

void Form1::UseSource(std::unique_ptr<FrameSource> source) {
  source_ = std::move(source);
  connect(source_.get(), &FrameSource::arrived, this, &Form1::ApplyLiveArrivals);
  connect(source_.get(), &FrameSource::ended, this, &Form1::StopFollowing);
  ShowSourceChannels();
}

void Form1::ShowSourceChannels() {
  faceDiagram_->setVisible(source_->ShowsFaceDiagram());
  // A source with a view of its own hides the grid, which goes on holding its
  // channels for the chart and the keys.
  const bool ownView = source_->ShowsOwnChannelView();
  stationView_->setVisible(ownView);
  if (ownView) stationView_->SetChannels(*source_);
  for (int i = 0; i < orva::kChannelCount; ++i) {
    const ChannelCaption caption = source_->Caption(i);
    const ChannelRow& row = grid_->row(i);
    row.option->setEnabled(caption.used);
    row.option->setVisible(!ownView);
    row.name->setVisible(!ownView);
    row.value->setVisible(!ownView);
    row.unit->setVisible(!ownView);
    // A value shown under other captions belongs to other channels.
    if (row.name->text() == caption.name && row.unit->text() == caption.unit) continue;
    grid_->SetCaptions(i, caption.name, caption.unit);
    grid_->SetValue(i, QString());
  }
}

void Form1::OnFrameChosen() {
  const int p = frameList_->currentIndex();
  if (p < 0) return;
  positionBox_->setText(QStringLiteral("#%1/%2").arg(p + 1).arg(frameList_->count()));
  ShowFrameTime(frameList_->itemText(p).toInt());
  ShowRecord(frameList_->itemText(p).toInt());
  QCoreApplication::processEvents();
  // The events let through may have moved the list without a pick of the
  // user's (the list's own keys do pick); the display follows the list.
  const int now = frameList_->currentIndex();
  if (now != p && now >= 0) {
    positionBox_->setText(QStringLiteral("#%1/%2").arg(now + 1).arg(frameList_->count()));
    ShowFrameTime(frameList_->itemText(now).toInt());
    ShowRecord(frameList_->itemText(now).toInt());
  }
}

void Form1::ShowFrameTime(int slot) {
  QString text;
  if (const FrameStamp* stamp = source_->Stamp(slot); stamp != nullptr && stamp->time) {
    text = ClockText(double(stamp->time->seconds), true) + QStringLiteral(" UTC");
  }
  frameTime_->setText(text);
  frameTime_->setAccessibleName(SpokenWithText(u"Receive time of the frame shown", text));
}

void Form1::ShowRecord(int slot) {
  const std::optional<ShownFrame> frame = source_->Frame(slot);
  if (!frame) return;
  for (int i = 0; i < orva::kChannelCount; ++i) {
    grid_->SetValue(i, frame->values[static_cast<std::size_t>(i)]);
  }
  stationView_->SetFrame(*frame);
  reportBox_->setText(CutToLength(frame->report, reportBox_->maxLength()));
  reportBox_->setCursorPosition(0);
}

void Form1::OnChannelChosen(int channel) {
  grid_->Highlight(channel);
  ShowChannelHistory(channel);
}

// The channel a run charts is also the one whose button is checked and whose
// box is yellow: the grid never names another channel than the chart.
void Form1::ChooseChannel(int channel) {
  grid_->row(channel).option->setChecked(true);
  OnChannelChosen(channel);
}

void Form1::ShowChannelHistory(int channel) {
  const ChannelCaption caption = source_->Caption(channel);
  historyFrame_->setTitle(
      QStringLiteral(" Channel #%1   %2   Unit: %3 ").arg(channel).arg(caption.name, caption.unit));
  historyFrame_->setAccessibleName(SpokenWithText(kChannelHistoryName, historyFrame_->title()));
  chart_->SetRows(source_->HistoryRows(channel), channel, caption.name, caption.unit);
  chart_->SetMarkedRow(frameList_->currentIndex());
  stationView_->SetChosen(channel);
}

void Form1::OnDesignatorEdited(const QString& text) {
  ShowSatelliteLabel(text);
}

void Form1::ShowSatelliteLabel(const QString& text) {
  satelliteLabel_->setText(text);
  satelliteLabel_->setAccessibleName(SpokenWithText(kSatelliteLabelName, text));
}

void Form1::ChooseAppearance(QAction* item) {
  const auto appearance = static_cast<Appearance>(item->data().toInt());
  StoreAppearance(appearance);
  ApplyAppearance(appearance);
}

// The position box is drawn in the desktop's button colours, which change
// with the appearance; the other boxes keep colours of their own.
void Form1::FollowPalette() {
  QPalette colours = positionBox_->palette();
  colours.setColor(QPalette::Base, palette().color(QPalette::Button));
  colours.setColor(QPalette::Window, palette().color(QPalette::Button));
  colours.setColor(QPalette::Text, palette().color(QPalette::ButtonText));
  colours.setColor(QPalette::WindowText, palette().color(QPalette::ButtonText));
  positionBox_->setPalette(colours);
}

void Form1::ExitProgram() {
  exiting_ = true;
  // The side files of a followed log are completed, as when --follow stops.
  // At once, also amid a step that shows new frames: there is no later.
  source_->Stop();
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

}  // namespace orva
