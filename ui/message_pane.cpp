#include "message_pane.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

namespace orva {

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
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void MessagePane::ScrollToPosition(int position) {
  if (position < 0 || position >= document()->characterCount()) return;
  // From the end, bringing the caret into view puts its line at the top.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  QTextCursor cursor(document());
  cursor.setPosition(position);
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace orva
