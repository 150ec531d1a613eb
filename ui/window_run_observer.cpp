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

PanePiece& WindowRunObserver::PieceFor(quint32 bgr) {
  if (pieces_.empty() || pieces_.back().bgr != bgr || pieces_.back().lineFeeds >= kPieceLines) {
    pieces_.push_back({QString(), bgr, 0});
  }
  return pieces_.back();
}

void WindowRunObserver::CountLineFeeds(PanePiece& piece, qsizetype added) {
  piece.lineFeeds += added;
  lineFeeds_ += added;
  totalLineFeeds_ += added;
}

void WindowRunObserver::Separator(bool newLineFirst, const QString& text) {
  PanePiece& piece = PieceFor(kSeparatorColour);
  if (newLineFirst) piece.text.append(QLatin1Char('\n'));
  piece.text.append(text);
  piece.text.append(QLatin1Char('\n'));
  CountLineFeeds(piece, newLineFirst ? 2 : 1);
}

void WindowRunObserver::EchoLine(std::string_view line) {
  EchoLongLine(line, line.size());
}

// `line` is the whole line or, for a very long one, at least its first
// kLineBytesShown bytes and one more.
void WindowRunObserver::EchoLongLine(std::string_view line, unsigned long long bytes) {
  PanePiece& piece = PieceFor(kEchoColour);
  QString& text = piece.text;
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
  CountLineFeeds(piece, 1);
  if (lineLimit_ > 0 && lineFeeds_ > lineLimit_ + kPieceLines) DropOldLines();
}

void WindowRunObserver::Message(std::string_view text) {
  AppendText(kMessageColour, text);
}

void WindowRunObserver::Notice(std::string_view text) {
  AppendText(kNoticeColour, text);
}

void WindowRunObserver::AppendText(quint32 bgr, std::string_view text) {
  PanePiece& piece = PieceFor(bgr);
  const qsizetype before = piece.text.size();
  AppendLogText(piece.text, text);
  CountLineFeeds(piece, QStringView(piece.text).mid(before).count(QLatin1Char('\n')));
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
// latest lineLimit whole lines and whatever follows the last line feed. The
// pieces before the cut leave whole; the one it falls in loses its front.
void WindowRunObserver::DropOldLines() {
  qsizetype excess = lineFeeds_ - lineLimit_;
  if (excess <= 0) return;
  auto piece = pieces_.begin();
  while (piece != pieces_.end() && piece->lineFeeds < excess) {
    excess -= piece->lineFeeds;
    ++piece;
  }
  if (piece != pieces_.end()) {
    QString& text = piece->text;
    qsizetype cut = 0;
    for (qsizetype feeds = 0; feeds < excess; ++cut) {
      if (text[cut] == QLatin1Char('\n')) ++feeds;
    }
    text.remove(0, cut);
    piece->lineFeeds -= excess;
    if (text.isEmpty()) ++piece;
  }
  pieces_.erase(pieces_.begin(), piece);
  lineFeeds_ = lineLimit_;
}

}  // namespace orva
