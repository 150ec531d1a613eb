// A designator that is a station with telemetry in the log takes the grid and
// the chart with that station's own channels; ORVA-1 and ORVA-2 keep theirs.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "ui/face_diagram.h"
#include "ui/fitting_label.h"
#include "ui/text_decoding.h"
#include "ui/vb_color.h"
#include "window_test_support.h"

using namespace orva::testing;

class StationDisplayTest : public QObject {
  Q_OBJECT

 private:
  // Every run writes side files beside its log: a copy keeps them out of the
  // source tree.
  QTemporaryDir dir_;
  const QString log_ = CopyFixture(dir_, QStringLiteral("station_telemetry.txt"));

  QString sideFile(const char* suffix) const {
    return dir_.filePath(QStringLiteral("station_telemetry") + QLatin1StringView(suffix));
  }
  static QList<QByteArray> LinesOf(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  static QString Caption(const WindowUnderTest& w, const char* name) {
    return w.find<QLabel>(QLatin1StringView(name))->text();
  }
  static QComboBox* Satellite(const WindowUnderTest& w) {
    return w.find<QComboBox>(QStringLiteral("Combo2"));
  }

 private slots:
  void listOffersTheLogsStationsWithReportCounts() {
    WindowUnderTest w;
    w.open(log_);
    QComboBox* satellite = Satellite(w);
    QCOMPARE(satellite->count(), 3);
    QCOMPARE(satellite->itemText(0), QStringLiteral("ORVA-1"));
    QCOMPARE(satellite->itemText(1), QStringLiteral("ORVA-2"));
    QCOMPARE(satellite->itemText(2), QStringLiteral("W1ABC-11 (8 reports)"));
    // The run was ORVA-1's, as it looks today.
    QCOMPARE(satellite->currentText(), QStringLiteral("ORVA-1"));
    QCOMPARE(w.frames(), QStringList{QStringLiteral("1")});
    QCOMPARE(Caption(w, "Label1_0"), QStringLiteral("Temp Batt A        "));
    QVERIFY(w.find<orva::FaceDiagram>(QStringLiteral("Picture1"))->isVisibleTo(w.window.get()));
  }

  void aStationsChannelsTakeTheGridAndTheChart() {
    WindowUnderTest w;
    w.open(log_);
    Satellite(w)->setCurrentIndex(2);
    w.open(log_);
    QCOMPARE(w.frames().size(), 8);
    QCOMPARE(Caption(w, "Label1_0"), QStringLiteral("Battery"));
    QCOMPARE(Caption(w, "Label2_0"), QStringLiteral("V"));
    QCOMPARE(Caption(w, "Label2_2"), QStringLiteral("\u00b0C"));
    QCOMPARE(Caption(w, "Label1_5"), QStringLiteral("Heater"));
    QCOMPARE(Caption(w, "Label2_5"), QStringLiteral("on"));
    const QStringList values = w.values();
    QCOMPARE(values[0], orva::DisplayValue(0.01 * 199));
    QCOMPARE(values[2], orva::DisplayValue(-47.3));
    QCOMPARE(values[5], QStringLiteral("on"));
    QCOMPARE(values[6], QStringLiteral("off"));
    QCOMPARE(values[13], QString());
    QVERIFY(!w.find<QRadioButton>(QStringLiteral("Option1_13"))->isEnabled());
    QCOMPARE(w.text(QStringLiteral("Text3_0")),
             QStringLiteral("T#MIC199,100,-7.3,45.7,.5,10100000"));
    QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #0   Battery   Unit: V "));
    QVERIFY(!w.find<orva::FaceDiagram>(QStringLiteral("Picture1"))->isVisibleTo(w.window.get()));
    // Frame 4 carried Battery alone: the other boxes are empty.
    w.frameList()->setCurrentIndex(3);
    emit w.frameList()->activated(3);
    QCOMPARE(w.values()[0], orva::DisplayValue(1.32));
    QCOMPARE(w.values()[1], QString());
    QCOMPARE(w.values()[5], QString());
    // A bit charted: on is 1, off is 0.
    w.find<QRadioButton>(QStringLiteral("Option1_5"))->click();
    QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #5   Heater   Unit: on "));

    // Back to ORVA-1: exactly its display.
    Satellite(w)->setCurrentIndex(0);
    w.open(log_);
    QCOMPARE(Caption(w, "Label1_0"), QStringLiteral("Temp Batt A        "));
    QCOMPARE(Caption(w, "Label2_0"), QStringLiteral("\u00b0C"));
    QVERIFY(w.find<QRadioButton>(QStringLiteral("Option1_13"))->isEnabled());
    QVERIFY(w.find<orva::FaceDiagram>(QStringLiteral("Picture1"))->isVisibleTo(w.window.get()));
    QCOMPARE(w.frames(), QStringList{QStringLiteral("1")});
  }

  void aStationsRunWritesItsOwnSideFiles() {
    WindowUnderTest w;
    Satellite(w)->setEditText(QStringLiteral("W1ABC-11"));
    w.open(log_);
    // As orva-decode --station W1ABC-11 --raw --tlm writes them: its lines and
    // the definitions sent for it, never the other stations' or ORVA-1's.
    const QList<QByteArray> raw = LinesOf(ReadFile(sideFile(".raw")));
    QCOMPARE(raw.size(), 13);
    for (const QByteArray& line : raw) {
      QVERIFY(line.endsWith('\r'));
      QVERIFY2(line.contains("W1ABC-11"), line.constData());
      QVERIFY(!line.contains("ORVA-1") && !line.contains("DL2QX-9"));
    }
    const QList<QByteArray> tlm = LinesOf(ReadFile(sideFile(".tlm")));
    QCOMPARE(tlm.size(), 11);
    QVERIFY(tlm[0].startsWith("ORVA Telemetry Decoder   "));
    QCOMPARE(tlm[3], QByteArray("T#MIC199,100,-7.3,45.7,.5,10100000\r"));
    QCOMPARE(tlm[10], QByteArray("T#176,150,50,60,400,80,11100000\r"));

    // A toggle that is off leaves an earlier file alone; ORVA-1's run writes
    // its own lines over the station's.
    w.action(QStringLiteral("WriteTLMFile"))->trigger();
    WriteFile(sideFile(".tlm"), "earlier\r\n");
    w.open(log_);
    QCOMPARE(ReadFile(sideFile(".tlm")), QByteArray("earlier\r\n"));
    QCOMPARE(LinesOf(ReadFile(sideFile(".raw"))).size(), 13);
    Satellite(w)->setEditText(QStringLiteral("ORVA-1"));
    w.open(log_);
    QCOMPARE(LinesOf(ReadFile(sideFile(".raw"))).size(), 1);
    w.action(QStringLiteral("WriteTLMFile"))->trigger();
  }

  void showAllValuesGathersTheStationsReports() {
    WindowUnderTest w;
    QTest::mouseClick(w.find<QCheckBox>(QStringLiteral("Check1")), Qt::LeftButton);
    Satellite(w)->setEditText(QStringLiteral("W1ABC-11"));
    // The last report carries Battery alone: the other channels keep the
    // values the reports before it gave them.
    const QString log = WriteFile(dir_.filePath(QStringLiteral("gathered.txt")),
                                  ReadFile(log_) + "2024-06-01 10:01:50 W1ABC-11>APRS:T#177,200\n");
    w.open(log);
    QCOMPARE(w.frames(), QStringList());
    QCOMPARE(w.text(QStringLiteral("Text2")), QString());
    const QStringList values = w.values();
    QCOMPARE(values[0], orva::DisplayValue(4));
    QCOMPARE(values[1], orva::DisplayValue(50));
    QCOMPARE(values[3], orva::DisplayValue(400));
    QCOMPARE(values[5], QStringLiteral("on"));
    QCOMPARE(values[12], QStringLiteral("on"));
    QCOMPARE(values[13], QString());
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#177,200"));
    QCOMPARE(Caption(w, "Label1_0"), QStringLiteral("Battery"));
    QCOMPARE(w.chart()->rowCount(), 0);
  }

  void aStationsChannelsHaveAViewOfTheirOwn() {
    WindowUnderTest w;
    Satellite(w)->setEditText(QStringLiteral("W1ABC-11"));
    w.open(log_);
    auto* view = w.find<QWidget>(QStringLiteral("StationView"));
    QVERIFY(view->isVisibleTo(w.window.get()));
    // ORVA's grid, with its empty and unnamed rows, is not shown.
    QVERIFY(!w.find<QRadioButton>(QStringLiteral("Option1_13"))->isVisibleTo(w.window.get()));
    QVERIFY(!w.find<QLineEdit>(QStringLiteral("Text1_0"))->isVisibleTo(w.window.get()));
    QCOMPARE(w.find<QLabel>(QStringLiteral("StationTitle"))->text(),
             QStringLiteral("High altitude balloon"));
    auto name = [&](int i) {
      return w.find<QRadioButton>(QStringLiteral("StationChannel_%1").arg(i))->text();
    };
    auto unit = [&](int i) {
      return w.find<QLabel>(QStringLiteral("StationUnit_%1").arg(i))->text();
    };
    auto value = [&](int i) { return w.text(QStringLiteral("StationValue_%1").arg(i)); };
    // Five analog channels with name, unit and value; eight bits with name,
    // label and on/off; every one named.
    QCOMPARE(name(0), QStringLiteral("Battery"));
    QCOMPARE(unit(2), QStringLiteral("\u00b0C"));
    QCOMPARE(value(0), orva::DisplayValue(0.01 * 199));
    QCOMPARE(name(7), QStringLiteral("Cutdown"));
    QCOMPARE(unit(7), QStringLiteral("fired"));
    QCOMPARE(value(5), QStringLiteral("on"));
    QCOMPARE(value(6), QStringLiteral("off"));
    QCOMPARE(name(12), QStringLiteral("B8"));
    for (int i = 0; i < 13; ++i) QVERIFY(!name(i).isEmpty());
    // The charted channel is chosen in the view, and a click there charts another.
    QVERIFY(w.find<QRadioButton>(QStringLiteral("StationChannel_0"))->isChecked());
    QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("StationChannel_7")), Qt::LeftButton);
    QCOMPARE(w.chartCaption(), QStringLiteral(" Channel #7   Cutdown   Unit: fired "));
    QCOMPARE(w.find<QLineEdit>(QStringLiteral("StationValue_7"))->palette().color(QPalette::Base),
             orva::FromBgr(0xC0FFFF));
    // Frame 4 carried Battery alone.
    w.frameList()->setCurrentIndex(3);
    emit w.frameList()->activated(3);
    QCOMPARE(value(0), orva::DisplayValue(1.32));
    QCOMPARE(value(1), QString());
    QCOMPARE(value(5), QString());

