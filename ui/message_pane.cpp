#include "message_pane.h"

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
  // Log lines are long and have few blanks; breaking anywhere keeps every
  // character in view without a horizontal scroll bar, which the pane has no
  // height for.
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Two lines of the font fill the pane exactly; any margin would leave only
  // the caret's empty line in view after a run.
  document()->setDocumentMargin(0);
}

void MessagePane::AppendColoredText(const QString& text, const QColor& colour) {
  QTextCursor cursor = textCursor();
  cursor.setPosition(cursor.selectionStart());
  if (!text.isEmpty()) {
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.insertText(text, format);
  }
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace orva
