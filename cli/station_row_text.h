#pragma once

#include <string>
#include <vector>

#include "decode_options.h"
#include "station/station_rows.h"

namespace orva {

// The rows of a --station run as text, for the one-shot run and the follower
// alike: the CSV header goes before the first row, named as that row's
// definitions name the channels; each row in CSV or JSON Lines.
class StationRowText {
 public:
  // chosen: the columns of --columns, empty for the default layout. withLog:
  // several logs are decoded, so the rows name theirs.
  StationRowText(Format format, std::vector<StationColumn> chosen, bool withLog)
      : format_(format), chosen_(std::move(chosen)), columns_(chosen_), withLog_(withLog) {}

  // The next log's first row chooses the default layout anew.
  void NextLog() { columns_ = chosen_; }
  void Append(std::string& out, const StationRowPlace& place, const StationRow& row);

 private:
  Format format_;
  std::vector<StationColumn> chosen_;
  std::vector<StationColumn> columns_;
  bool withLog_;
  bool header_ = false;
};

}  // namespace orva
