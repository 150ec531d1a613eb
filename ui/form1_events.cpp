// The main window's desktop behaviour: closing, placement, dropped logs and
// keys that must not reach the satellite field.

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include "form1.h"
#include "frame_source.h"
#include "window_placement.h"

namespace orva {

namespace {

// The local file a drag carries, or "" when it carries none.
QString DroppedLogPath(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return QString();
  const QList<QUrl> urls = mime->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return QString();
  return QDir::toNativeSeparators(urls.front().toLocalFile());
}

bool AcceptLogDrag(QDropEvent* event) {
  if (DroppedLogPath(event->mimeData()).isEmpty()) return false;
  event->acceptProposedAction();
  return true;
}

// Alt with a letter or digit is an access key; typed into the satellite field
// it would change the designator of the next run.
bool IsAccessKey(const QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers();
  return (mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
         !key->text().isEmpty();
}

}  // namespace

// The title bar's close button ends the program as "Exit" does, and takes the
// Info window with it.
void Form1::closeEvent(QCloseEvent* event) {
  exiting_ = true;
  // At once, also amid a step that shows new frames: there is no later.
  source_->Stop();
  event->accept();
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

void Form1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (placed_) return;
  placed_ = true;
  PlaceOnScreen(this);
  // The frames table opens again when it was open at the end of the last run.
  if (framesTableAction_->isChecked())
    QTimer::singleShot(0, this, [this] { ShowFramesTable(true); });
  // The window manager frames the window after it is shown; the title bar and
  // the menu bar must then still lie on the screen.
  QTimer::singleShot(0, this, [this] { PlaceOnScreen(this); });
}

void Form1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) FollowPalette();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (!AcceptLogDrag(event)) event->ignore();
}

void Form1::dragMoveEvent(QDragMoveEvent* event) {
  if (!AcceptLogDrag(event)) event->ignore();
}

void Form1::dropEvent(QDropEvent* event) {
  const QString path = DroppedLogPath(event->mimeData());
  if (path.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  OpenDroppedLog(path);
}

// The run starts after the drop has been answered, so that the program the
// file came from does not wait for it.
void Form1::OpenDroppedLog(const QString& path) {
  QTimer::singleShot(0, this, [this, path] { OpenLogFile(path); });
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (watched != designatorBox_->lineEdit()) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
      return IsAccessKey(static_cast<QKeyEvent*>(event));
    // A file dragged onto the satellite field is a log to decode, never text
    // for the designator; other text may still be dropped there.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (!drag->mimeData()->hasUrls()) return false;
      if (!AcceptLogDrag(drag)) drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasUrls()) return false;
      const QString path = DroppedLogPath(drop->mimeData());
      if (path.isEmpty()) {
        drop->ignore();
      } else {
        drop->acceptProposedAction();
        OpenDroppedLog(path);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace orva
