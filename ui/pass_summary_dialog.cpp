/*
 * A non-modal window that shows a run's pass summary as read-only text. SetSummary replaces both
 * the title and the text, so one dialog can be refilled after each run.
 */
#include "pass_summary_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orva {

PassSummaryDialog::PassSummaryDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PassSummary"));
  setWindowTitle(tr("Pass summary"));
  // Non-modal, so that the main window stays usable beside it.
  setModal(false);
  resize(720, 520);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("PassSummaryText"));
  text_->setAccessibleName(tr("Pass summary"));
  text_->setReadOnly(true);
  // The summary lines its figures up in columns, as on a terminal.
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Long lines scroll sideways instead of wrapping, which would break the columns.
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
}

void PassSummaryDialog::SetSummary(const QString& logName, const QString& text) {
  // With no log name the bare title stays; "run.txt" gives "Pass summary — run.txt".
  setWindowTitle(logName.isEmpty() ? tr("Pass summary")
                                   : tr("Pass summary \u2014 %1").arg(logName));
  text_->setPlainText(text);
}

QString PassSummaryDialog::text() const {
  return text_->toPlainText();
}

}  // namespace orva
