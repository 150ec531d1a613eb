/*
 * Turns the history chart into what leaves it: tab-separated text for the clipboard, CSV bytes,
 * and PNG or SVG pictures with a title band above the chart. Each Save method first gets a path,
 * from the chooser set by SetSaveChooser when there is one and otherwise from a Qt save dialog,
 * and returns at once on an empty path. It then builds the whole output in memory and hands it to
 * WriteFile, which reports a failure through the chart's saveFailed signal. The picture title and
 * the proposed file name both come from PictureTitle, which combines the chart model's series and
 * the rows in view with the spacecraft and log name given to SetPictureSource.
 */
#include "chart_export.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "channel_chart.h"
#include "chart_model.h"
#include "chart_painter.h"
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
  // A cancelled dialog, or one that returns no file, yields an empty string, which every caller
  // takes as "do not save".
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

// Room above a saved picture for its title.
int TitleHeight(const QFont& font) {
  // The 8 extra pixels leave about 4 above and 4 below the text, since the title is centred
  // vertically in this band.
  return QFontMetrics(font).height() + 8;
}

}  // namespace

void ChartExport::SetPictureSource(const QString& spacecraft, const QString& logName) {
  spacecraft_ = spacecraft;
  logName_ = logName;
}

QString ChartExport::PictureTitle() const {
  const ChartModel& model = chart_.model_;
  QStringList parts;
  if (!spacecraft_.isEmpty()) parts.append(spacecraft_);
  // The parts come in a fixed order (spacecraft, channels, log, frames) and are joined by " · ",
  // e.g. "Sat · Voltage [V] · run.log · frames 10–42".
  for (const Series& s : model.series()) {
    // The first channel is named once it has a name; the others always.
    if (&s != &model.first() || !s.name.isEmpty()) {
      parts.append(ChartModel::ColumnName(s.name, s.unit));
    }
  }
  if (!logName_.isEmpty()) parts.append(logName_);
  // The frames in view, as their rows name them.
  int first = 0;
  int end = 0;
  // RowsInView fills first and end, and nothing is added when it returns false; when first equals
  // end a single frame is named.
  if (chart_.RowsInView(first, end)) {
    const QString& from = model.row(first).frame;
    parts.append(first == end
                     ? ChannelChart::tr("frame %1").arg(from)
                     : ChannelChart::tr("frames %1\u2013%2").arg(from, model.row(end).frame));
  }
  return parts.join(QStringLiteral(" \u00b7 "));
}

QString ChartExport::ProposedFileName(const QString& suffix) const {
  // The log by its name without its extension: the picture's own comes last.
  QString name = PictureTitle();
  if (!logName_.isEmpty()) {
    // completeBaseName drops only the last suffix, so "run.log" becomes "run" and "a.b.log"
    // becomes "a.b"; every occurrence of the log name in the title is replaced.
    name.replace(logName_, QFileInfo(logName_).completeBaseName());
  }
  name.replace(QStringLiteral(" \u00b7 "), QStringLiteral("_"));
  name.replace(QChar(0x2013), QLatin1Char('-'));
  // Only characters that every file system and shell takes without quoting.
  QString safe;
  // Tracing "Sat_Voltage [V]_run_frames 10-42": the space becomes '-', the brackets are dropped,
  // and a space directly after a '-' is dropped too, giving "Sat_Voltage-V_run_frames-10-42".
  for (const QChar c : name) {
    if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
        c == QLatin1Char('.')) {
      safe += c;
    } else if (c == QLatin1Char(' ') && !safe.endsWith(QLatin1Char('-'))) {
      safe += QLatin1Char('-');
    }
  }
  // A title that was empty, or made only of dropped characters, gives "chart" plus the suffix.
  if (safe.isEmpty()) safe = QStringLiteral("chart");
  return safe + QLatin1Char('.') + suffix;
}

QString ChartExport::ValuesAsText() const {
  const std::vector<Series>& series = chart_.model_.series();
  // The first series sets the number of lines and the frame labels, so the model needs at least
  // one series; a shorter series leaves its cells empty.
  const QList<ChartRow>& rows = series.front().rows;
  // One column for each charted channel, the first one first.
  QString text = QStringLiteral("frame");
  for (const Series& s : series) {
    text += QLatin1Char('\t');
    text += &s == &series.front() && s.name.isEmpty() ? QStringLiteral("value")
                                                      : ChartModel::ColumnName(s.name, s.unit);
  }
  text += QLatin1Char('\n');
  for (qsizetype i = 0; i < rows.size(); ++i) {
    text += rows[i].frame;
    for (const Series& s : series) {
      text += QLatin1Char('\t');
      // The text carries each row's data string as given, while the CSV below writes only rows
      // marked present, formatted from their numeric values.
      if (i < s.rows.size()) text += s.rows[i].data;
    }
    text += QLatin1Char('\n');
  }
  return text;
}

