/*
 * Drives the channel chart of a window under test with synthetic mouse, wheel, key and help
 * events. It checks how the chart picks and marks frames, zooms, pans and takes keyboard focus,
 * and how it keeps extreme values finite. It also checks tooltips, copy and CSV output under a
 * comma locale, failed and successful saves, and the context menu. init gives each test, and each
 * data row, a fresh temporary directory and a shown, exposed window. cleanup destroys that window
 * and restores the C locale, so one test's locale cannot leak into the next. Positions come from
 * PointPosition and plotArea, so the tests follow the chart's own layout rather than fixed pixels.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "window_test_support.h"

using namespace orva::testing;

namespace {

// Five ORVA-1 frames; frame 3 is of another type and does not carry channel
// 12 (Laser Volts, 0.1 × field 1), which reads 12.3, 15, –, 17.5 and 20 V.
QByteArray LaserLog() {
  const char* reports[] = {"T#001,123,0,0,0,0,01000000", "T#002,150,0,0,0,0,01000000",
                           "T#003,100,0,0,0,0,00000000", "T#004,175,0,0,0,0,01000000",
                           "T#005,200,0,0,0,0,01000000"};
  QByteArray log;
  // Every report gets the same station header and a CRLF ending, so the log holds one line per
  // frame, in order.
  for (const char* report : reports) log += QByteArray("ORVA-1>APRS,ARISS:") + report + "\r\n";
  return log;
}

// Used to build the radio button name "Option1_12" that charts this channel alone.
constexpr int kLaserVolts = 12;

void SendWheel(QWidget* widget, QPointF pos, int notches, Qt::KeyboardModifiers modifiers = {}) {
  // One wheel notch is an angle delta of 120, so notches = 2 sends a y delta of 240. Positive
  // counts zoom in, negative zoom out, and no pixel delta is given.
  QWheelEvent wheel(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

// The chart sees one press, a single move straight to `to` with `button` held, and the release.
// The whole drag is one jump, with no steps between.
void Drag(QWidget* widget, Qt::MouseButton button, QPoint from, QPoint to) {
  QTest::mousePress(widget, button, {}, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                   button, {});
  QApplication::sendEvent(widget, &move);
  QTest::mouseRelease(widget, button, {}, to);
}

QPoint At(QPointF p) {
  // Rounds each coordinate to the nearest pixel, so a point at (99.6, 40.2) becomes (100, 40).
  return p.toPoint();
}

}  // namespace

class ChartInteractionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    w_ = std::make_unique<WindowUnderTest>();
    w_->window->show();
    // Mapping to global coordinates and moving focus both depend on the window being on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w_->window.get()));
  }

  void cleanup() {
    // The window goes first so that it is destroyed while the locale a test set is still in force;
    // the default then returns to C.
    w_.reset();
    QLocale::setDefault(QLocale::c());
  }

  void clickOnAPointChoosesItsFrame() {
    OpenLaserLog();
    orva::ChannelChart* chart = w_->chart();
    // Opening a log marks the first row before any click.
    QCOMPARE(chart->markedRow(), 0);

    // A few pixels beside the point of frame 4 still hits it.
    QTest::mouseClick(chart, Qt::LeftButton, {}, At(chart->PointPosition(3)) + QPoint(4, 30));
    QCOMPARE(w_->frameList()->currentIndex(), 3);
    QCOMPARE(w_->text(QStringLiteral("Text2")), QStringLiteral("#4/5"));
    QCOMPARE(w_->text(QStringLiteral("Text1_12")), QStringLiteral("17.5"));
    QCOMPARE(w_->text(QStringLiteral("Text3_0")), QStringLiteral("T#004,175,0,0,0,0,01000000"));
    QCOMPARE(chart->markedRow(), 3);

    // Frame 3 has no point, and its neighbours' points are far away.
    QTest::mouseClick(chart, Qt::LeftButton, {}, At(chart->PointPosition(2)));
    QCOMPARE(w_->frameList()->currentIndex(), 3);
    QCOMPARE(chart->markedRow(), 3);
  }

  void frameListChoiceMovesTheMark() {
    OpenLaserLog();
    orva::ChannelChart* chart = w_->chart();
    w_->frameList()->setFocus();
    // The list starts at row 0, so one Down key moves the mark to row 1.
    QTest::keyClick(w_->frameList(), Qt::Key_Down);
    QCOMPARE(chart->markedRow(), 1);
    // A frame without a point is marked as well, and the mark outlives a
    // change of channel.
    w_->frameList()->setCurrentIndex(2);
    QCOMPARE(chart->markedRow(), 2);
    // Option1_0 charts a different channel.
    QTest::mouseClick(w_->find<QRadioButton>(QStringLiteral("Option1_0")), Qt::LeftButton);
    QCOMPARE(chart->markedRow(), 2);
  }

  void wheelZoomsAroundThePointer() {
    w_->open(WriteFile(dir_->filePath(QStringLiteral("frames.txt")), FrameLines(200)));
    orva::ChannelChart* chart = w_->chart();
    const orva::AxisRange rows = chart->rowRange();
    const orva::AxisRange values = chart->valueRange();
    // Row 49 is the anchor that the zoom must keep under the pointer.
    const QPointF pointer = chart->PointPosition(49);

    SendWheel(chart, pointer, 2);
    // Two notches must cut the visible frame span below 70 % of the full span.
    QVERIFY(chart->rowRange().span() < rows.span() * 0.7);
    // The frame under the pointer stays under it.
    QVERIFY(std::abs(chart->PointPosition(49).x() - pointer.x()) < 1);
    // A plain wheel leaves the value axis alone; Ctrl below scales only values.
    QCOMPARE(chart->valueRange(), values);

    const orva::AxisRange zoomedRows = chart->rowRange();
    SendWheel(chart, pointer, 3, Qt::ControlModifier);
    QCOMPARE(chart->rowRange(), zoomedRows);
    QVERIFY(chart->valueRange().span() < values.span() * 0.6);

    // Zooming out never goes past everything.
    SendWheel(chart, pointer, -20);
    SendWheel(chart, pointer, -20, Qt::ControlModifier);
    QCOMPARE(chart->rowRange(), rows);
    QCOMPARE(chart->valueRange(), values);
  }

  void rectangleZoomAndTheWaysBack_data() {
    QTest::addColumn<QString>("way");
    // Each row names one way back from a rectangle zoom to the full view.
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("Home") << "Home";
    QTest::newRow("Reset zoom") << "Reset zoom";
    QTest::newRow("another channel") << "channel";
  }

  void rectangleZoomAndTheWaysBack() {
    QFETCH(QString, way);
    w_->open(WriteFile(dir_->filePath(QStringLiteral("frames.txt")), FrameLines(200)));
    orva::ChannelChart* chart = w_->chart();
    const orva::AxisRange rows = chart->rowRange();
    const orva::AxisRange values = chart->valueRange();

    // The rectangle runs from 10 px above point 19 to 10 px below point 59. The axis counts frames
    // from 1, so index 19 sits at 20 and index 59 at 60, which are the bounds checked below.
    const QPoint from = At(chart->PointPosition(19)) + QPoint(0, -10);
    const QPoint to = At(chart->PointPosition(59)) + QPoint(0, 10);
    Drag(chart, Qt::LeftButton, from, to);
    QVERIFY(std::abs(chart->rowRange().low - 20) < 0.5);
    QVERIFY(std::abs(chart->rowRange().high - 60) < 0.5);
    // The rectangle is only 20 px taller than the two points, so the value axis narrows as well.
    QVERIFY(chart->valueRange().span() < values.span() / 2);
    // A drag is no click: the frame stays.
    QCOMPARE(w_->frameList()->currentIndex(), 0);

    if (way == "double-click") {
      QTest::mouseDClick(chart, Qt::LeftButton, {}, from);
    } else if (way == "Home") {
      chart->setFocus();
      QTest::keyClick(chart, Qt::Key_Home);
    } else if (way == "Reset zoom") {
      w_->find<QAction>(QStringLiteral("ChartResetZoom"))->trigger();
    } else {
      // Charting another channel must also drop the zoom.
      QTest::mouseClick(w_->find<QRadioButton>(QStringLiteral("Option1_1")), Qt::LeftButton);
    }
    QCOMPARE(chart->rowRange(), rows);
    QCOMPARE(chart->valueRange(), values);
  }

  void dragAndArrowKeysPan() {
    w_->open(WriteFile(dir_->filePath(QStringLiteral("frames.txt")), FrameLines(200)));
    orva::ChannelChart* chart = w_->chart();
    const QPointF centre = chart->plotArea().center();
    // Four notches in leave room on both sides to pan.
    SendWheel(chart, centre, 4);
    const orva::AxisRange zoomed = chart->rowRange();

    // Dragging the picture to the right brings earlier frames into view.
    Drag(chart, Qt::RightButton, At(centre), At(centre) + QPoint(40, 0));
    QVERIFY(chart->rowRange().low < zoomed.low - 1);
    // Panning moves the window but must keep its width exactly.
    QVERIFY(std::abs(chart->rowRange().span() - zoomed.span()) < 1e-9);
    const orva::AxisRange dragged = chart->rowRange();

    chart->setFocus();
    // The Right key moves the view toward later frames.
    QTest::keyClick(chart, Qt::Key_Right);
    QVERIFY(chart->rowRange().low > dragged.low);
    // The middle button pans as well, and nothing pans past the first frame.
    for (int i = 0; i < 5; ++i) {
      // Five drags of 300 px go far past the start, so the view must stop at the first frame.
      Drag(chart, Qt::MiddleButton, At(centre), At(centre) + QPoint(300, 0));
    }
    QCOMPARE(chart->rowRange().low, chart->fullRowRange().low);
  }

  // The user's keys go to the focused control: a click on the chart must make
  // it that control, or its keys never reach it.
  void keysReachTheChartAfterAClick() {
    w_->open(WriteFile(dir_->filePath(QStringLiteral("frames.txt")), FrameLines(200)));
    orva::ChannelChart* chart = w_->chart();
    const orva::AxisRange all = chart->rowRange();
    // The chart must not have focus before the click, or the test would prove nothing.
    QVERIFY(!chart->hasFocus());
    QTest::mouseClick(chart, Qt::LeftButton, {}, At(chart->plotArea().center()));
    QVERIFY(chart->hasFocus());
    // Keys go to whatever widget Qt holds as focused, not to the chart directly, so this checks
    // focus routing itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus);
    QVERIFY(chart->rowRange().span() < all.span());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QCOMPARE(chart->rowRange(), all);
  }

  // Values near the largest double still give an axis of finite numbers, so
  // that every point has a position and the axis its labels, also zoomed.
  void extremeValuesKeepTheAxesFinite_data() {
    QTest::addColumn<QByteArrayList>("clocks");
    QTest::newRow("one value") << QByteArrayList{"1.7E308"};
    QTest::newRow("with zero") << QByteArrayList{"1.7E308", "0"};
    QTest::newRow("both signs") << QByteArrayList{"1E308", "-1E308"};
    QTest::newRow("negative") << QByteArrayList{"-1.7E308", "-1.6E308"};
  }

  void extremeValuesKeepTheAxesFinite() {
    QFETCH(QByteArrayList, clocks);
    QByteArray log;
    for (const QByteArray& clock : clocks)
      log += "ORVA-1>APRS:T#001,0," + clock + ",0,0,0,00000000\r\n";
    w_->open(WriteFile(dir_->filePath(QStringLiteral("huge.txt")), log));
    QTest::mouseClick(w_->find<QRadioButton>(QStringLiteral("Option1_17")), Qt::LeftButton);
    orva::ChannelChart* chart = w_->chart();
    QCOMPARE(chart->rowCount(), int(clocks.size()));
    // Pass 0 checks the full view. Pass 1 checks again after three Ctrl notches have zoomed the
    // value axis.
    for (int zoom = 0; zoom < 2; ++zoom) {
      const orva::AxisRange values = chart->valueRange();
      QVERIFY2(std::isfinite(values.span()) && values.span() > 0,
               qPrintable(QStringLiteral("%1 to %2").arg(values.low).arg(values.high)));
      QVERIFY(!chart->valueAxisLabels().isEmpty());
      for (int row = 0; row < chart->rowCount(); ++row) {
        QVERIFY(std::isfinite(chart->PointPosition(row).y()));
      }
      SendWheel(chart, chart->plotArea().center(), 3, Qt::ControlModifier);
    }
  }

  void tipNamesTheNearestFrame() {
    OpenLaserLog();
    orva::ChannelChart* chart = w_->chart();
    const QRectF plot = chart->plotArea();
    const auto at = [&](int row, int dx) {
      // The y coordinate is fixed 5 px below the plot top, so the chosen frame depends on
      // horizontal distance alone.
      return QPoint(int(chart->PointPosition(row).x()) + dx, int(plot.top()) + 5);
    };
    QCOMPARE(chart->TipAt(at(3, 2)), QStringLiteral("Frame 4: 17.5 V"));
    QCOMPARE(chart->TipAt(at(0, 0)), QStringLiteral("Frame 1: 12.3 V"));
    // Frame 3 has no value: a little to its right, frame 4 is the nearest.
    QCOMPARE(chart->TipAt(at(2, 8)), QStringLiteral("Frame 4: 17.5 V"));
    QCOMPARE(chart->TipAt(at(2, -8)), QStringLiteral("Frame 2: 15 V"));
    // Beside the plot the chart keeps its general tip.
    QCOMPARE(chart->TipAt(QPoint(2, 2)), QString());

    // A real ToolTip event checks that the chart shows the frame tip. Outside the plot it falls
    // back to the widget's general tip.
    QHelpEvent help(QEvent::ToolTip, at(3, 2), chart->mapToGlobal(at(3, 2)));
    QApplication::sendEvent(chart, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("Frame 4: 17.5 V"));
    QHelpEvent outside(QEvent::ToolTip, QPoint(2, 2), chart->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(chart, &outside);
    QCOMPARE(QToolTip::text(), QStringLiteral("graphical value"));
  }

  // The clipboard gets the user's decimal separator, the CSV file that of
  // orva-decode; a frame without the channel is an empty cell in both.
  void copyAndCsvUnderACommaLocale() {
    // The window built in init still uses the C locale, so it is replaced after the German default
    // is set.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w_ = std::make_unique<WindowUnderTest>();
    OpenLaserLog();
    orva::ChannelChart* chart = w_->chart();

    w_->find<QAction>(QStringLiteral("ChartCopyValues"))->trigger();
    // The clipboard text is tab separated with decimal commas, and frame 3 leaves its cell empty.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("frame\tLaser Volts [V]\n1\t12,3\n2\t15\n3\t\n4\t17,5\n5\t20\n"));

    const QString path = dir_->filePath(QStringLiteral("laser.csv"));
    // The chooser stands in for the file dialog and always answers with this path.
    chart->SetSaveChooser([path](QWidget*, const QString&, const QString&) { return path; });
    w_->find<QAction>(QStringLiteral("ChartSaveCsv"))->trigger();
    // The CSV keeps dots for decimals and commas between cells, whatever the locale.
    QCOMPARE(ReadFile(path), QByteArray("frame,Laser Volts [V]\n1,12.3\n2,15\n3,\n4,17.5\n5,20\n"));

    QCOMPARE(
        chart->TipAt(QPoint(int(chart->PointPosition(0).x()), int(chart->plotArea().top()) + 5)),
        QStringLiteral("Frame 1: 12,3 V"));
    QCOMPARE(chart->valueAxisTitle(), QStringLiteral("V"));
    // Zoomed in far enough for fractions, the value axis writes them the
    // user's way, without group separators.
    SendWheel(chart, chart->plotArea().center(), 12, Qt::ControlModifier);
    const QStringList labels = chart->valueAxisLabels();
    QVERIFY(labels.size() >= 2);
    QVERIFY2(labels.join(QString()).contains(QLatin1Char(',')), qPrintable(labels.join(' ')));
    QVERIFY2(!labels.join(QString()).contains(QLatin1Char('.')), qPrintable(labels.join(' ')));
  }

  void failedSaveLeavesNoFile_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("kind");
    QTest::newRow("CSV") << "ChartSaveCsv"
                         << "CSV";
    QTest::newRow("PNG") << "ChartSavePng"
                         << "PNG";
    QTest::newRow("SVG") << "ChartSaveSvg"
                         << "SVG";
  }

  void failedSaveLeavesNoFile() {
    QFETCH(QString, action);
    QFETCH(QString, kind);
    OpenLaserLog();
    // This folder is never created, so writing into it must fail.
    const QString folder = dir_->filePath(QStringLiteral("gone"));
    const QString path = folder + QStringLiteral("/chart.out");
    w_->chart()->SetSaveChooser([path](QWidget*, const QString&, const QString&) { return path; });
    // The pane is read before the save so that only the text the failure adds is compared.
    const PaneContent before = ReadPane(w_->pane());
    const auto entries = [this] {
      // Hidden entries are listed too, so a leftover temporary file would also show up.
      return QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    };
    const QStringList files = entries();
    w_->find<QAction>(action)->trigger();

    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(entries(), files);
    const PaneContent after = ReadPane(w_->pane());
    // The pane only grows, so the new message is everything past the old length.
    const QString added = after.text.mid(before.text.size());
    QVERIFY2(added.startsWith(QStringLiteral("Cannot write the %1 file %2: ")
                                  .arg(kind, QDir::toNativeSeparators(path))) &&
                 added.endsWith(QLatin1Char('\n')),
             qPrintable(added));
    // The colour string runs parallel to the text. Every appended character except surrounding
    // whitespace must carry the code 'R'.
    QCOMPARE(after.colours.mid(before.colours.size()).trimmed(),
             Repeat(QLatin1Char('R'), added).trimmed());
  }

  void picturesAreSaved() {
    OpenLaserLog();
    const QString png = dir_->filePath(QStringLiteral("chart.png"));
    const QString svg = dir_->filePath(QStringLiteral("chart.svg"));
    // The answers are taken in order: the PNG save gets the first path, the SVG save the second.
    QStringList answers = {png, svg};
    w_->chart()->SetSaveChooser(
        [&answers](QWidget*, const QString&, const QString&) { return answers.takeFirst(); });
    w_->find<QAction>(QStringLiteral("ChartSavePng"))->trigger();
    w_->find<QAction>(QStringLiteral("ChartSaveSvg"))->trigger();
    QImage image;
    QVERIFY(image.load(png, "PNG"));
    // The chart below a band with its title.
    const QSize saved = image.size() / image.devicePixelRatio();
    QCOMPARE(saved.width(), w_->chart()->width());
    QVERIFY(saved.height() > w_->chart()->height());
    const QByteArray drawing = ReadFile(svg);
    QVERIFY(drawing.contains("<svg"));
    QVERIFY(drawing.contains("</svg>"));
    // The axis labels and the title are text in the drawing, not pixels.
    QVERIFY(drawing.contains(">Frame<"));
    const QString title = w_->chart()->PictureTitle();
    QCOMPARE(title, QStringLiteral("ORVA-1 \u00b7 Laser Volts [V] \u00b7 laser.txt \u00b7 "
                                   "frames 1\u20135"));
    QVERIFY(QString::fromUtf8(drawing).contains(QStringLiteral("<title>") + title));
    // Here "Laser Volts [V]" becomes "Laser-Volts-V", "laser.txt" becomes "laser", and frames 1–5
    // become "frames-1-5".
    QCOMPARE(w_->chart()->ProposedFileName(QStringLiteral("png")),
             QStringLiteral("ORVA-1_Laser-Volts-V_laser_frames-1-5.png"));
    // Zoomed in, the title names the frames in view.
    w_->chart()->ShowRowRange({2, 4});
    QVERIFY(w_->chart()->PictureTitle().endsWith(QStringLiteral("frames 2\u20134")));
  }

  void contextMenuOffersTheCommands() {
    QStringList texts;
    for (const QAction* a : w_->chart()->contextMenu()->actions()) {
      // Separators carry no text, so they are left out of the comparison.
      if (!a->isSeparator()) texts.append(a->text());
    }
    QCOMPARE(texts, (QStringList{"Copy values", "Save values as CSV…", "Save chart as PNG…",
                                 "Save chart as SVG…", "Frames", "Time", "Reset zoom"}));
  }

 private:
  void OpenLaserLog() {
    // The file name laser.txt appears later in the picture title and the proposed file name.
    w_->open(WriteFile(dir_->filePath(QStringLiteral("laser.txt")), LaserLog()));
    QTest::mouseClick(w_->find<QRadioButton>(QStringLiteral("Option1_%1").arg(kLaserVolts)),
                      Qt::LeftButton);
    // All five frames are rows, including frame 3, which has no value.
    QCOMPARE(w_->chart()->rowCount(), 5);
  }

  // Both are rebuilt by init for every test and data row.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<WindowUnderTest> w_;
};

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// this Q_OBJECT class lives in the .cpp file.
QTEST_MAIN(ChartInteractionTest)
#include "test_chart_interaction.moc"
