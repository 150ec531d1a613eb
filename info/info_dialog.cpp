/*
 * Builds the Info window from child widgets placed by hand, with no layout, their boxes given in
 * twips and turned into pixels, so the window keeps one fixed size. The two link labels hand their
 * fixed texts to OpenLink and SendMail, and Escape is kept from closing the window. ShowInfoDialog
 * keeps at most one window: a guarded pointer turns null when Qt deletes the closed window, and
 * the next call builds a new one.
 */
#include "info_dialog.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include "decoder/about.h"
#include "link_label.h"
#include "links.h"
#include "spacecraft.h"
#include "style/fonts.h"
#include "style/twips.h"

namespace orva {

namespace {

// Plain text keeps the label from reading its text as markup; the label belongs to parent and sits
// at box, measured from parent's top left.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, const QRect& box) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(box);
  return label;
}

QString VersionLine() {
  return QStringLiteral("Version ") + QString::fromLatin1(about::kVersion) +
         QStringLiteral("    (") + QString::fromLatin1(about::kVersionDate) + QStringLiteral(")");
}

}  // namespace

InfoDialog::InfoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral(" Info"));
  // CustomizeWindowHint with only the title and close hints leaves no minimize, maximize or help
  // button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(MsSansSerif(8.25));
  // At 15 twips to the pixel, 6345 × 3510 twips give 423 × 234 pixels.
  setFixedSize(TwipsToPx(6345), TwipsToPx(3510));

  const QString homepage = QString::fromUtf8(about::kHomepage);
  const QString email = QString::fromUtf8(about::kEmail);

  AddLabel(this, "Label1", QString::fromUtf8(about::kTitle), TwipsRect(120, 240, 3375, 375))
      ->setFont(MsSansSerif(12, true));
  AddLabel(this, "Label3", QString::fromUtf8(about::kCopyright), TwipsRect(120, 720, 3015, 255));
  QLabel* credit = AddLabel(this, "Label8", QString::fromUtf8(about::kAuthorCredit),
                            TwipsRect(120, 1080, 735, 255));
  credit->setFont(MsSansSerif(8.25, true));
  // The credit text is black whatever the theme's text colour is.
  QPalette creditPalette = credit->palette();
  creditPalette.setColor(QPalette::WindowText, Qt::black);
  credit->setPalette(creditPalette);

  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setGeometry(TwipsRect(120, 1440, 3135, 615));
  // The box is measured from the frame, so the version line sits 120 / 15 = 8 pixels in from the
  // frame's edge.
  AddLabel(frame, "Label2", VersionLine(), TwipsRect(120, 240, 2895, 255))
      ->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  AddLabel(this, "Label6", QStringLiteral("Homepage:"), TwipsRect(120, 2280, 855, 255));
  auto* homepageLink = new LinkLabel(homepage, this);
  homepageLink->setObjectName(QStringLiteral("Label4"));
  homepageLink->setGeometry(TwipsRect(1080, 2280, 1815, 255));
  // The handlers pass their own fixed texts; the captions only show them.
  connect(homepageLink, &LinkLabel::clicked, this, [homepage] { OpenLink(homepage); });

  AddLabel(this, "Label7", QStringLiteral("e-mail:"), TwipsRect(120, 2640, 615, 255));
  auto* mailLink = new LinkLabel(email, this);
  mailLink->setObjectName(QStringLiteral("Label5"));
  mailLink->setGeometry(TwipsRect(1080, 2640, 1815, 255));
  // The address is captured by value; with the dialog as context, the connection ends with the
  // dialog.
  connect(mailLink, &LinkLabel::clicked, this, [email] { SendMail(email); });

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setPixmap(QPixmap::fromImage(InfoPicture()));
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setGeometry(TwipsRect(3360, 120, 2895, 2865));

  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("Command1"));
  ok->setGeometry(TwipsRect(4920, 3000, 1215, 375));
  // The button uses close rather than accept: with WA_DeleteOnClose, which ShowInfoDialog sets,
  // closing also deletes the window.
  connect(ok, &QPushButton::clicked, this, &QWidget::close);
  ok->setFocus();
}

// Without a cancel button the window has no key that closes it; Escape would otherwise hide it.
void InfoDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  // Every other key, Enter included, gets the dialog's usual handling.
  QDialog::keyPressEvent(event);
}

void ShowInfoDialog() {
  // QPointer turns null when the window is deleted, so the test below sees a closed window as
  // absent.
  static QPointer<InfoDialog> open;
  if (!open) {
    // No parent: the window has no owner and may be covered by the main window. Qt deletes it
    // when it closes, and at the latest when the program ends.
    open = new InfoDialog;
    open->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, open,
                     &QObject::deleteLater);
  }
  // Only the minimized bit is cleared, so a maximized or other state stays.
  open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
  open->show();
  open->raise();
  open->activateWindow();
}

}  // namespace orva
