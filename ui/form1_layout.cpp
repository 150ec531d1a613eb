#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <tuple>

#include "appearance.h"
#include "channel_chart.h"
#include "face_diagram.h"
#include "fitting_check_box.h"
#include "fitting_label.h"
#include "form1.h"
#include "frame_list.h"
#include "growing_area.h"
#include "message_pane.h"
#include "station_view.h"
#include "style/fonts.h"
#include "style/twips.h"
#include "value_box.h"
#include "value_grid.h"
#include "vb_color.h"

namespace orva {

namespace {

// The inner area below the menu bar, 9885 × 9690 twips.
constexpr int kInnerWidth = 659;
constexpr int kInnerHeight = 646;
// Of the height the window gains, the chart takes this share, the pane the rest.
constexpr double kChartShare = 2.0 / 3.0;

// The desktop's scroll-bar colour has no palette role of its own; this is the
// grey that the window was designed with.
constexpr quint32 kScrollBarGrey = 0xC8C8C8;
// The button face that the path box was designed on: its text is fixed black,
// so its background cannot follow a dark desktop palette.
constexpr quint32 kDesignButtonFace = 0xF0F0F0;
constexpr quint32 kBlack = 0x000000;

template <typename Widget>
Widget* Place(Widget* widget, const char* name, const QRect& geometry) {
  widget->setObjectName(QLatin1StringView(name));
  widget->setGeometry(geometry);
  return widget;
}

QFrame* MakeLine(QWidget* parent, const char* name, int x1, int y, int x2) {
  auto* line = Place(new QFrame(parent), name,
                     QRect(TwipsToPx(x1), TwipsToPx(y), TwipsToPx(x2) - TwipsToPx(x1), 1));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setLineWidth(1);
  return line;
}

void SetColours(QWidget* widget, const QColor& back, const QColor& text) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, back);
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::WindowText, text);
  widget->setPalette(palette);
}

// Read-only boxes can be selected with the mouse but are no stop of the Tab key.
QLineEdit* MakeReadOnlyBox(QLineEdit* box, const char* name, const QRect& geometry, bool border,
                           const QString& spoken) {
  Place(box, name, geometry);
  box->setReadOnly(true);
  box->setFrame(border);
  box->setTextMargins(0, 0, 0, 0);
  box->setFocusPolicy(Qt::ClickFocus);
  box->setAccessibleName(spoken);
  return box;
}

// The platform's keys for a command; where it has none, the usual one.
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, QKeyCombination usual) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (keys.isEmpty()) keys.append(QKeySequence(usual));
  return keys;
}

}  // namespace

