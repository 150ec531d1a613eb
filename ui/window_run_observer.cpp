#include "window_run_observer.h"

#include "text_decoding.h"

namespace orva {

void WindowRunObserver::SetSatelliteLabel(std::string_view designator) {
  // Called for every accepted line, nearly always with the same designator.
  if (labelSet_ && designator == label_) return;
  labelSet_ = true;
  label_.assign(designator);
}

std::optional<QString> WindowRunObserver::satelliteLabel() const {
  if (!labelSet_) return std::nullopt;
  return LogText(label_);
}

QString& WindowRunObserver::PieceFor(quint32 bgr) {
  if (pieces_.empty() || pieces_.back().bgr != bgr) pieces_.push_back({QString(), bgr});
  return pieces_.back().text;
}

void WindowRunObserver::Separator(bool newLineFirst, const QString& text) {
  QString& piece = PieceFor(kSeparatorColour);
  const qsizetype feeds = newLineFirst ? 2 : 1;
  if (newLineFirst) piece.append(QLatin1Char('\n'));
  piece.append(text);
  piece.append(QLatin1Char('\n'));
  lineFeeds_ += feeds;
  totalLineFeeds_ += feeds;
}

void WindowRunObserver::EchoLine(std::string_view line) {
  EchoLongLine(line, line.size());
}

// `line` is the whole line or, for a very long one, at least its first
// kLineBytesShown bytes and one more.
void WindowRunObserver::EchoLongLine(std::string_view line, unsigned long long bytes) {
  QString& text = PieceFor(kEchoColour);
  if (bytes <= kLineBytesShown) {
    AppendLogText(text, line);
  } else {
    // A 16 MB line laid out in the pane costs hundreds of megabytes and
    // seconds of a frozen window. The cut does not split a UTF-8 sequence,
    // so a UTF-8 line still reads as UTF-8.
    std::size_t keep = kLineBytesShown;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80;
         ++back) {
      --keep;
    }
    AppendLogText(text, line.substr(0, keep));
    text.append(QStringLiteral(" \u2026 (%1 more bytes)").arg(bytes - keep));
  }
  text.append(QLatin1Char('\n'));
  ++lineFeeds_;
  ++totalLineFeeds_;
  if (lineLimit_ > 0 && lineFeeds_ > 2 * qsizetype(lineLimit_)) DropOldLines();
}

void WindowRunObserver::Message(std::string_view text) {
  AppendText(kMessageColour, text);
}

void WindowRunObserver::Notice(std::string_view text) {
  AppendText(kNoticeColour, text);
}

void WindowRunObserver::AppendText(quint32 bgr, std::string_view text) {
  QString& piece = PieceFor(bgr);
  const qsizetype before = piece.size();
  AppendLogText(piece, text);
  const qsizetype added = QStringView(piece).mid(before).count(QLatin1Char('\n'));
  lineFeeds_ += added;
  totalLineFeeds_ += added;
}

void WindowRunObserver::ClearFrameList() {
  frameListCleared_ = true;
  frames_.clear();
  stamps_.clear();
  tableRows_.clear();
}

void WindowRunObserver::AddFrame(int frameNumber) {
  frames_.append(QString::number(frameNumber));
}

void WindowRunObserver::ReportLine(long long /*lineNumber*/, std::string_view line) {
  pending_ = StampOf(line, {});
  reportLine_ = line;
}

// Frame 0 is the show-all slot, which gathers every report and which the frame
// list never names.
void WindowRunObserver::ReportStored(int frameNumber, const TelemetryRecord& record) {
  if (frameNumber < 1) return;
  tableRows_.push_back(MakeFrameTableRow(frameNumber, reportLine_, record));
  if (frameNumber > orva::kMaxFrames) return;
  const auto index = static_cast<std::size_t>(frameNumber - 1);
  if (stamps_.size() <= index) stamps_.resize(index + 1);
  pending_.sequence = StampOf({}, record.Report).sequence;
  stamps_[index] = std::move(pending_);
  pending_ = {};
}

// Keeps the text behind the (lineLimit + 1)-th line feed from the end: the
// latest lineLimit whole lines and whatever follows the last line feed.
void WindowRunObserver::DropOldLines() {
  qsizetype toSkip = lineLimit_ + 1;
  for (auto piece = pieces_.end(); piece != pieces_.begin();) {
    --piece;
    QString& text = piece->text;
    for (qsizetype i = text.size(); i-- > 0;) {
      if (text[i] != QLatin1Char('\n') || --toSkip > 0) continue;
      text.remove(0, i + 1);
      pieces_.erase(pieces_.begin(), piece);
      lineFeeds_ = lineLimit_;
      return;
    }
  }
}

}  // namespace orva
