#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "decoder/record_store.h"
#include "station/frame_continuity.h"

class QAction;
class QActionGroup;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QShowEvent;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace orva {

class ChannelChart;
struct ChartRow;
class StationList;
class StationView;
struct StationLogResult;
class FaceDiagram;
class FollowSession;
class FramesTableWindow;
class PassSummaryDialog;
class MessagePane;
class OutputFileFactory;
class ValueGrid;
class WindowRunObserver;

// The main window. It owns the decoder's state for the life of the program,
// every control, and all wiring between them. Form1, its controls' objectNames
// (Combo1, Text2, ...), ShowRecord, ShowChannelHistory, Load, InitChannelTable
// and DecodeLogFile are fixed names and keep their form, as do buildLayout()
// and connectSignals(), the one place the parts are laid out and the one place
// they are wired (README, Contributing).
class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  // Asks the user for a log; "" when cancelled. Tests put their own here.
  using FileChooser = std::function<QString(QWidget* parent)>;

  explicit Form1(QWidget* parent = nullptr);
  ~Form1() override;

  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  // Where runs write their side files (not owned); null for the disk. Tests put
  // failing files here: they run as root, so permissions cannot stop a write.
  void SetOutputFiles(OutputFileFactory* files) { outputFiles_ = files; }

  // "Open Text File": the dialog, then OpenLogFile with its answer.
  void OpenTextFile();
  // The command's steps after the dialog; an empty path starts no run.
  void OpenLogFile(const QString& path);
  // "Reload": the latest log again, with the settings as they are now.
  void ReloadLogFile();

  void ShowRecord(int slot);
  void ShowChannelHistory(int channel);

  const orva::DecoderState& decoderState() const { return *state_; }
  // The size the window opens at where the screen has room for it: the
  // layout as designed, below the menu bar.
  QSize DefaultSize() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildLayout();
  void BuildMenus();
  void BuildTabOrder();
  void connectSignals();
  void OpenDroppedLog(const QString& path);
  void ClearDisplay();
  void Load();

  void InitChannelTable();
  void DecodeLogFile(const QString& path);
  void ApplyRunOutput(const WindowRunObserver& run);
  QString Designator() const;
  // A designator that is a station with telemetry in the log: its channels
  // take the grid and the chart. False when the log holds none of its
  // reports (ORVA's run follows). The designator list is refreshed either way.
  bool DecodeStationRun(const std::string& path, const std::string& designator);
  void RefreshStationList(const StationList& stations);
  // The field, as narrow as "ORVA-1" needs, shows a chosen station's call
  // whole; its list entry shows the report count beside it.
  void ShowChosenCall(int entry);
  void SetStationLayout(bool station);
  void ShowStationRecord(int slot);
  void ShowStationHistory(int channel);
  void StationChannelName(int channel, QString& name, QString& unit) const;
  QList<ChartRow> StationHistoryRows(int channel) const;
  // The channel's rows over the frame list, for the chart.
  QList<ChartRow> HistoryRows(int channel) const;
  void WatchChannelButtons();
  // Adds the channel to the chart beside the charted ones, or takes it away.
  void ToggleChartChannel(int channel);
  void OnCombo1Click();
  void ShowFrameTime(int slot);
  void OnOption1Click(int channel);
  void ChooseChannel(int channel);
  void AddRunSeparator(WindowRunObserver& run, const QString& path) const;
  void OnCombo2Change(const QString& text);
  void ShowSatelliteLabel(const QString& text);
  void ExitProgram();
  void ChooseAppearance(QAction* item);
  void FollowPalette();
  // The View menu: the frames table and the pass summary, windows of their own.
  void BuildViewMenu();
  void ConnectViews();
  void ShowFramesTable(bool shown);
  void ChooseTableFrame(long long frame);
  void ShowPassSummary();
  void RefreshPassSummary();
  // File → Follow Log…: a log read on as it grows, until Stop.
  void BuildFollowMenu();
  void ConnectFollow();
  void FollowLogFile();
  void FollowLog(const QString& path);
  void ApplyFollowOutput();
  void ShowFollowStatus();
  // keepView: new frames of the charted channel leave a zoomed view as it is.
  void ShowFollowedHistory(int channel, bool newFrames = false);
  QList<ChartRow> FollowedRows(int channel) const;
  void StopFollowing();

  // What screen readers call the satellite label and the chart's frame.
  static constexpr QStringView kSatelliteLabelName = u"Satellite of the accepted lines";
  static constexpr QStringView kChannelHistoryName = u"Channel history";

  std::unique_ptr<orva::DecoderState> state_;
  // The latest run's station, when it was not ORVA's; null otherwise.
  std::unique_ptr<StationLogResult> station_;
  FileChooser chooseFile_;
  OutputFileFactory* outputFiles_ = nullptr;
  bool runInProgress_ = false;
  QString latestLog_;  // the log of the latest run, for "Reload"
  // Of the latest run's listed frame n, entry n - 1: its reception, and the
  // stretch of unbroken reception it belongs to.
  std::vector<FrameStamp> stamps_;
  std::vector<int> segments_;
  bool placed_ = false;

  QMenu* mnuFile_ = nullptr;
  QMenu* mnuSettings_ = nullptr;
  QAction* menuTextFileOpen_ = nullptr;
  QAction* menuReload_ = nullptr;
  QAction* menuFileExit_ = nullptr;
  QAction* sourceOnly_ = nullptr;
  QMenu* mnuAppearance_ = nullptr;
  QActionGroup* appearanceGroup_ = nullptr;
  QAction* writeRawFile_ = nullptr;
  QAction* writeTlmFile_ = nullptr;
  QAction* mnuInfo_ = nullptr;
  QAction* menuFollowLog_ = nullptr;
  QAction* menuStopFollow_ = nullptr;
  QMenu* mnuView_ = nullptr;
  QAction* viewFramesTable_ = nullptr;
  QAction* viewPassSummary_ = nullptr;

  QFrame* line1_ = nullptr;
  QFrame* line2_ = nullptr;
  QLineEdit* text3_[2] = {};
  QComboBox* combo2_ = nullptr;
  QComboBox* combo1_ = nullptr;
  QLineEdit* text2_ = nullptr;
  QLabel* frameTime_ = nullptr;  // the receive time of the frame shown
  QGroupBox* frame2_ = nullptr;
  QGroupBox* frame1_ = nullptr;
  std::unique_ptr<ValueGrid> grid_;
  // A station's channels, in the grid's place during its runs.
  StationView* stationView_ = nullptr;
  QLabel* label3_ = nullptr;
  FaceDiagram* picture1_ = nullptr;
  ChannelChart* chart_ = nullptr;
  MessagePane* pane_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QPushButton* commandExit_ = nullptr;
  FramesTableWindow* framesTable_ = nullptr;
  PassSummaryDialog* passSummary_ = nullptr;
  // What the latest run looked for, for its pass summary.
  QString latestDesignator_;
  bool latestSourceOnly_ = false;
  bool exiting_ = false;
  // The followed log, also after Stop until the next log is opened: the
  // chart then draws from the frames table, which goes on past the list.
  std::unique_ptr<FollowSession> follow_;
  QString followedName_;
  long long followedFrames_ = 0;
  bool toldBeyondList_ = false;
  bool applyingFollow_ = false;  // windows closing now are not the user's choice to keep
};

}  // namespace orva
