// What leaves the history chart: its values on the clipboard or in a CSV
// file, and its picture as PNG or SVG.

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "channel_chart.h"
#include "decoder/channel_table.h"
#include "decoder/frame_rows.h"
#include "decoder/value_text.h"

namespace orva {

namespace {

QString AskWhereToSave(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suffix, const QString& proposed = QString()) {
  QFileDialog dialog(parent, caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

// Room above a saved picture for its title.
int TitleHeight(const QFont& font) {
  return QFontMetrics(font).height() + 8;
}

}  // namespace

void ChannelChart::SetPictureSource(const QString& spacecraft, const QString& logName) {
  spacecraft_ = spacecraft;
  logName_ = logName;
}

QString ChannelChart::PictureTitle() const {
  QStringList parts;
  if (!spacecraft_.isEmpty()) parts.append(spacecraft_);
  if (!name_.isEmpty()) parts.append(ColumnName(name_, unit_));
  for (const Series& s : extras_) parts.append(ColumnName(s.name, s.unit));
  if (!logName_.isEmpty()) parts.append(logName_);
  // The frames in view, as their rows name them.
  int first = 0;
  int end = 0;
  if (RowsInView(first, end)) {
    parts.append(first == end ? tr("frame %1").arg(rows_[first].frame)
                              : tr("frames %1\u2013%2").arg(rows_[first].frame, rows_[end].frame));
  }
  return parts.join(QStringLiteral(" \u00b7 "));
}

QString ChannelChart::ProposedFileName(const QString& suffix) const {
  QString name = PictureTitle();
  name.replace(QStringLiteral(" \u00b7 "), QStringLiteral("_"));
  name.replace(QChar(0x2013), QLatin1Char('-'));
  // Only characters that every file system and shell takes without quoting.
  QString safe;
  for (const QChar c : name) {
    if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
        c == QLatin1Char('.')) {
      safe += c;
    } else if (c == QLatin1Char(' ') && !safe.endsWith(QLatin1Char('-'))) {
      safe += QLatin1Char('-');
    }
  }
  if (safe.isEmpty()) safe = QStringLiteral("chart");
  return safe + QLatin1Char('.') + suffix;
}

QString ChannelChart::ValuesAsText() const {
  // One column for each charted channel, the first one first.
  QString text = QStringLiteral("frame\t");
  text += name_.isEmpty() ? QStringLiteral("value") : ColumnName(name_, unit_);
  for (const Series& s : extras_) text += QLatin1Char('\t') + ColumnName(s.name, s.unit);
  text += QLatin1Char('\n');
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    text += rows_[i].frame + QLatin1Char('\t') + rows_[i].data;
    for (const Series& s : extras_) {
      text += QLatin1Char('\t');
      if (i < s.rows.size()) text += s.rows[i].data;
    }
    text += QLatin1Char('\n');
  }
  return text;
}

QByteArray ChannelChart::ValuesAsCsv() const {
  std::string csv = "frame,";
  if (name_.isEmpty()) {
    csv += "value";
  } else {
    AppendCsvTextCell(csv, ColumnName(name_, unit_).toStdString());
  }
  for (const Series& s : extras_) {
    csv += ',';
    AppendCsvTextCell(csv, ColumnName(s.name, s.unit).toStdString());
  }
  csv += '\n';
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    csv += rows_[i].frame.toStdString();
    csv += ',';
    if (rows_[i].present) csv += ValueText(rows_[i].value, '.');
    for (const Series& s : extras_) {
      csv += ',';
      if (i < s.rows.size() && s.rows[i].present) csv += ValueText(s.rows[i].value, '.');
    }
    csv += '\n';
  }
  return QByteArray::fromStdString(csv);
}

void ChannelChart::CopyValues() {
  QApplication::clipboard()->setText(ValuesAsText());
}

bool ChannelChart::WriteFile(const QString& kind, const QString& path, const QByteArray& bytes) {
  // The bytes go to a temporary file beside the target, which takes the
  // target's name only once all of them are on disk: a failure leaves the
  // target as it was.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
    return true;
  }
  const QString reason = file.errorString();
  file.cancelWriting();
  emit saveFailed(
      tr("Cannot write the %1 file %2: %3\n").arg(kind, QDir::toNativeSeparators(path), reason));
  return false;
}

void ChannelChart::SaveCsv() {
  const QString path =
      chooseSave_
          ? chooseSave_(this, tr("Save values as CSV"), tr("CSV files (*.csv);;All Files (*)"))
          : AskWhereToSave(this, tr("Save values as CSV"), tr("CSV files (*.csv);;All Files (*)"),
                           QStringLiteral("csv"));
  if (!path.isEmpty()) WriteFile(QStringLiteral("CSV"), path, ValuesAsCsv());
}

void ChannelChart::SavePng() {
  const QString path = chooseSave_
                           ? chooseSave_(this, tr("Save chart as PNG"), tr("PNG images (*.png)"))
                           : AskWhereToSave(this, tr("Save chart as PNG"), tr("PNG images (*.png)"),
                                            QStringLiteral("png"), ProposedFileName("png"));
  if (path.isEmpty()) return;
  const qreal ratio = devicePixelRatioF();
  const int title = TitleHeight(font());
  QImage image((size() + QSize(0, title)) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  {
    QPainter painter(&image);
    RenderWithTitle(painter, title);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  WriteFile(QStringLiteral("PNG"), path, bytes);
}

void ChannelChart::RenderWithTitle(QPainter& painter, int titleHeight) const {
  const QRect band(0, 0, width(), titleHeight);
  painter.fillRect(band, Qt::white);
  painter.setPen(Qt::black);
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(bold).elidedText(PictureTitle(), Qt::ElideRight, width() - 12));
  Render(painter, rect().translated(0, titleHeight));
}

void ChannelChart::SaveSvg() {
  const QString path = chooseSave_
                           ? chooseSave_(this, tr("Save chart as SVG"), tr("SVG images (*.svg)"))
                           : AskWhereToSave(this, tr("Save chart as SVG"), tr("SVG images (*.svg)"),
                                            QStringLiteral("svg"), ProposedFileName("svg"));
  if (path.isEmpty()) return;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  const int title = TitleHeight(font());
  svg.setSize(size() + QSize(0, title));
  svg.setViewBox(QRect(QPoint(0, 0), size() + QSize(0, title)));
  svg.setTitle(PictureTitle().isEmpty() ? tr("Channel history") : PictureTitle());
  {
    QPainter painter(&svg);
    RenderWithTitle(painter, title);
  }
  WriteFile(QStringLiteral("SVG"), path, bytes);
}

}  // namespace orva
