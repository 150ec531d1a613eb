#include "message_pane.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>

namespace orva {

namespace {

// Up to this many kept lines a new width is wrapped at once, within a frame.
constexpr int kRewrapAtOnceLines = 2000;
// How long the width must stay the same before a long pane wraps its lines again.
constexpr int kRewrapDelayMs = 150;

}  // namespace

MessagePane::MessagePane(QWidget* parent, int lineLimit)
    : QPlainTextEdit(parent), lineLimit_(lineLimit) {
  setReadOnly(true);
  // Read-only alone would hide the caret, and the caret is where text goes in.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setUndoRedoEnabled(false);  // an undo stack would hold a second copy of every run's echo
  setMaximumBlockCount(lineLimit_);
  // Lines wrap at word boundaries, and inside a word only when it is longer
  // than the line: every character stays in view without a horizontal scroll
  // bar, which the pane has no height for.
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Two lines of the font fill the pane exactly; any margin would leave only
  // the caret's empty line in view after a run.
  document()->setDocumentMargin(0);
  rewrapTimer_.setSingleShot(true);
  rewrapTimer_.setInterval(kRewrapDelayMs);
  connect(&rewrapTimer_, &QTimer::timeout, this, &MessagePane::Rewrap);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &MessagePane::ApplyFollow);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this] { follow_ = Follow::None; });
}

void MessagePane::AppendColoredText(const QString& text, const QColor& colour) {
  if (text.isEmpty()) return;
  // A cursor of its own: where the user clicked or selected is no place for a
  // run's lines, which would land above older ones or be trimmed at once.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(colour);
  end.insertText(text, format);
  ShowEnd();
}

// A new width wraps every kept line again, and with tens of thousands of lines
// that takes several frames: while the window's edge is dragged, a long pane
// keeps its lines as they were wrapped and wraps them once the width settles.
void MessagePane::resizeEvent(QResizeEvent* event) {
  const bool widthChanged = event->oldSize().width() != event->size().width();
  if (widthChanged && event->oldSize().isValid() && document()->blockCount() > kRewrapAtOnceLines) {
    rewrapTimer_.start();
    return;
  }
  QPlainTextEdit::resizeEvent(event);
}

void MessagePane::Rewrap() {
  // An old size that cannot be the current one makes the pane take its width anew.
  QResizeEvent resize(size(), QSize());
  QPlainTextEdit::resizeEvent(&resize);
}

void MessagePane::ShowEnd() {
  follow_ = Follow::End;
  ApplyFollow();
}

// The pane lays its lines out when they are first needed, and until then
// guesses how many lines a wrapped log line takes; once it knows, the scroll
// range changes, and what the program put in view is put there again. Any
// scrolling of the user's ends that.
void MessagePane::ApplyFollow() {
  QScrollBar* bar = verticalScrollBar();
  if (follow_ == Follow::End) {
    int value = bar->maximum();
    // After a line feed the last line is empty; the pane's two lines show the
    // last text instead of that empty line.
    if (value > 0 && document()->lastBlock().length() <= 1) --value;
    bar->setValue(value);
  } else if (follow_ == Follow::Position) {
    // From the end, bringing the caret into view puts its line at the top.
    bar->setValue(bar->maximum());
    QTextCursor cursor(document());
    cursor.setPosition(std::min(followPosition_, document()->characterCount() - 1));
    setTextCursor(cursor);
    ensureCursorVisible();
  }
}

void MessagePane::ScrollToPosition(int position) {
  if (position < 0 || position >= document()->characterCount()) return;
  follow_ = Follow::Position;
  followPosition_ = position;
  ApplyFollow();
}

}  // namespace orva
