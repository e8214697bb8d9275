#pragma once
// Display formats of DataWindow columns and of string(value, format): "0.00", "#,##0.00",
// "0.00%", "[general]", "[shortdate]", "[time]", "yyyy-mm-dd", "hh:mm:ss", "mm月dd日" ...
#include "runtime/datawindow/dwexpression.h"

#include <QString>

namespace rt::dw {

// The value as the format shows it. An empty format or "[general]" gives the plain text of the
// value; a number format on a date (or the other way round) falls back to the plain text.
QString formatValue(const EVal &v, const QString &format);

} // namespace rt::dw