    // ORVA-1 looks as it always did.
    Satellite(w)->setEditText(QStringLiteral("ORVA-1"));
    w.open(log_);
    QVERIFY(!view->isVisibleTo(w.window.get()));
    QVERIFY(w.find<QRadioButton>(QStringLiteral("Option1_13"))->isVisibleTo(w.window.get()));
    QCOMPARE(Caption(w, "Label1_0"), QStringLiteral("Temp Batt A        "));
  }

  void theSatelliteFieldListAndLabelShowWholeCalls() {
    WindowUnderTest w;
    w.open(log_);
    QComboBox* satellite = Satellite(w);
    const QString entry = QStringLiteral("W1ABC-11 (8 reports)");
    QAbstractItemView* list = satellite->view();
    QVERIFY(list->minimumWidth() > list->fontMetrics().horizontalAdvance(entry));
    // A chosen station: the field holds its call, which is its designator.
    satellite->setCurrentIndex(2);
    QCOMPARE(satellite->currentText(), QStringLiteral("W1ABC-11"));
    w.open(log_);
    QCOMPARE(w.frames().size(), 8);
    auto* label = w.find<orva::FittingLabel>(QStringLiteral("Label3"));
    QCOMPARE(label->text(), QStringLiteral("W1ABC-11"));
    QVERIFY(QFontMetrics(label->fittedFont()).horizontalAdvance(label->text()) <=
            label->contentsRect().width());
    // ORVA-1's label keeps its font.
    satellite->setCurrentIndex(0);
    QCOMPARE(satellite->currentText(), QStringLiteral("ORVA-1"));
    w.open(log_);
    QCOMPARE(label->text(), QStringLiteral("ORVA-1"));
    QCOMPARE(label->fittedFont(), label->font());
  }

  void aTypedCallFindsItsStationToo() {
    WindowUnderTest w;
    Satellite(w)->setEditText(QStringLiteral("W1ABC-11"));
    w.open(log_);
    QCOMPARE(w.frames().size(), 8);
    QCOMPARE(Caption(w, "Label1_1"), QStringLiteral("Solar"));
    QCOMPARE(Satellite(w)->currentText(), QStringLiteral("W1ABC-11"));
  }
};

QTEST_MAIN(StationDisplayTest)
#include "test_station_display.moc"
