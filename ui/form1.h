#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "decoder/decode_run.h"
#include "decoder/record_store.h"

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
class StationList;
class StationView;
class FaceDiagram;
class FrameSource;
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
// they are wired (README, Contributing). The members holding the controls are
// named for what they hold; each one's objectName is given where it is built.
class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  // Asks the user for a log; "" when cancelled. Tests put their own here.
  using FileChooser = std::function<QString(QWidget* parent)>;

  explicit Form1(QWidget* parent = nullptr);
  ~Form1() override;

  // Both for "Open Text File" and for "Follow Log…".
  void SetFileChooser(FileChooser chooser) {
    chooseFollowed_ = chooser;
    chooseFile_ = std::move(chooser);
  }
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
  // A designator that is a station with telemetry in the log: its channels
  // take the grid and the chart. False when the log holds none of its
  // reports (ORVA's run follows). The designator list is refreshed either way.
  bool DecodeStationRun(const std::string& path, const QString& shownPath,
                        const std::string& designator);
  // What a run ended with, shown: the first frame, the gathered frame or none.
  void ShowRunEnd(RunEnd end);
  void ApplyRunOutput(const WindowRunObserver& run);
  QString Designator() const;
  void RefreshStationList(const StationList& stations);
  // The frames shown from now on, and the grid's captions for their channels.
  void UseSource(std::unique_ptr<FrameSource> source);
  void ShowSourceChannels();
  // The field, as narrow as "ORVA-1" needs, shows a chosen station's call
  // whole; its list entry shows the report count beside it.
  void ShowChosenCall(int entry);
  void WatchChannelButtons();
  // Adds the channel to the chart beside the charted ones, or takes it away.
  void ToggleChartChannel(int channel);
  void OnFrameChosen();
  void ShowFrameTime(int slot);
  void OnChannelChosen(int channel);
  void ChooseChannel(int channel);
  void AddRunSeparator(WindowRunObserver& run, const QString& path) const;
  void OnDesignatorEdited(const QString& text);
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
  // What a live source received, shown.
  void ApplyLiveArrivals();
  void ShowLiveStatus();
  // The chart of the charted channels again with the frames that arrived;
  // a zoomed view is left as it is.
  void ChartArrivals(int channel);
  void StopFollowing();

  // What screen readers call the satellite label and the chart's frame.
  static constexpr QStringView kSatelliteLabelName = u"Satellite of the accepted lines";
  static constexpr QStringView kChannelHistoryName = u"Channel history";

  std::unique_ptr<orva::DecoderState> state_;
  // What the display shows the frames of: the latest run or followed log.
  std::unique_ptr<FrameSource> source_;
  FileChooser chooseFile_;
  FileChooser chooseFollowed_;
  OutputFileFactory* outputFiles_ = nullptr;
  bool runInProgress_ = false;
  QString latestLog_;  // the log of the latest run, for "Reload"
  bool placed_ = false;

  QMenu* fileMenu_ = nullptr;
  QMenu* settingsMenu_ = nullptr;
  QAction* openAction_ = nullptr;
  QAction* reloadAction_ = nullptr;
  QAction* exitAction_ = nullptr;
  QAction* sourceOnlyAction_ = nullptr;
  QMenu* appearanceMenu_ = nullptr;
  QActionGroup* appearanceGroup_ = nullptr;
  QAction* writeRawAction_ = nullptr;
  QAction* writeTlmAction_ = nullptr;
  QAction* infoAction_ = nullptr;
  QAction* followAction_ = nullptr;
  QAction* stopFollowAction_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QAction* framesTableAction_ = nullptr;
  QAction* passSummaryAction_ = nullptr;

  QFrame* topLine_ = nullptr;
  QFrame* topRowLine_ = nullptr;
  QLineEdit* reportBox_ = nullptr;  // the report of the frame shown
  QLineEdit* pathBox_ = nullptr;    // the latest log, or the follow status
  QComboBox* designatorBox_ = nullptr;
  QComboBox* frameList_ = nullptr;
  QLineEdit* positionBox_ = nullptr;
  QLabel* frameTime_ = nullptr;  // the receive time of the frame shown
  QGroupBox* telemetryFrame_ = nullptr;
  QGroupBox* historyFrame_ = nullptr;
  std::unique_ptr<ValueGrid> grid_;
  // A source's channels of its own, in the grid's place while it is shown.
  StationView* stationView_ = nullptr;
  QLabel* satelliteLabel_ = nullptr;
  FaceDiagram* faceDiagram_ = nullptr;
  ChannelChart* chart_ = nullptr;
  MessagePane* pane_ = nullptr;
  QCheckBox* showAllValues_ = nullptr;
  QPushButton* exitButton_ = nullptr;
  FramesTableWindow* framesTable_ = nullptr;
  PassSummaryDialog* passSummary_ = nullptr;
  // What the latest run looked for, for its pass summary.
  QString latestDesignator_;
  bool latestSourceOnly_ = false;
  bool exiting_ = false;
  bool applyingFollow_ = false;  // windows closing now are not the user's choice to keep
};

}  // namespace orva
