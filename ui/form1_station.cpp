// The window's view of any APRS station's telemetry: the designator field
// lists the stations of the latest log, and a station's own channels take the
// grid and the chart. ORVA-1 and ORVA-2 keep their built-in display.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QStyle>

#include "channel_chart.h"
#include "face_diagram.h"
#include "form1.h"
#include "message_pane.h"
#include "station/station_log.h"
#include "station_view.h"
#include "text_decoding.h"
#include "value_box.h"
#include "value_grid.h"
#include "window_run_observer.h"

namespace orva {
namespace {

// The designators ORVA's own display belongs to; the first entries of the list.
constexpr int kBuiltInEntries = 2;

// Grid rows: the analog channels, then the bits.
constexpr int kFirstBitRow = kAnalogChannels;
constexpr int kStationRows = kAnalogChannels + kBitChannels;

QString OnOff(bool on) {
  return on ? QStringLiteral("on") : QStringLiteral("off");
}

}  // namespace

QString Form1::Designator() const {
  // The field shows the chosen list entry, or what the user typed over it. A
  // station's entry carries its report count; the designator is its call.
  QString text = combo2_->currentText();
  const int entry = combo2_->findText(text);
  if (entry >= kBuiltInEntries && combo2_->itemData(entry).isValid()) {
    return combo2_->itemData(entry).toString();
  }
  return text;
}

void Form1::RefreshStationList(const StationList& stations) {
  // Rebuilding the list must not change what the field shows.
  const QString shown = combo2_->currentText();
  const QSignalBlocker blocker(combo2_);
  while (combo2_->count() > kBuiltInEntries) combo2_->removeItem(kBuiltInEntries);
  for (const StationSummary* s : stations.Stations()) {
    const QString call = LogText(s->call);
    if (IsBuiltInOrva(s->call)) continue;
    combo2_->addItem(s->reports == 1 ? QStringLiteral("%1 (1 report)").arg(call)
                                     : QStringLiteral("%1 (%2 reports)").arg(call).arg(s->reports),
                     call);
  }
  const int entry = combo2_->findText(shown);
  if (entry >= 0) combo2_->setCurrentIndex(entry);
  combo2_->setEditText(shown);
  // The list is as wide as its longest entry needs, never narrower than the
  // field: "W1ABC-11 (8 reports)" is shown whole.
  QAbstractItemView* list = combo2_->view();
  list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

void Form1::ShowChosenCall(int entry) {
  if (entry >= kBuiltInEntries && combo2_->itemData(entry).isValid()) {
    combo2_->setEditText(combo2_->itemData(entry).toString());
  }
}

bool Form1::DecodeStationRun(const std::string& path, const std::string& designator) {
  WindowRunObserver run(pane_->lineLimit());
  AddRunSeparator(run, QFile::decodeName(QByteArray::fromStdString(path)));
  run.ClearFrameList();
  // The station's side files, as orva-decode --station --raw --tlm writes them.
  StationLogFiles sideFiles;
  sideFiles.settings.writeRaw = writeRawFile_->isChecked();
  sideFiles.settings.writeTlm = writeTlmFile_->isChecked();
  sideFiles.message = [&run](const std::string& text) { run.Message(text + "\n"); };
  sideFiles.files = outputFiles_;
  auto scan = std::make_unique<StationLogResult>(ReadStationLog(
      path, designator,
      [&](std::string_view line) {
        run.SetSatelliteLabel(designator);
        run.EchoLine(line);
      },
      &sideFiles));
  RefreshStationList(scan->stations);
  if (scan->frames.empty()) return false;

  // "show all values" gathers every report into frame 0, which is not listed.
  const bool showAll = check1_->isChecked();
  if (!showAll) {
    for (std::size_t i = 0; i < scan->frames.size(); ++i) run.AddFrame(static_cast<int>(i + 1));
  }
  if (scan->beyondLimit > 0 && !showAll) {
    run.Message(std::to_string(scan->beyondLimit) +
                (scan->beyondLimit == 1 ? " report lay beyond the 2500-frame limit: it was echoed"
                                        : " reports lay beyond the 2500-frame limit: they were "
                                          "echoed") +
                " but not listed.\n");
  }
  if (scan->readFailed) {
    run.Message("Reading the log stopped early.\n");
    if (sideFiles.settings.writeRaw || sideFiles.settings.writeTlm) {
      run.Message(
          "The side files were not replaced, since the log was not read to its end; earlier "
          "ones were left as they were.\n");
    }
  }
  run.KeepLatestLines();
  station_ = std::move(scan);
  SetStationLayout(true);
  ApplyRunOutput(run);
  if (showAll) {
    text2_->clear();
    ShowRecord(0);
    ChooseChannel(0);
    return true;
  }
  ChooseChannel(0);
  combo1_->setCurrentIndex(0);
  OnCombo1Click();
  return true;
}

void Form1::SetStationLayout(bool station) {
  // The face diagram belongs to ORVA's spacecraft.
  picture1_->setVisible(!station);
  for (int i = kStationRows; i < kChannelCount; ++i) grid_->row(i).option->setEnabled(!station);
  // The station's channels have a view of their own; the grid, hidden behind
  // it, goes on holding them for the chart and the keys.
  for (int i = 0; i < kChannelCount; ++i) {
    const ChannelRow& row = grid_->row(i);
    row.option->setVisible(!station);
    row.name->setVisible(!station);
    row.value->setVisible(!station);
    row.unit->setVisible(!station);
  }
  stationView_->setVisible(station);
  if (!station) return;
  const StationChannels& c = station_->channels;
  stationView_->SetChannels(c);
  for (int i = 0; i < kChannelCount; ++i) {
    QString name;
    QString unit;
    if (i < kFirstBitRow) {
      name = LogText(c.analogNames[static_cast<std::size_t>(i)]);
      unit = LogText(c.analogUnits[static_cast<std::size_t>(i)]);
    } else if (i < kStationRows) {
      name = LogText(c.bitNames[static_cast<std::size_t>(i - kFirstBitRow)]);
      unit = LogText(c.bitLabels[static_cast<std::size_t>(i - kFirstBitRow)]);
    }
    grid_->SetCaptions(i, name, unit);
    grid_->SetValue(i, QString());
  }
}

void Form1::ShowStationRecord(int slot) {
  if (slot < 0 || slot > static_cast<int>(station_->frames.size())) return;
  // Slot 0 is the frame every report was gathered into.
  const StationFrame& frame =
      slot == 0 ? station_->gathered : station_->frames[static_cast<std::size_t>(slot - 1)];
  const QString decimalPoint = QLocale().decimalPoint();
  for (int i = 0; i < kChannelCount; ++i) {
    QString text;
    if (i < kFirstBitRow) {
      if (const auto& v = frame.values[static_cast<std::size_t>(i)]) {
        text = DisplayValue(*v, decimalPoint);
      }
    } else if (i < kStationRows) {
      if (const auto& b = frame.bits[static_cast<std::size_t>(i - kFirstBitRow)]) text = OnOff(*b);
    }
    grid_->SetValue(i, text);
  }
  stationView_->SetFrame(frame);
  text3_[0]->setText(LogText(frame.report));
  text3_[0]->setCursorPosition(0);
}

void Form1::ShowStationHistory(int channel) {
  QString name;
  QString unit;
  StationChannelName(channel, name, unit);
  frame1_->setTitle(QStringLiteral(" Channel #%1   %2   Unit: %3 ").arg(channel).arg(name, unit));
  frame1_->setAccessibleName(QStringLiteral("Channel history: ") + frame1_->title().simplified());

  chart_->SetRows(StationHistoryRows(channel), channel, name, unit);
  chart_->SetMarkedRow(combo1_->currentIndex());
  stationView_->SetChosen(channel);
}

void Form1::StationChannelName(int channel, QString& name, QString& unit) const {
  if (channel >= kStationRows) return;
  const bool bit = channel >= kFirstBitRow;
  const StationChannels& c = station_->channels;
  const auto index = static_cast<std::size_t>(bit ? channel - kFirstBitRow : channel);
  name = LogText(bit ? c.bitNames[index] : c.analogNames[index]);
  unit = LogText(bit ? c.bitLabels[index] : c.analogUnits[index]);
}

QList<ChartRow> Form1::StationHistoryRows(int channel) const {
  const bool bit = channel >= kFirstBitRow;
  const int n = combo1_->count();
  const QString decimalPoint = QLocale().decimalPoint();
  QList<ChartRow> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i) {
    ChartRow row;
    row.frame = combo1_->itemText(i);
    const int slot = row.frame.toInt();
    row.present = false;
    if (slot >= 1 && slot <= static_cast<int>(station_->frames.size()) && channel < kStationRows) {
      const StationFrame& frame = station_->frames[static_cast<std::size_t>(slot - 1)];
      if (bit) {
        if (const auto& b = frame.bits[static_cast<std::size_t>(channel - kFirstBitRow)]) {
          row.value = *b ? 1 : 0;
          row.data = OnOff(*b);
          row.present = true;
        }
      } else if (const auto& v = frame.values[static_cast<std::size_t>(channel)]) {
        row.value = *v;
        row.data = DisplayValue(*v, decimalPoint);
        row.present = true;
      }
    }
    rows.append(std::move(row));
  }
  return rows;
}

}  // namespace orva