QByteArray ChartExport::ValuesAsCsv() const {
  const std::vector<Series>& series = chart_.model_.series();
  const QList<ChartRow>& rows = series.front().rows;
  std::string csv = "frame";
  for (const Series& s : series) {
    csv += ',';
    if (&s == &series.front() && s.name.isEmpty()) {
      csv += "value";
    } else {
      // Only the header names go through AppendCsvTextCell; the frame labels and the literal
      // "value" header are written as they are.
      AppendCsvTextCell(csv, ChartModel::ColumnName(s.name, s.unit).toStdString());
    }
  }
  csv += '\n';
  for (qsizetype i = 0; i < rows.size(); ++i) {
    csv += rows[i].frame.toStdString();
    for (const Series& s : series) {
      csv += ',';
      // A row that is missing or not present leaves an empty cell between commas, so every line
      // keeps one cell per series.
      if (i < s.rows.size() && s.rows[i].present) csv += ValueText(s.rows[i].value, '.');
    }
    csv += '\n';
  }
  return QByteArray::fromStdString(csv);
}

void ChartExport::CopyValues() {
  QApplication::clipboard()->setText(ValuesAsText());
}

bool ChartExport::WriteFile(const QString& kind, const QString& path, const QByteArray& bytes) {
  // The bytes go to a temporary file beside the target, which takes the
  // target's name only once all of them are on disk: a failure leaves the
  // target as it was.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
    return true;
  }
  // The reason is read before cancelWriting is called; the message names the kind, the path in
  // native separators and that reason.
  const QString reason = file.errorString();
  file.cancelWriting();
  emit chart_.saveFailed(ChannelChart::tr("Cannot write the %1 file %2: %3\n")
                             .arg(kind, QDir::toNativeSeparators(path), reason));
  return false;
}

void ChartExport::SaveCsv() {
  const QString path = chooseSave_
                           ? chooseSave_(&chart_, ChannelChart::tr("Save values as CSV"),
                                         ChannelChart::tr("CSV files (*.csv);;All Files (*)"))
                           : AskWhereToSave(&chart_, ChannelChart::tr("Save values as CSV"),
                                            ChannelChart::tr("CSV files (*.csv);;All Files (*)"),
                                            QStringLiteral("csv"));
  // A chooser from SetSaveChooser receives neither a default suffix nor a proposed name, so the
  // path is used exactly as it returns it.
  if (!path.isEmpty()) WriteFile(QStringLiteral("CSV"), path, ValuesAsCsv());
}

void ChartExport::SavePng() {
  const QString path = chooseSave_ ? chooseSave_(&chart_, ChannelChart::tr("Save chart as PNG"),
                                                 ChannelChart::tr("PNG images (*.png)"))
                                   : AskWhereToSave(&chart_, ChannelChart::tr("Save chart as PNG"),
                                                    ChannelChart::tr("PNG images (*.png)"),
                                                    QStringLiteral("png"), ProposedFileName("png"));
  if (path.isEmpty()) return;
  // The image is the widget size plus the title band, times the device pixel ratio, so it is as
  // sharp as the screen: an 800×400 chart with a 28-pixel title at ratio 2 gives 1600×856 pixels.
  // Setting the ratio on the image lets painting keep working in widget coordinates.
  const qreal ratio = chart_.devicePixelRatioF();
  const int title = TitleHeight(chart_.font());
  QImage image((chart_.size() + QSize(0, title)) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  {
    QPainter painter(&image);
    RenderWithTitle(painter, title);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The PNG is encoded into memory first so that WriteFile can write it in one piece or leave the
  // target untouched.
  image.save(&buffer, "PNG");
  WriteFile(QStringLiteral("PNG"), path, bytes);
}

void ChartExport::RenderWithTitle(QPainter& painter, int titleHeight) const {
  const QRect band(0, 0, chart_.width(), titleHeight);
  painter.fillRect(band, Qt::white);
  painter.setPen(Qt::black);
  QFont bold = chart_.font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(
      band.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetrics(bold).elidedText(PictureTitle(), Qt::ElideRight, chart_.width() - 12));
  // The chart is drawn below the band, shifted down by the title height.
  ChartPainter(chart_).Render(painter, chart_.rect().translated(0, titleHeight));
}

void ChartExport::SaveSvg() {
  const QString path = chooseSave_ ? chooseSave_(&chart_, ChannelChart::tr("Save chart as SVG"),
                                                 ChannelChart::tr("SVG images (*.svg)"))
                                   : AskWhereToSave(&chart_, ChannelChart::tr("Save chart as SVG"),
                                                    ChannelChart::tr("SVG images (*.svg)"),
                                                    QStringLiteral("svg"), ProposedFileName("svg"));
  if (path.isEmpty()) return;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  const int title = TitleHeight(chart_.font());
  svg.setSize(chart_.size() + QSize(0, title));
  // The size and the view box both use widget pixels including the band, so one SVG unit is one
  // widget pixel.
  svg.setViewBox(QRect(QPoint(0, 0), chart_.size() + QSize(0, title)));
  // PictureTitle is empty when there is no spacecraft, no named channel, no log and no rows in
  // view; the SVG then gets a generic title.
  svg.setTitle(PictureTitle().isEmpty() ? ChannelChart::tr("Channel history") : PictureTitle());
  {
    QPainter painter(&svg);
    RenderWithTitle(painter, title);
  }
  WriteFile(QStringLiteral("SVG"), path, bytes);
}

}  // namespace orva
