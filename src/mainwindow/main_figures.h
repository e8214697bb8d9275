#pragma once
// The main window's summary figures, its clock texts and its yield.
#include "runtime/decimal.h"

#include <QDate>
#include <QString>
#include <QTime>

// Member cards that are not closed; 0 after a failed count (the database-error box shown).
long get_jfkkhs();
// The points balance of the cards that are not closed; 0 when there is none, and 0 after a
// failed sum (one beyond the money range included; the database-error box shown).
rt::Decimal get_jfkye();
// Journal rows with status 0; -1 after a failed count (the box shown). The count is a long:
// a journal of more than 32,767 rows is counted in full.
long get_ljrc();

// Today's weekday name: "星期天", "星期一" ... "星期六".
QString now_week();
// Lets the event loop run `in_tield` times; 0 or less yields not at all.
void myyield(int in_tield);

// The clock row: "2012年06月23日" and "hh:mm:ss".
QString main_date_text(const QDate &today);
QString main_time_text(const QTime &now);
// The bottom line's figures: "<count>  人" and "<balance as 0.00> 分".
QString member_count_text(long count);
QString balance_text(const rt::Decimal &balance);
