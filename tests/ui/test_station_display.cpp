// A designator that is a station with telemetry in the log takes the grid and
// the chart with that station's own channels; ORVA-1 and ORVA-2 keep theirs.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "ui/face_diagram.h"
#include "ui/text_decoding.h"
#include "window_test_support.h"

using namespace orva::testing;

class StationDisplayTest : public QObject {
  Q_OBJECT

 private:
  const QString log_ = QStringLiteral(ORVA_FIXTURES "/station_telemetry.txt");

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
