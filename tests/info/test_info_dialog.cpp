/*
 * Checks the Info window, a fixed-size top-level widget named Form2 whose controls stand where a
 * layout in twips, divided by 15 into pixels, puts them. ShowInfoDialog opens the window or brings
 * the open one to the front. Closing it deletes it, so the next call builds it afresh. Link labels
 * pass their target to a handler. init replaces that handler with one that records into
 * handedOver_. cleanup closes windows, runs their deletions and removes the handler, so each test
 * starts with no window and an empty record.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "decoder/about.h"
#include "info/info_dialog.h"
#include "info/links.h"

using orva::InfoDialog;

namespace {

// Only visible top-level widgets named Form2 count, so a closed window awaiting deletion is left
// out.
QList<QWidget*> OpenInfoWindows() {
  QList<QWidget*> open;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QStringLiteral("Form2") && widget->isVisible()) open << widget;
  }
  return open;
}

QWidget* TheInfoWindow() {
  const QList<QWidget*> open = OpenInfoWindows();
  // Returns null for no window or for more than one, so a duplicate window fails the QVERIFY that
  // follows.
  return open.size() == 1 ? open.first() : nullptr;
}

void DeleteClosedWindows() {
  // Runs pending deferred deletions now. Without it, a closed window would stay alive, and a
  // QPointer to it non-null, until the event loop turned.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString Text(QWidget* window, const char* name) {
  auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
  // A missing label yields a marker text, so the comparison fails instead of dereferencing null.
  return label ? label->text() : QStringLiteral("<missing>");
}

}  // namespace

class TestInfoDialog : public QObject {
  Q_OBJECT

  QStringList handedOver_;

 private slots:
  void init() {
    handedOver_.clear();
    orva::SetLinkHandlerForTesting([this](const QString& target) { handedOver_ << target; });
  }

  void cleanup() {
    // Closing before flushing deletions makes a window from this test go away here rather than
    // during the next test.
    for (QWidget* window : OpenInfoWindows()) window->close();
    DeleteClosedWindows();
    orva::SetLinkHandlerForTesting({});
  }

  void versionLineIsCentredInItsFrame() {
    orva::ShowInfoDialog();
    QWidget* window = TheInfoWindow();
    QVERIFY(window);
    auto* version = window->findChild<QLabel*>(QStringLiteral("Label2"));
    QVERIFY(version);
    QCOMPARE(version->text(), QStringLiteral("Version 1.7    (Dec 15, 2007)"));
    QVERIFY(version->alignment() & Qt::AlignHCenter);
    QWidget* frame = version->parentWidget();
    QCOMPARE(frame->objectName(), QStringLiteral("Frame1"));
    // Checks equal margins on both sides. geometry().right() is left + width - 1, so with the
    // layout's frame 209 wide and the label at 8 and 193 wide, right is 200 and 209 - 1 - 200 = 8.
    QCOMPARE(version->geometry().left(), frame->width() - 1 - version->geometry().right());
  }

  void windowAndControlsStandWhereTheLayoutPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    const QString form = QStringLiteral("Form2");
    // Each row gives the control name, the name of its parent widget, its rectangle in twips and
    // the expected text, which is empty when no text is checked.
    auto row = [&](const char* name, const QString& container, QRect twips, const char* text) {
      QTest::newRow(name) << QString::fromLatin1(name) << container << twips
                          << QString::fromUtf8(text);
    };
    row("Label1", form, QRect(120, 240, 3375, 375), orva::about::kTitle);
    row("Label3", form, QRect(120, 720, 3015, 255), orva::about::kCopyright);
    row("Label8", form, QRect(120, 1080, 735, 255), orva::about::kAuthorCredit);
    row("Frame1", form, QRect(120, 1440, 3135, 615), "");
    row("Label2", QStringLiteral("Frame1"), QRect(120, 240, 2895, 255),
        "Version 1.7    (Dec 15, 2007)");
    row("Label6", form, QRect(120, 2280, 855, 255), "Homepage:");
    row("Label4", form, QRect(1080, 2280, 1815, 255), orva::about::kHomepage);
    row("Label7", form, QRect(120, 2640, 615, 255), "e-mail:");
    row("Label5", form, QRect(1080, 2640, 1815, 255), orva::about::kEmail);
    row("Image1", form, QRect(3360, 120, 2895, 2865), "");
    row("Command1", form, QRect(4920, 3000, 1215, 375), "Ok");
  }
  void windowAndControlsStandWhereTheLayoutPutsThem() {
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    InfoDialog dialog;
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), container);
    // Uses integer division by 15, so Label1's 3375 by 375 twips must be 225 by 25 pixels.
    QCOMPARE(control->geometry(),
             QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    if (auto* label = qobject_cast<QLabel*>(control); label && !text.isEmpty()) {
      QCOMPARE(label->text(), text);
      // The boxes are as narrow as the texts they were made for: nothing may be cut.
      const QFontMetrics metrics(label->font());
      // The failure message gives the pixel width the text needs.
      QVERIFY2(metrics.horizontalAdvance(text) <= label->contentsRect().width(),
               qPrintable(QStringLiteral("%1 px").arg(metrics.horizontalAdvance(text))));
      QVERIFY(metrics.height() <= label->contentsRect().height());
    }
    // Command1 is the only QPushButton among the rows, so its caption is checked here.
    if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), text);
  }

  void windowIsFixedWithCloseButtonOnly() {
    InfoDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("Form2"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" Info"));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(dialog.minimumSize(), QSize(423, 234));
    QCOMPARE(dialog.maximumSize(), QSize(423, 234));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // It has no parent, so it is a window of its own beside the main window.
    QVERIFY(dialog.parentWidget() == nullptr);
  }

  void okHasTheFocusAndIsTheOnlyControlThatCanTakeIt() {
    orva::ShowInfoDialog();
    QWidget* window = TheInfoWindow();
    QVERIFY(window);
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    QCOMPARE(window->focusWidget(), ok);
    for (QWidget* child : window->findChildren<QWidget*>()) {
      // Every other child refuses focus, so neither Tab nor a click can move focus away from Ok.
      if (child != ok) QCOMPARE(child->focusPolicy(), Qt::NoFocus);
    }
  }

  void pictureHasItsOwnSize() {
    InfoDialog dialog;
    auto* picture = dialog.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(picture);
    // The pixmap is 193 by 191, the same as Image1's 2895 by 2865 twips divided by 15.
    QCOMPARE(picture->pixmap().size(), QSize(193, 191));
  }

  void linksLookLikeLinks_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("homepage") << QStringLiteral("Label4");
    QTest::newRow("e-mail") << QStringLiteral("Label5");
  }
  void linksLookLikeLinks() {
    QFETCH(QString, name);
    InfoDialog dialog;
    auto* link = dialog.findChild<QLabel*>(name);
    QVERIFY(link);
    // Link labels get pure blue text, an underline and a pointing hand.
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
  }

  void clickingALinkHandsItsAddressOver_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    // The homepage is handed over as it stands and the e-mail with mailto: in front, while plain
    // labels hand over nothing.
    QTest::newRow("homepage") << QStringLiteral("Label4")
                              << QStringList{QString::fromUtf8(orva::about::kHomepage)};
    QTest::newRow("e-mail") << QStringLiteral("Label5")
                            << QStringList{QStringLiteral("mailto:") +
                                           QString::fromUtf8(orva::about::kEmail)};
    QTest::newRow("plain label") << QStringLiteral("Label6") << QStringList{};
    QTest::newRow("title") << QStringLiteral("Label1") << QStringList{};
  }
  void clickingALinkHandsItsAddressOver() {
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    orva::ShowInfoDialog();
    QWidget* window = TheInfoWindow();
    QVERIFY(window);
    auto* label = window->findChild<QLabel*>(name);
    QVERIFY(label);
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    QCOMPARE(handedOver_, expected);
  }

  void linkProceduresHandOverTheExactText_data() {
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    const QString padded = QStringLiteral("  www.orva.example.org   ");
    // OpenLink trims spaces at both ends but not tabs or spaces inside, and only spaces leave
    // empty text. SendMail trims nothing and puts mailto: before the argument as it is.
    QTest::newRow("link, blanks around")
        << false << padded << QStringLiteral("www.orva.example.org");
    QTest::newRow("mail, blanks around") << true << padded << QStringLiteral("mailto:") + padded;
    QTest::newRow("mail, no blank after mailto") << true << QStringLiteral("info@orva.example.org")
                                                 << QStringLiteral("mailto:info@orva.example.org");
    QTest::newRow("link, tabs stay")
        << false << QStringLiteral("\t a b \t") << QStringLiteral("\t a b \t");
    QTest::newRow("link, blanks inside stay")
        << false << QStringLiteral(" a  b ") << QStringLiteral("a  b");
    QTest::newRow("link, only blanks") << false << QStringLiteral("   ") << QString();
  }
  void linkProceduresHandOverTheExactText() {
    QFETCH(bool, mail);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    if (mail) {
      orva::SendMail(argument);
    } else {
      orva::OpenLink(argument);
    }
    QCOMPARE(handedOver_, QStringList{expected});
  }

  void infoWhileOpenBringsTheSameWindowToTheFront() {
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("Form1"));
    mainWindow.show();
    orva::ShowInfoDialog();
    QPointer<QWidget> first = TheInfoWindow();
    QVERIFY(first);
    // Raising the main window first makes the second call's effect visible, because the Info
    // window must then come back to the front.
    mainWindow.raise();
    mainWindow.activateWindow();
    // Activation arrives through events, so they are processed before activeWindow is read.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &mainWindow);
    orva::ShowInfoDialog();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), first.data());
    QCOMPARE(OpenInfoWindows().size(), 1);
    QCOMPARE(TheInfoWindow(), first.data());
    QVERIFY(QApplication::topLevelWidgets().contains(first.data()));
    QCOMPARE(first->parentWidget(), nullptr);
    // The main window stays enabled, so the Info window is not modal over it.
    QVERIFY(mainWindow.isEnabled());
  }

  void closingEndsTheWindowAndInfoBuildsItAfresh_data() {
    QTest::addColumn<bool>("byOk");
    QTest::newRow("Ok") << true;
    QTest::newRow("close button") << false;
  }
  void closingEndsTheWindowAndInfoBuildsItAfresh() {
    QFETCH(bool, byOk);
    orva::ShowInfoDialog();
    QPointer<QWidget> first = TheInfoWindow();
    QVERIFY(first);
    if (byOk) {
      QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    } else {
      first->close();
    }
    DeleteClosedWindows();
    // Both Ok and the title bar's close button delete the window once deferred deletions run.
    QVERIFY(first.isNull());
    QVERIFY(OpenInfoWindows().isEmpty());

    orva::ShowInfoDialog();
    QWidget* again = TheInfoWindow();
    QVERIFY(again);
    // The rebuilt window has its texts again rather than being an empty shell.
    QCOMPARE(Text(again, "Label2"), QStringLiteral("Version 1.7    (Dec 15, 2007)"));
    QCOMPARE(Text(again, "Label4"), QString::fromUtf8(orva::about::kHomepage));
    QCOMPARE(Text(again, "Label5"), QString::fromUtf8(orva::about::kEmail));
  }

  void escapeDoesNotCloseTheWindow() {
    orva::ShowInfoDialog();
    QPointer<QWidget> window = TheInfoWindow();
    QVERIFY(window);
    // After Escape and a flush of deletions, the window must still exist and still be shown.
    QTest::keyClick(window, Qt::Key_Escape);
    DeleteClosedWindows();
    QVERIFY(window);
    QVERIFY(window->isVisible());
  }
};

// QTEST_MAIN makes the QApplication and runs every private slot as a test. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestInfoDialog)
#include "test_info_dialog.moc"