void Form1::buildLayout() {
  setWindowTitle(QStringLiteral("ORVA Telemetry Decoder"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
  setFont(MsSansSerif(8.25));
  setAcceptDrops(true);  // a log dropped onto the window is decoded

  // At its default size the window is laid out as designed; it may grow
  // (the chart and the pane take the room), and on a screen too small for it
  // the inner area scrolls, so that every control can still be reached.
  auto* inner = new GrowingArea(QSize(kInnerWidth, kInnerHeight));
  inner->setObjectName(QStringLiteral("Form1Inner"));
  auto* scroller = new QScrollArea(this);
  scroller->setObjectName(QStringLiteral("Form1Scroll"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setWidget(inner);
  scroller->setBackgroundRole(QPalette::Window);
  scroller->viewport()->setBackgroundRole(QPalette::Window);
  setCentralWidget(scroller);

  const QPalette desktop = palette();

  topLine_ = MakeLine(inner, "Line1", 0, 0, 10560);
  inner->Follow(topLine_, topLine_->geometry(), {0, 1, 0, 0});

  reportBox_ = MakeReadOnlyBox(new QLineEdit(inner), "Text3_0", TwipsRect(120, 120, 6015, 285),
                               true, QStringLiteral("Report of the frame shown"));
  reportBox_->setFont(MsSansSerif(8.25, true));
  // Where a background is fixed, so is the text's colour, and the other way
  // round: every text stays readable under a dark desktop palette too.
  SetColours(reportBox_, FromBgr(kScrollBarGrey), FromBgr(kBlack));

  designatorBox_ = Place(new QComboBox(inner), "Combo2", TwipsRect(6360, 120, 1095, 315));
  // The field fits "ORVA-1" under every style; what the user types scrolls.
  designatorBox_->setLineEdit(new ValueBox(designatorBox_, ValueBox::Overflow::Scroll));
  designatorBox_->setInsertPolicy(QComboBox::NoInsert);
  // Without a completer the field never completes what the user types, and
  // Enter matches a list entry only with the exact case: the designator test
  // is case-sensitive.
  designatorBox_->setCompleter(nullptr);
  designatorBox_->setEditText(QStringLiteral("Combo2"));
  designatorBox_->setAccessibleName(QStringLiteral("Satellite"));
  designatorBox_->lineEdit()->setAccessibleName(QStringLiteral("Satellite"));

  frameList_ = Place(new FrameList(inner), "Combo1", TwipsRect(7560, 120, 1095, 315));
  frameList_->setAccessibleName(QStringLiteral("Frame"));

  positionBox_ = MakeReadOnlyBox(new ValueBox(inner), "Text2", TwipsRect(8880, 120, 855, 285),
                                 false, QStringLiteral("Frame position"));
  SetColours(positionBox_, desktop.color(QPalette::Button), desktop.color(QPalette::ButtonText));

  topRowLine_ = MakeLine(inner, "Line2", 120, 480, 10560);
  inner->Follow(topRowLine_, topRowLine_->geometry(), {0, 1, 0, 0});

  telemetryFrame_ = Place(new QGroupBox(QStringLiteral("Telemetry"), inner), "Frame2",
                          TwipsRect(120, 600, 9615, 3855));
  grid_ = std::make_unique<ValueGrid>(telemetryFrame_);
  // Below the position box, at the right of the group's title, where nothing
  // else is drawn: the time the shown frame was received.
  frameTime_ = Place(new QLabel(telemetryFrame_), "FrameTime", QRect(409, 0, 224, 15));
  frameTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  frameTime_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  frameTime_->setAccessibleName(QStringLiteral("Receive time of the frame shown"));

  // A station's call is drawn whole, in a smaller font where it must be.
  satelliteLabel_ =
      Place(new FittingLabel(telemetryFrame_), "Label3", TwipsRect(120, 3240, 1095, 495));
  satelliteLabel_->setFont(MsSansSerif(13.5));
  SetColours(satelliteLabel_, FromBgr(kDesignButtonFace), FromBgr(0x800080));
  satelliteLabel_->setAutoFillBackground(true);
  satelliteLabel_->setAccessibleName(kSatelliteLabelName.toString());

  faceDiagram_ =
      Place(new FaceDiagram(telemetryFrame_), "Picture1", TwipsRect(6120, 240, 3316, 3375));
  faceDiagram_->setAccessibleName(QStringLiteral("Face diagram of the spacecraft"));
  // Above the satellite label, over the grid's and the diagram's room.
  stationView_ =
      Place(new StationView(telemetryFrame_), "StationView", TwipsRect(120, 240, 9375, 2940));
  stationView_->hide();

  historyFrame_ = Place(new QGroupBox(inner), "Frame1", TwipsRect(120, 4560, 9615, 3975));
  historyFrame_->setFont(MsSansSerif(9.75, true));
  historyFrame_->setAccessibleName(kChannelHistoryName.toString());
  inner->Follow(historyFrame_, historyFrame_->geometry(), {0, 1, 0, kChartShare});
  chart_ = Place(new ChannelChart(historyFrame_), "MSChart1", TwipsRect(120, 240, 9375, 3615));
  chart_->setFont(MsSansSerif(8.25));
  chart_->setToolTip(QStringLiteral("graphical value"));
  chart_->setAccessibleName(QStringLiteral("Channel history chart"));
  inner->Follow(chart_, chart_->geometry(), {0, 1, 0, kChartShare});
  // A click or Tab gives the chart the focus, so that its keys (arrows, Home,
  // + and -, the menu key or Shift+F10) reach it.
  chart_->setFocusPolicy(Qt::StrongFocus);

  pane_ = Place(new MessagePane(inner), "RichTextBox1", TwipsRect(120, 8640, 7815, 495));
  pane_->setFont(CourierFont(9.75));
  pane_->setAccessibleName(QStringLiteral("Messages"));
  inner->Follow(pane_, pane_->geometry(), {0, 1, kChartShare, 1 - kChartShare});
  // Tab reaches the pane, where the arrows scroll and select, and leaves it.
  pane_->setFocusPolicy(Qt::StrongFocus);
  pane_->setTabChangesFocus(true);
  SetColours(pane_, FromBgr(0xE0E0E0), FromBgr(kBlack));

  showAllValues_ = Place(new FittingCheckBox(QStringLiteral("show all values"), inner), "Check1",
                         TwipsRect(8280, 8760, 1455, 195));
  inner->Follow(showAllValues_, showAllValues_->geometry(), {1, 0, 1, 0});

  exitButton_ = Place(new QPushButton(QStringLiteral("Exit"), inner), "CommandExit",
                      TwipsRect(8280, 9120, 1455, 495));
  exitButton_->setFont(MsSansSerif(8.25, true));
  inner->Follow(exitButton_, exitButton_->geometry(), {1, 0, 1, 0});

  pathBox_ = MakeReadOnlyBox(new QLineEdit(inner), "Text3_1", TwipsRect(120, 9240, 7815, 285),
                             false, QStringLiteral("Log file"));
  SetColours(pathBox_, FromBgr(kDesignButtonFace), FromBgr(kBlack));
  inner->Follow(pathBox_, pathBox_->geometry(), {0, 1, 1, 0});

  BuildMenus();
  BuildViewMenu();
  BuildFollowMenu();
  BuildTabOrder();
}

// In reading order: the report box, the satellite field, the frame list, the
// channel buttons (one stop, arrows within), the chart, the pane, "show all
// values", Exit. The window opens with the frame list focused.
void Form1::BuildTabOrder() {
  // The report box can be read and selected from the keyboard too.
  reportBox_->setFocusPolicy(Qt::StrongFocus);
  QList<QWidget*> chain = {reportBox_, designatorBox_, frameList_};
  for (int i = 0; i < orva::kChannelCount; ++i) chain.append(grid_->row(i).option);
  for (QRadioButton* option : stationView_->buttons()) chain.append(option);
  chain.append({chart_, pane_, showAllValues_, exitButton_});
  for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  frameList_->setFocus();
}

QSize Form1::DefaultSize() const {
  return QSize(kInnerWidth, kInnerHeight + menuBar()->sizeHint().height());
}

void Form1::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));

  // The captions keep their words; the menu bar gets the usual access keys
  // and the two commands the platform's standard keys.
  fileMenu_ = bar->addMenu(QStringLiteral("&File"));
  fileMenu_->setObjectName(QStringLiteral("MnuFile"));
  openAction_ = fileMenu_->addAction(QStringLiteral("Open Text File"));
  openAction_->setObjectName(QStringLiteral("MenuTextFileOpen"));
  openAction_->setShortcuts(StandardKeys(QKeySequence::Open, Qt::CTRL | Qt::Key_O));
  reloadAction_ = fileMenu_->addAction(QStringLiteral("Reload"));
  reloadAction_->setObjectName(QStringLiteral("MenuReload"));
  // F5 everywhere, and the platform's own refresh keys beside it.
  QList<QKeySequence> reloadKeys = StandardKeys(QKeySequence::Refresh, Qt::Key_F5);
  if (!reloadKeys.contains(QKeySequence(Qt::Key_F5))) reloadKeys.prepend(QKeySequence(Qt::Key_F5));
  reloadAction_->setShortcuts(reloadKeys);
  reloadAction_->setEnabled(false);  // until a log has been opened
  exitAction_ = fileMenu_->addAction(QStringLiteral("Exit"));
  exitAction_->setObjectName(QStringLiteral("MenuFileExit"));
  exitAction_->setShortcuts(StandardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));
  // Also while the Info dialog has the focus.
  exitAction_->setShortcutContext(Qt::ApplicationShortcut);

  settingsMenu_ = bar->addMenu(QStringLiteral("&Settings"));
  settingsMenu_->setObjectName(QStringLiteral("MnuSettings"));
  writeRawAction_ = settingsMenu_->addAction(QStringLiteral("Write RAW File"));
  writeRawAction_->setObjectName(QStringLiteral("WriteRAWFile"));
  writeTlmAction_ = settingsMenu_->addAction(QStringLiteral("Write TLM File"));
  writeTlmAction_->setObjectName(QStringLiteral("WriteTLMFile"));
  for (QAction* toggle : {writeRawAction_, writeTlmAction_}) {
    toggle->setCheckable(true);
    toggle->setChecked(true);
  }
  sourceOnlyAction_ =
      settingsMenu_->addAction(QStringLiteral("Only packets sent by the satellite"));
  sourceOnlyAction_->setObjectName(QStringLiteral("SourceOnly"));
  sourceOnlyAction_->setCheckable(true);
  sourceOnlyAction_->setChecked(false);

  // Light or dark as the desktop is, or as the user wants it whatever the
  // desktop does; kept for the next start.
  appearanceMenu_ = settingsMenu_->addMenu(QStringLiteral("Appearance"));
  appearanceMenu_->setObjectName(QStringLiteral("MnuAppearance"));
  auto* appearances = new QActionGroup(appearanceMenu_);
  const Appearance stored = StoredAppearance();
  for (const auto& [choice, caption, name] :
       {std::tuple{Appearance::System, "System", "AppearanceSystem"},
        std::tuple{Appearance::Light, "Light", "AppearanceLight"},
        std::tuple{Appearance::Dark, "Dark", "AppearanceDark"}}) {
    QAction* item = appearanceMenu_->addAction(QLatin1StringView(caption));
    item->setObjectName(QLatin1StringView(name));
    item->setCheckable(true);
    item->setChecked(choice == stored);
    item->setData(static_cast<int>(choice));
    appearances->addAction(item);
  }
  appearanceGroup_ = appearances;

  // A menu-bar entry of its own: it acts on a click and opens no drop-down.
  infoAction_ = bar->addAction(QStringLiteral("&Info"));
  infoAction_->setObjectName(QStringLiteral("MnuInfo"));
}

}  // namespace orva
