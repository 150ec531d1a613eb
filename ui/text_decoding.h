#pragma once

#include <QString>
#include <string_view>

namespace orva {

// Log lines are bytes in whatever the receiving station wrote. A line that is
// valid UTF-8 is shown as such; any other line is shown byte for byte as
// Latin-1, so that no byte is lost or turned into a replacement mark.
void AppendLogText(QString& out, std::string_view bytes);
QString LogText(std::string_view bytes);

// A channel value as the value boxes and the chart show it, with the decimal
// separator of the user's locale.
QString DisplayValue(double value, const QString& decimalPoint);
QString DisplayValue(double value);

}  // namespace orva
