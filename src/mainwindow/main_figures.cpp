/*
 * Gives the main window its bottom-line figures and clock texts. The three figure functions each
 * run one aggregate query through the shared transaction and then call sql_error. They pick their
 * result from sqlcode, so a failed statement yields a fixed fallback rather than a stale variable.
 * The text helpers only format values the caller passes in.
 */
#include "mainwindow/main_figures.h"

#include "core/sql_error.h"
#include "runtime/clock.h"
#include "runtime/transaction.h"

long get_jfkkhs()
{
    long count = 0;
    rt::sqlca().select_into(QStringLiteral("select count ( *) from sell_user where bz <> 3"), {}, {&count});
    sql_error();
    // A failed count falls back to 0, so it cannot be told apart from an empty table.
    return rt::sqlca().sqlcode == 0 ? count : 0;
}

rt::Decimal get_jfkye()
{
    rt::Decimal sum;
    bool isNull = false;
    rt::sqlca().select_into(QStringLiteral("select sum ( ye ) from sell_user where bz <> 3"), {}, {{&sum, &isNull}});
    // A sum the database cannot give (one beyond the money range) is told, not shown as 0.
    sql_error();
    if (rt::sqlca().sqlcode != 0 || isNull) return {};
    return sum;
}

long get_ljrc()
{
    long count = 0;
    rt::sqlca().select_into(QStringLiteral("SELECT count ( *) FROM lsz WHERE bz =0"), {}, {&count});
    sql_error();
    // A failed count returns -1, not 0, so the caller can tell a failure from an empty journal.
    return rt::sqlca().sqlcode == 0 ? count : -1;
}

QString now_week()
{
    static const char16_t *const names[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                             u"星期五", u"星期六", u"星期天"};
    // Qt numbers weekdays from Monday as 1 to Sunday as 7, so subtracting one indexes the seven
    // names in order, and Sunday takes the last slot.
    return QString::fromUtf16(names[rt::today().dayOfWeek() - 1]);
}

void myyield(int in_tield)
{
    for (int i = 1; i <= in_tield; ++i) rt::Yield();
}

QString main_date_text(const QDate &today)
{
    const QString s = today.toString(QStringLiteral("yyyy-MM-dd"));
    // The ISO text always places the year in characters 0–3, the month in 5–6 and the day in 8–9.
    // These slices therefore keep the leading zeros on month and day.
    return s.left(4) + QStringLiteral("年") + s.mid(5, 2) + QStringLiteral("月") + s.mid(8, 2) + QStringLiteral("日");
}

QString main_time_text(const QTime &now) { return now.toString(QStringLiteral("hh:mm:ss")); }

QString member_count_text(long count) { return QString::number(count) + QStringLiteral("  人"); }

QString balance_text(const rt::Decimal &balance) { return balance.toString(2) + QStringLiteral(" 分"); }
