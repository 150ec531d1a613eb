#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace orva {

// "Pass summary": what orva-decode --stats says of the latest run's log, in
// its own words and columns, in a window beside the main one.
class PassSummaryDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PassSummaryDialog(QWidget* parent = nullptr);

  // logName heads the window's title; text is the summary as --stats prints it.
  void SetSummary(const QString& logName, const QString& text);
  QString text() const;

 private:
  QPlainTextEdit* text_ = nullptr;
};

}  // namespace orva
