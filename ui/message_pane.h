#pragma once

#include <QColor>
#include <QPlainTextEdit>

namespace orva {

// The pane keeps the latest lines only; the RAW file holds them all. A long
// log would otherwise keep every echoed line in memory for the life of the
// window.
inline constexpr int kMessagePaneLineLimit = 100000;

// The coloured message pane. The program only adds text, always through
// AppendColoredText; the user can place the caret and select, but not type.
class MessagePane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MessagePane(QWidget* parent = nullptr, int lineLimit = kMessagePaneLineLimit);

  // Inserts text at the caret (a selection collapses to its start and stays in
  // the pane), gives exactly the inserted characters the colour and leaves the
  // caret behind them.
  void AppendColoredText(const QString& text, const QColor& colour);

  int lineLimit() const { return lineLimit_; }

 private:
  int lineLimit_;
};

}  // namespace orva
