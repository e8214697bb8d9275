/*
 * Turns the period and operator chosen in the journal lists into the grid's bounds, filter and
 * caption. Stored period codes follow the order of period_entries, so code "1" is the first entry
 * and "5" the fifth. journal_period_bounds produces the day texts that both journal_filter and
 * journal_caption take, so the bounds are computed first.
 */
#include "mainwindow/journal_filter.h"

#include "runtime/datawindow/dwexpression.h"
#include "runtime/datetext.h"

#include <QStringList>

namespace {

QString day_text(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

const QStringList &period_entries()
{
    static const QStringList entries = {kPeriodDay, kPeriodWeek, kPeriodMonth, kPeriodYear, kPeriodAll};
    return entries;
}

} // namespace

QString lscycle_code(const QString &period)
{
    // indexOf gives -1 for the custom entry, which is not in this list, and for any other text,
    // hence the empty code; position 0 (本日交易) becomes "1".
    const int i = period_entries().indexOf(period);
    return i < 0 ? QString() : QString::number(i + 1);
}

int lscycle_entry(const QString &stored, bool *store_all)
{
    const QString code = stored.trimmed();
    if (store_all) *store_all = code.isEmpty();
    // An empty or all-whitespace text falls back to entry 5.
    if (code.isEmpty()) return 5;
    // Only a single digit from 1 to 5 is accepted: "3" gives 3, while "6" or "12" gives 0.
    if (code.size() == 1 && code[0] >= u'1' && code[0] <= u'5') return code[0].unicode() - u'0';
    return 0;
}

PeriodBounds journal_period_bounds(const QString &period, const QDate &today, const CustomPeriod &custom)
{
    PeriodBounds b;
    // The end defaults to tomorrow, so a period without a start (全部时间段, or a custom period unused
    // or unreadable) admits every row up to the end of today.
    b.end = day_text(today.addDays(1));
    if (period == kPeriodYear) {
        b.start = day_text(QDate(today.year(), 1, 1));
    } else if (period == kPeriodWeek) {
        // Monday of this week: a Sunday belongs to the week that began six days earlier.
        b.start = day_text(today.addDays(1 - today.dayOfWeek()));
    } else if (period == kPeriodMonth) {
        b.start = day_text(QDate(today.year(), today.month(), 1));
    } else if (period == kPeriodDay) {
        b.start = day_text(today);
    } else if (period == kPeriodCustom && custom.use) {
        const QDate first = rt::Date(custom.start, rt::TimePart::Refused);
        const QDate last = rt::Date(custom.end, rt::TimePart::Refused);
        if (first.isValid() && last.isValid()) {
            // Compared as text with the journal time, so both days are written in full.
            b.start = day_text(first);
            b.end = day_text(last.addDays(1));
        }
    }
    return b;
}

QString journal_filter(const PeriodBounds &bounds, const QString &oper)
{
    QString f = QStringLiteral(" rq >= '") + bounds.start + QStringLiteral("' and rq <= '") + bounds.end
        + QStringLiteral("'");
    if (oper != kAllOperators)
        f += QStringLiteral(" and czy = '") + rt::dw::escapeExprLiteral(oper) + QStringLiteral("' ");
    return f;
}

QString journal_caption(const QString &period, const QString &oper, const PeriodBounds &bounds,
                        CaptionRule rule)
{
    QString middle;
    // ShortOnly never shows 全部时间段 whole; the operator handler falls to period.left(2), giving
    // "全部".
    if (rule != CaptionRule::ShortOnly && period == kPeriodAll) {
        middle = kPeriodAll;
    } else if (rule == CaptionRule::WithCustomDays && period == kPeriodCustom) {
        const QDate end = rt::Date(bounds.end, rt::TimePart::Refused);
        // bounds.end is the day after the last day, so one day is taken back: an end of D+1 shows
        // D, and an unreadable end shows nothing after 至.
        middle = bounds.start + QStringLiteral(" 至 ") + (end.isValid() ? day_text(end.addDays(-1)) : QString());
    } else {
        middle = period.left(2);
    }
    return oper + QStringLiteral("【") + middle + QStringLiteral("】交易情况明细");
}
