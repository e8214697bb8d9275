#pragma once
// The display text of a work state of the business day (xtcs.jdbz).
#include <QString>

// "营业中..." for "p", "准备中..." for "0", "工作结束" for "o", "结账中..." for "j",
// "备份中..." for "f"; "状态错！" for any other text (upper case, a reminder-day digit, more
// than one character) and for no value.
QString get_jdbz(const QString &xt_jdbz);
