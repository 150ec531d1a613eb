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

#include "channel_chart.h"
#include "decoder/channel_table.h"
#include "decoder/frame_rows.h"
#include "decoder/value_text.h"

namespace orva {

namespace {

QString AskWhereToSave(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suffix) {
  QFileDialog dialog(parent, caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QString ChannelChart::ValuesAsText() const {
  QString text = QStringLiteral("frame\t");
  if (channel_ >= 0 && channel_ < kChannelCount) {
    const ChannelInfo& info = Channels()[static_cast<std::size_t>(channel_)];
    text += QString::fromStdString(TrimmedName(info) + " [" + info.Unit + "]");
  } else {
    text += QStringLiteral("value");
  }
  text += QLatin1Char('\n');
  for (const ChartRow& r : rows_) {
    text += r.frame + QLatin1Char('\t') + r.data + QLatin1Char('\n');
  }
  return text;
}

QByteArray ChannelChart::ValuesAsCsv() const {
  std::string csv = "frame,";
  csv += channel_ >= 0 && channel_ < kChannelCount ? CsvChannelColumn(channel_) : "value";
  csv += '\n';
  for (const ChartRow& r : rows_) {
    csv += r.frame.toStdString();
    csv += ',';
    if (r.present) csv += ValueText(r.value, '.');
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
                                            QStringLiteral("png"));
  if (path.isEmpty()) return;
  const qreal ratio = devicePixelRatioF();
  QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  {
    QPainter painter(&image);
    Render(painter, rect());
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  WriteFile(QStringLiteral("PNG"), path, bytes);
}

void ChannelChart::SaveSvg() {
  const QString path = chooseSave_
                           ? chooseSave_(this, tr("Save chart as SVG"), tr("SVG images (*.svg)"))
                           : AskWhereToSave(this, tr("Save chart as SVG"), tr("SVG images (*.svg)"),
                                            QStringLiteral("svg"));
  if (path.isEmpty()) return;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size());
  svg.setViewBox(rect());
  svg.setTitle(valueAxisTitle().isEmpty() ? tr("Channel history")
                                          : tr("Channel history (%1)").arg(valueAxisTitle()));
  {
    QPainter painter(&svg);
    Render(painter, rect());
  }
  WriteFile(QStringLiteral("SVG"), path, bytes);
}

}  // namespace orva
