#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QTimer>

namespace orva {

// The pane keeps the latest lines only; the RAW file holds them all. A long
// log would otherwise keep every echoed line in memory for the life of the
// window.
inline constexpr int kMessagePaneLineLimit = 100000;

// The coloured message pane. The program only adds text, always at its end
// and through AppendColoredText; the user can place the caret and select, but
// not type, and neither moves where text goes in.
class MessagePane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MessagePane(QWidget* parent = nullptr, int lineLimit = kMessagePaneLineLimit);

  // Adds text at the end in one colour and scrolls to the latest text. The
  // user's caret and selection stay where they are.
  void AppendColoredText(const QString& text, const QColor& colour);

  // Scrolls so that the line holding position is the top line in view.
  void ScrollToPosition(int position);

  int lineLimit() const { return lineLimit_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Follow { None, End, Position };

  void Rewrap();

  void ShowEnd();
  void ApplyFollow();

  int lineLimit_;
  Follow follow_ = Follow::None;
  int followPosition_ = 0;
  QTimer rewrapTimer_;
};

}  // namespace orva
