#include <QAction>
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

#include "channel_chart.h"
#include "face_diagram.h"
#include "form1.h"
#include "info/fonts.h"
#include "info/twips.h"
#include "message_pane.h"
#include "value_grid.h"
#include "vb_color.h"

namespace orva {

namespace {

// The inner area below the menu bar, 9885 × 9690 twips.
constexpr int kInnerWidth = 659;
constexpr int kInnerHeight = 646;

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
QLineEdit* MakeReadOnlyBox(QWidget* parent, const char* name, const QRect& geometry, bool border,
                           const QString& spoken) {
  auto* box = Place(new QLineEdit(parent), name, geometry);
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
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFont(MsSansSerif(8.25));
  setAcceptDrops(true);  // a log dropped onto the window is decoded

  auto* inner = new QWidget(this);
  inner->setObjectName(QStringLiteral("Form1Inner"));
  inner->setFixedSize(kInnerWidth, kInnerHeight);
  setCentralWidget(inner);
  // The window takes its size from the menu bar and the inner area, and the
  // user cannot change it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  const QPalette desktop = palette();

  line1_ = MakeLine(inner, "Line1", 0, 0, 10560);

  text3_[0] = MakeReadOnlyBox(inner, "Text3_0", TwipsRect(120, 120, 6015, 285), true,
                              QStringLiteral("Report of the frame shown"));
  text3_[0]->setFont(MsSansSerif(8.25, true));
  // Where a background is fixed, so is the text's colour, and the other way
  // round: every text stays readable under a dark desktop palette too.
  SetColours(text3_[0], FromBgr(kScrollBarGrey), FromBgr(kBlack));

  combo2_ = Place(new QComboBox(inner), "Combo2", TwipsRect(6360, 120, 1095, 315));
  combo2_->setEditable(true);
  combo2_->setInsertPolicy(QComboBox::NoInsert);
  // Without a completer the field never completes what the user types, and
  // Enter matches a list entry only with the exact case: the designator test
  // is case-sensitive.
  combo2_->setCompleter(nullptr);
  combo2_->setEditText(QStringLiteral("Combo2"));
  combo2_->setAccessibleName(QStringLiteral("Satellite"));
  combo2_->lineEdit()->setAccessibleName(QStringLiteral("Satellite"));

  combo1_ = Place(new QComboBox(inner), "Combo1", TwipsRect(7560, 120, 1095, 315));
  combo1_->setAccessibleName(QStringLiteral("Frame"));

  text2_ = MakeReadOnlyBox(inner, "Text2", TwipsRect(8880, 120, 855, 285), false,
                           QStringLiteral("Frame position"));
  SetColours(text2_, desktop.color(QPalette::Button), desktop.color(QPalette::ButtonText));

  line2_ = MakeLine(inner, "Line2", 120, 480, 10560);

  frame2_ = Place(new QGroupBox(QStringLiteral("Telemetry"), inner), "Frame2",
                  TwipsRect(120, 600, 9615, 3855));
  grid_ = std::make_unique<ValueGrid>(frame2_);

  label3_ = Place(new QLabel(frame2_), "Label3", TwipsRect(120, 3240, 1095, 495));
  label3_->setFont(MsSansSerif(13.5));
  SetColours(label3_, FromBgr(kDesignButtonFace), FromBgr(0x800080));
  label3_->setAutoFillBackground(true);
  label3_->setAccessibleName(kSatelliteLabelName.toString());

  picture1_ = Place(new FaceDiagram(frame2_), "Picture1", TwipsRect(6120, 240, 3316, 3375));
  picture1_->setAccessibleName(QStringLiteral("Face diagram of the spacecraft"));

  frame1_ = Place(new QGroupBox(inner), "Frame1", TwipsRect(120, 4560, 9615, 3975));
  frame1_->setFont(MsSansSerif(9.75, true));
  frame1_->setAccessibleName(kChannelHistoryName.toString());
  chart_ = Place(new ChannelChart(frame1_), "MSChart1", TwipsRect(120, 240, 9375, 3615));
  chart_->setFont(MsSansSerif(8.25));
  chart_->setToolTip(QStringLiteral("graphical value"));
  chart_->setAccessibleName(QStringLiteral("Channel history chart"));
  // A click gives the chart the focus, so that its keys (arrows, Home, + and
  // -, the menu key) reach it; Tab passes it by.
  chart_->setFocusPolicy(Qt::ClickFocus);

  pane_ = Place(new MessagePane(inner), "RichTextBox1", TwipsRect(120, 8640, 7815, 495));
  pane_->setFont(CourierFont(9.75));
  pane_->setAccessibleName(QStringLiteral("Messages"));
  pane_->setFocusPolicy(Qt::ClickFocus);
  SetColours(pane_, FromBgr(0xE0E0E0), FromBgr(kBlack));

  check1_ = Place(new QCheckBox(QStringLiteral("show all values"), inner), "Check1",
                  TwipsRect(8280, 8760, 1455, 195));

  commandExit_ = Place(new QPushButton(QStringLiteral("Exit"), inner), "CommandExit",
                       TwipsRect(8280, 9120, 1455, 495));
  commandExit_->setFont(MsSansSerif(8.25, true));

  text3_[1] = MakeReadOnlyBox(inner, "Text3_1", TwipsRect(120, 9240, 7815, 285), false,
                              QStringLiteral("Log file"));
  SetColours(text3_[1], FromBgr(kDesignButtonFace), FromBgr(kBlack));

  BuildMenus();
  BuildTabOrder();
}

// Satellite field, frame list, the channel buttons (one stop, arrows within),
// "show all values", Exit. The window opens with the frame list focused.
void Form1::BuildTabOrder() {
  QList<QWidget*> chain = {combo2_, combo1_};
  for (int i = 0; i < orva::kChannelCount; ++i) chain.append(grid_->row(i).option);
  chain.append({check1_, commandExit_});
  for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  combo1_->setFocus();
}

void Form1::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));

  // The captions keep their words; the menu bar gets the usual access keys
  // and the two commands the platform's standard keys.
  mnuFile_ = bar->addMenu(QStringLiteral("&File"));
  mnuFile_->setObjectName(QStringLiteral("MnuFile"));
  menuTextFileOpen_ = mnuFile_->addAction(QStringLiteral("Open Text File"));
  menuTextFileOpen_->setObjectName(QStringLiteral("MenuTextFileOpen"));
  menuTextFileOpen_->setShortcuts(StandardKeys(QKeySequence::Open, Qt::CTRL | Qt::Key_O));
  menuFileExit_ = mnuFile_->addAction(QStringLiteral("Exit"));
  menuFileExit_->setObjectName(QStringLiteral("MenuFileExit"));
  menuFileExit_->setShortcuts(StandardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));

  mnuSettings_ = bar->addMenu(QStringLiteral("&Settings"));
  mnuSettings_->setObjectName(QStringLiteral("MnuSettings"));
  writeRawFile_ = mnuSettings_->addAction(QStringLiteral("Write RAW File"));
  writeRawFile_->setObjectName(QStringLiteral("WriteRAWFile"));
  writeTlmFile_ = mnuSettings_->addAction(QStringLiteral("Write TLM File"));
  writeTlmFile_->setObjectName(QStringLiteral("WriteTLMFile"));
  for (QAction* toggle : {writeRawFile_, writeTlmFile_}) {
    toggle->setCheckable(true);
    toggle->setChecked(true);
  }

  // A menu-bar entry of its own: it acts on a click and opens no drop-down.
  mnuInfo_ = bar->addAction(QStringLiteral("&Info"));
  mnuInfo_->setObjectName(QStringLiteral("MnuInfo"));
}

}  // namespace orva
