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
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDocumentMargin(1);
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
