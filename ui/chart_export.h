#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace orva {

class ChannelChart;

// What leaves the history chart: its values on the clipboard or in a CSV
// file, and its picture as PNG or SVG, titled with what it shows.
class ChartExport {
 public:
  // Asks where to save; "" when cancelled. Tests put their own here.
  using SaveChooser =
      std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;

  explicit ChartExport(ChannelChart& chart) : chart_(chart) {}

  void SetSaveChooser(SaveChooser chooser) { chooseSave_ = std::move(chooser); }
  void SetPictureSource(const QString& spacecraft, const QString& logName);
  QString PictureTitle() const;
  QString ProposedFileName(const QString& suffix) const;
  QString ValuesAsText() const;
  QByteArray ValuesAsCsv() const;
  void RenderWithTitle(QPainter& painter, int titleHeight) const;

  void CopyValues();
  void SaveCsv();
  void SavePng();
  void SaveSvg();

 private:
  bool WriteFile(const QString& kind, const QString& path, const QByteArray& bytes);

  ChannelChart& chart_;
  SaveChooser chooseSave_;
  QString spacecraft_;
  QString logName_;
};

}  // namespace orva
