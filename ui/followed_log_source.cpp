/*
 * Shows a followed log's frames by wrapping a FollowSession that it owns: the session's arrived
 * and ended signals are passed on as the FrameSource's own, and Start and Stop go straight to it.
 * TakeArrivals empties the session's output into one LiveArrivals for the window, notes the latest
 * frame number and adds a single notice once the frame list is full. HistoryRows builds the chart
 * from the window's frames table, which goes on past the list.
 */
#include "followed_log_source.h"

#include <QLocale>

#include "chart_model.h"
#include "follow_session.h"

namespace orva {

FollowedLogSource::FollowedLogSource(const std::string& log, const QString& shownName,
                                     const RunSettings& settings, DecoderState& state,
                                     int lineLimit, const FrameTableModel& table)
    : OrvaFrameSource(state),
      session_(std::make_unique<FollowSession>(log, settings, state, lineLimit)),
      table_(table),
      designator_(settings.designator),
      shownName_(shownName) {
  // Passed on signal to signal, so the window handles a followed log as it does any other
  // FrameSource.
  connect(session_.get(), &FollowSession::arrived, this, &FrameSource::arrived);
  connect(session_.get(), &FollowSession::ended, this, &FrameSource::ended);
}

FollowedLogSource::~FollowedLogSource() = default;

WindowRunObserver& FollowedLogSource::output() {
  return session_->output();
}

void FollowedLogSource::Start() {
  session_->Start();
}

void FollowedLogSource::Stop() {
  session_->Stop();
}

LiveArrivals FollowedLogSource::TakeArrivals() {
  WindowRunObserver& out = session_->output();
  LiveArrivals arrivals;
  arrivals.frameListCleared = out.TakeFrameListCleared();
  arrivals.satelliteLabel = out.satelliteLabel();
  arrivals.pieces = out.TakePieces();
  arrivals.tableRows = out.TakeTableRows();
  arrivals.listedFrames = out.TakeFrames();
  // The last table row taken holds the latest frame number, which Status shows.
  if (!arrivals.tableRows.empty()) frames_ = arrivals.tableRows.back().frame;
  // toldBeyondList_ lets the notice be added only once per followed log.
  if (!toldBeyondList_ && frames_ > kMaxFrames) {
    toldBeyondList_ = true;
    arrivals.pieces.push_back(
        {QStringLiteral("The frame list holds %1 frames: later frames are not listed, but the "
                        "frames table and the chart go on.\n")
             .arg(kMaxFrames),
         WindowRunObserver::kNoticeColour, 1});
  }
  // The listed frames' receive times and the breaks between them, as a
  // run's are, for the time shown, the tips and the time axis.
  if (!arrivals.listedFrames.isEmpty()) SetStamps(out.stamps(), designator_);
  return arrivals;
}

QString FollowedLogSource::Status() const {
  // Once the session has stopped, the status is empty.
  if (!session_->active()) return QString();
  return QStringLiteral("Following %1 \u2014 %2 %3")
      .arg(shownName_)
      .arg(frames_)
      .arg(frames_ == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
}

QList<ChartRow> FollowedLogSource::HistoryRows(int channel) const {
  const auto& tableRows = table_.rows();
  // The decimal point is looked up once per call, not once per row.
  const QString decimalPoint = QLocale().decimalPoint();
  QList<ChartRow> rows;
  rows.reserve(static_cast<qsizetype>(tableRows.size()));
  for (const FrameTableRow& row : tableRows) {
    rows.append(RowOf(row.frame, row.record, channel, decimalPoint));
  }
  return rows;
}

}  // namespace orva
