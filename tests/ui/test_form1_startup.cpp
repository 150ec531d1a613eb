/*
 * Qt Test suite that builds the main telemetry window and checks it right after start: captions,
 * menus, empty fields, layout geometry, growing and scrolling, placement on a small screen, how
 * captions fit, and the info and exit commands. Each slot makes its own WindowUnderTest, so no
 * test depends on another window's state. Controls are reached by object name through find and
 * action, so renaming a widget or action breaks these tests.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "info/info_dialog.h"
#include "style/twips.h"
#include "ui/window_placement.h"
#include "window_test_support.h"

using namespace orva::testing;

// QTEST_MAIN runs each private slot as a test function, in the order declared. A slot ending in
// _data supplies rows to the test of the same name.
class Form1StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void stateAfterStart() {
    WindowUnderTest w;
    QCOMPARE(w.window->windowTitle(), QStringLiteral("ORVA Telemetry Decoder"));
    // Label1_8 holds "5V Ref" followed by 13 spaces. captionsFitTheirControls trims label text
    // before measuring it, so the padding does not count toward the fit.
    QCOMPARE(w.find<QLabel>(QStringLiteral("Label1_8"))->text(),
             QStringLiteral("5V Ref") + QString(13, QLatin1Char(' ')));
    QCOMPARE(w.find<QLabel>(QStringLiteral("Label2_8"))->text(), QStringLiteral("V"));
    QCOMPARE(w.find<QLabel>(QStringLiteral("Label2_0"))->text(), QStringLiteral("°C"));

    auto* selector = w.find<QComboBox>(QStringLiteral("Combo2"));
    QVERIFY(selector->isEditable());
    QCOMPARE(selector->count(), 2);
    QCOMPARE(selector->itemText(0), QStringLiteral("ORVA-1"));
    QCOMPARE(selector->itemText(1), QStringLiteral("ORVA-2"));
    QCOMPARE(selector->currentText(), QStringLiteral("ORVA-1"));

    QCOMPARE(w.find<QLabel>(QStringLiteral("Label3"))->text(), QString());
    QVERIFY(!w.frameList()->isEditable());
    QCOMPARE(w.frameList()->count(), 0);
    // values() must be twenty empty strings, one per channel row, like the twenty Option1_/Text1_
    // pairs checked below.
    QCOMPARE(w.values(), QStringList(20, QString()));
    for (const char* box : {"Text2", "Text3_0", "Text3_1"}) {
      QCOMPARE(w.text(QLatin1StringView(box)), QString());
    }
    QCOMPARE(w.chartCaption(), QString());
    QCOMPARE(w.chart()->rowCount(), 0);
    QVERIFY(w.pane()->document()->isEmpty());
    QVERIFY(!w.find<QCheckBox>(QStringLiteral("Check1"))->isChecked());
    // In each of the twenty channel rows the radio button starts unchecked and without a caption,
    // and the edit's Base colour is white.
    for (int i = 0; i < 20; ++i) {
      auto* option = w.find<QRadioButton>(QStringLiteral("Option1_%1").arg(i));
      QVERIFY(!option->isChecked());
      QCOMPARE(option->text(), QString());
      QCOMPARE(
          w.find<QLineEdit>(QStringLiteral("Text1_%1").arg(i))->palette().color(QPalette::Base),
          QColor(Qt::white));
    }
  }

  void menusAsTheTableGivesThem() {
    WindowUnderTest w;
    QMenuBar* bar = w.window->menuBar();
    QStringList entries;
    for (QAction* entry : bar->actions()) entries.append(entry->text());
    // The captions, each with its access key.
    QCOMPARE(entries, QStringList({"&File", "&Settings", "&View", "&Info"}));

    // No separator anywhere, and no access key on the items.
    auto items = [&](const char* menu) {
      // Any separator, or any item whose text contains an access-key '&', gets a "not plain: "
      // prefix. The comparison then fails with the offending item shown instead of only a
      // mismatch.
      QStringList texts;
      for (QAction* item : w.find<QMenu>(QLatin1StringView(menu))->actions()) {
        const bool plain = !item->isSeparator() && !item->text().contains(QLatin1Char('&'));
        texts.append(plain ? item->text() : QStringLiteral("not plain: ") + item->text());
      }
      return texts;
    };
    QCOMPARE(items("MnuFile"),
             QStringList({"Open Text File", "Follow Log\u2026", "Stop", "Reload", "Exit"}));
    QCOMPARE(items("MnuSettings"),
             QStringList({"Write RAW File", "Write TLM File", "Only packets sent by the satellite",
                          "Appearance"}));
    QCOMPARE(items("MnuView"), QStringList({"Frames table", "Pass summary"}));
    // Both write toggles start checked. Triggering twice tests both directions and leaves them as
    // they were found.
    for (const char* toggle : {"WriteRAWFile", "WriteTLMFile"}) {
      QAction* item = w.action(QLatin1StringView(toggle));
      QVERIFY(item->isCheckable() && item->isChecked());
      item->trigger();
      QVERIFY(!item->isChecked());
      item->trigger();
      QVERIFY(item->isChecked());
    }
    // MnuInfo is a bare action on the menu bar rather than a submenu, so triggering it acts at
    // once.
    QAction* info = w.action(QStringLiteral("MnuInfo"));
    QVERIFY(info->menu() == nullptr);
    QVERIFY(bar->actions().contains(info));
  }

  // The window opens at the design size and may grow: the chart and the
  // pane take the extra room, the top row and the grid keep their places,
  // and the controls below the pane move along. Made smaller, it scrolls.
  void windowGrowsAndScrollsWhenSmall() {
    WindowUnderTest w;
    // Without the maximize hint the user could not enlarge the window, and the growth checks below
    // would mean nothing.
    QVERIFY(w.window->windowFlags() & Qt::WindowMaximizeButtonHint);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    auto* inner = w.find<QWidget>(QStringLiteral("Form1Inner"));
    QCOMPARE(inner->size(), QSize(659, 646));
    QCOMPARE(w.window->size(), w.window->DefaultSize());

    const QStringList names = {"Text3_0", "Combo2",      "Combo1",   "Text2",
                               "Frame2",  "Frame1",      "MSChart1", "RichTextBox1",
                               "Check1",  "CommandExit", "Text3_1"};
    QMap<QString, QRect> before;
    for (const QString& name : names) before[name] = w.find<QWidget>(name)->geometry();

    // The window grows by 300x240. The inner widget must grow by exactly the same amount
    // (659+300=959, 646+240=886), so the scroll area adds no margin of its own.
    w.window->resize(w.window->DefaultSize() + QSize(300, 240));
    QTRY_COMPARE(inner->size(), QSize(959, 886));
    for (const char* name : {"Text3_0", "Combo2", "Combo1", "Text2", "Frame2"}) {
      QCOMPARE(w.find<QWidget>(QLatin1StringView(name))->geometry(), before[name]);
    }
    auto grown = [&](const char* name) {
      return w.find<QWidget>(QLatin1StringView(name))->geometry();
    };
    // Frame1 and the chart take all 300 of the extra width but only 160 of the 240 extra height.
    // The pane moves down 160 and takes the other 80, so the controls below it shift by
    // 160+80=240.
    QCOMPARE(grown("Frame1").size(), before["Frame1"].size() + QSize(300, 160));
    QCOMPARE(grown("MSChart1").size(), before["MSChart1"].size() + QSize(300, 160));
    QCOMPARE(grown("RichTextBox1"),
             before["RichTextBox1"].translated(0, 160).adjusted(0, 0, 300, 80));
    // Exit and Check1 keep their distance to the bottom-right corner, moving 300 right and 240
    // down.
    QCOMPARE(grown("CommandExit"), before["CommandExit"].translated(300, 240));
    QCOMPARE(grown("Check1"), before["Check1"].translated(300, 240));
    QCOMPARE(grown("Text3_1"), before["Text3_1"].translated(0, 240).adjusted(0, 0, 300, 0));
    // The pane still starts where the chart's frame ends.
    QCOMPARE(grown("RichTextBox1").top() - grown("Frame1").bottom(),
             before["RichTextBox1"].top() - before["Frame1"].bottom());

    // Smaller than designed: the layout stays and the area scrolls to Exit.
    w.window->resize(500, 400);
    // At 500x400 the inner widget keeps its design size instead of shrinking, so every control
    // keeps the geometry recorded before the resize.
    QTRY_COMPARE(inner->size(), QSize(659, 646));
    for (const QString& name : names) QCOMPARE(w.find<QWidget>(name)->geometry(), before[name]);
    auto* scroller = w.find<QScrollArea>(QStringLiteral("Form1Scroll"));
    QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
    // After scrolling to Exit, its rectangle is mapped from the inner widget's coordinates into
    // the viewport and must lie fully inside it.
    scroller->ensureWidgetVisible(w.find<QWidget>(QStringLiteral("CommandExit")));
    const QRect exit = w.find<QWidget>(QStringLiteral("CommandExit"))->geometry();
    QVERIFY(scroller->viewport()->rect().contains(
        QRect(inner->mapTo(scroller->viewport(), exit.topLeft()), exit.size())));
  }

  // On a screen smaller than the window it opens at the largest size that
  // fits the screen's free area.
  void windowShrinksToASmallScreen() {
    WindowUnderTest w;
    const QRect available = w.window->screen()->availableGeometry();
    // frameExtra is the size of the decorations around the client area. PlaceOnScreen must shrink
    // the client so that client plus decorations fill the free area, e.g. free area 1920x1040 with
    // 2x30 of frame gives 1918x1010.
    const QSize frameExtra = w.window->frameGeometry().size() - w.window->size();
    w.window->resize(available.size() + QSize(200, 200));
    orva::PlaceOnScreen(w.window.get());
    QCOMPARE(w.window->size(), available.size() - frameExtra);
    QVERIFY(available.contains(w.window->frameGeometry()));
  }

  // Every control at its place in the layout: the layout's twips, what they
  // become at 96 DPI (15 twips a pixel, a position between two pixels to the
  // nearer one), and the control's geometry.
  void controlsSitWhereTheLayoutPutsThem() {
    struct Placed {
      const char* name;
      QRect twips;
      QRect pixels;
    };
    // Each pixel value is twips divided by 15, rounded to the nearest pixel. Example: Text3_0 at
    // 120,120,6015,285 gives 8,8,401,19; Picture1's width of 3316 gives 221.07, so 221.
    const Placed layout[] = {
        {"Text3_0", {120, 120, 6015, 285}, {8, 8, 401, 19}},
        {"Combo2", {6360, 120, 1095, 315}, {424, 8, 73, 21}},
        {"Combo1", {7560, 120, 1095, 315}, {504, 8, 73, 21}},
        {"Text2", {8880, 120, 855, 285}, {592, 8, 57, 19}},
        {"Frame2", {120, 600, 9615, 3855}, {8, 40, 641, 257}},
        {"Frame1", {120, 4560, 9615, 3975}, {8, 304, 641, 265}},
        {"RichTextBox1", {120, 8640, 7815, 495}, {8, 576, 521, 33}},
        {"Check1", {8280, 8760, 1455, 195}, {552, 584, 97, 13}},
        {"CommandExit", {8280, 9120, 1455, 495}, {552, 608, 97, 33}},
        {"Text3_1", {120, 9240, 7815, 285}, {8, 616, 521, 19}},
        // Inside Frame2.
        {"Label3", {120, 3240, 1095, 495}, {8, 216, 73, 33}},
        {"Picture1", {6120, 240, 3316, 3375}, {408, 16, 221, 225}},
        {"Option1_0", {120, 360, 255, 255}, {8, 24, 17, 17}},
        {"Label1_0", {480, 360, 1095, 255}, {32, 24, 73, 17}},
        {"Text1_0", {1680, 360, 735, 285}, {112, 24, 49, 19}},
        {"Label2_0", {2520, 360, 375, 255}, {168, 24, 25, 17}},
        {"Text1_6", {1680, 1800, 735, 285}, {112, 120, 49, 19}},
        {"Option1_7", {3120, 360, 255, 255}, {208, 24, 17, 17}},
        {"Label1_7", {3480, 360, 1095, 255}, {232, 24, 73, 17}},
        {"Text1_7", {4680, 360, 735, 285}, {312, 24, 49, 19}},
        {"Label2_7", {5520, 360, 375, 255}, {368, 24, 25, 17}},
        {"Text1_12", {4680, 1560, 735, 285}, {312, 104, 49, 19}},
        {"Text1_13", {4680, 2400, 735, 285}, {312, 160, 49, 19}},
        {"Text1_16", {4680, 3120, 735, 285}, {312, 208, 49, 19}},
        {"Text1_17", {1680, 2400, 735, 285}, {112, 160, 49, 19}},
        {"Text1_19", {1680, 2880, 735, 285}, {112, 192, 49, 19}},
        // Inside Frame1.
        {"MSChart1", {120, 240, 9375, 3615}, {8, 16, 625, 241}},
    };
    WindowUnderTest w;
    for (const Placed& control : layout) {
      const QRect& t = control.twips;
      // Checking TwipsRect and the widget separately shows whether a mismatch comes from the
      // conversion or from the layout. QVERIFY2 reports the control's name.
      QVERIFY2(orva::TwipsRect(t.x(), t.y(), t.width(), t.height()) == control.pixels,
               control.name);
      QVERIFY2(w.find<QWidget>(QLatin1StringView(control.name))->geometry() == control.pixels,
               control.name);
    }
  }

  void placeUnderChannelTwelveStaysEmpty() {
    WindowUnderTest w;
    auto* frame = w.find<QGroupBox>(QStringLiteral("Frame2"));
    // In Frame2's coordinates, y=128 falls between Text1_12 (104+19=123) and Text1_13 (starting at
    // 160). The x values 210 to 370 run across the option, label, edit and unit columns of the
    // right half (Option1_7 at 208, Text1_7 at 312, Label2_7 at 368).
    for (const int x : {210, 240, 320, 370}) QVERIFY(frame->childAt(x, 128) == nullptr);
  }

  // The mapped fonts must not cut a word off in its fixed box.
  void captionsFitTheirControls() {
    WindowUnderTest w;
    // fits measures the text in the control's own font against the whole widget width, ignoring
    // margins. Check1 is measured separately against the style's contents rectangle, because its
    // indicator takes part of the width.
    auto fits = [](const QWidget* control, const QString& text) {
      const int needed = QFontMetrics(control->font()).horizontalAdvance(text);
      return needed <= control->width();
    };
    for (int i = 0; i < 20; ++i) {
      auto* name = w.find<QLabel>(QStringLiteral("Label1_%1").arg(i));
      auto* unit = w.find<QLabel>(QStringLiteral("Label2_%1").arg(i));
      QVERIFY2(fits(name, name->text().trimmed()), qPrintable(name->text()));
      QVERIFY2(fits(unit, unit->text()), qPrintable(unit->text()));
    }
    auto* label3 = w.find<QLabel>(QStringLiteral("Label3"));
    // Label3 starts empty, so it is measured with a satellite name as sample text.
    QVERIFY(fits(label3, QStringLiteral("ORVA-2")));
    auto* check = w.find<QCheckBox>(QStringLiteral("Check1"));
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = check->text();
    const QRect textArea =
        check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    QVERIFY(QFontMetrics(check->font()).horizontalAdvance(check->text()) <= textArea.width());
    auto* exit = w.find<QPushButton>(QStringLiteral("CommandExit"));
    QVERIFY(fits(exit, exit->text()));
    auto* frame1 = w.find<QGroupBox>(QStringLiteral("Frame1"));
    // Frame1's title is measured with a sample caption for channel 19, with its padding included.
    QVERIFY(fits(frame1, QStringLiteral(" Channel #19   On Time               Unit: sec ")));
  }

  void infoOpensOneDialogAndExitClosesIt() {
    WindowUnderTest w;
    w.window->show();
    QAction* info = w.action(QStringLiteral("MnuInfo"));
    // After two triggers exactly one visible InfoDialog is expected, so a second trigger must not
    // open another one.
    info->trigger();
    info->trigger();
    auto openDialogs = [] {
      int count = 0;
      // Visible InfoDialogs are counted among all top-level widgets of the application, because
      // the test has no direct handle to the dialog.
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<orva::InfoDialog*>(top) && top->isVisible()) ++count;
      }
      return count;
    };
    QCOMPARE(openDialogs(), 1);
    QVERIFY(w.window->isVisible());

    // Exit must close the info dialog as well as the main window.
    w.action(QStringLiteral("MenuFileExit"))->trigger();
    QCOMPARE(openDialogs(), 0);
    QVERIFY(!w.window->isVisible());
  }

  // There are two rows so that exit is tested both from the File menu and from the button.
  void exitClosesEveryWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("menu") << QStringLiteral("MenuFileExit");
    QTest::newRow("button") << QStringLiteral("CommandExit");
  }

  void exitClosesEveryWindow() {
    QFETCH(QString, command);
    WindowUnderTest w;
    // other is an unrelated top-level widget. Exit must hide it too, so exit closes every window,
    // not only the main one.
    QWidget other;
    w.window->show();
    other.show();
    if (command == QStringLiteral("CommandExit")) {
      // The button is pressed by a real mouse event, while the menu command is triggered directly
      // on its action.
      QTest::mouseClick(w.find<QPushButton>(command), Qt::LeftButton);
    } else {
      w.action(command)->trigger();
    }
    QVERIFY(!w.window->isVisible());
    QVERIFY(!other.isVisible());
  }
};

// QTEST_MAIN creates the QApplication and runs the slots. The .moc include supplies the
// meta-object code, because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(Form1StartupTest)
#include "test_form1_startup.moc"
