#pragma once
// The journal grid's period and operator filters: the stored period code [SHOW] LsCycle, the
// period bounds, the filter expression and the caption above the grid. The main window's open
// event, its refresh and its two list handlers all build their filter from these rules.
#include <QDate>
#include <QString>

// The six entries of the period list, in list order.
inline const QString kPeriodDay = QStringLiteral("本日交易");
inline const QString kPeriodWeek = QStringLiteral("本周交易");
inline const QString kPeriodMonth = QStringLiteral("本月交易");
inline const QString kPeriodYear = QStringLiteral("本年交易");
inline const QString kPeriodAll = QStringLiteral("全部时间段");
inline const QString kPeriodCustom = QStringLiteral("自定义周期");
inline const QString kAllOperators = QStringLiteral("所有操作员");

// The period code stored under [SHOW] LsCycle for an entry: "1" to "5"; "" for the custom
// period (never stored) and for any other text.
QString lscycle_code(const QString &period);

// The entry of the period list (1 to 5) that a stored LsCycle text selects, trimmed of blanks;
// 0 selects nothing. An empty text selects entry 5, and *store_all is set: "5" is then stored.
int lscycle_entry(const QString &stored, bool *store_all);

// Period bounds as "yyyy-mm-dd". `start` may be empty (every earlier row); `end` is the day
// after the period's last day, compared with the journal time as text, so it admits every row
// of the last day and none of the next.
struct PeriodBounds {
    QString start;
    QString end;
};

// The custom period chosen in the period picker (g_start_date, g_end_date); `use` says
// whether this caller applies it.
struct CustomPeriod {
    bool use = false;
    QString start;
    QString end;
};

// The bounds for the text the period list shows, on `today`. Weeks run Monday to Sunday.
// The custom period applies only when `custom.use` is set and both of its days are dates.
PeriodBounds journal_period_bounds(const QString &period, const QDate &today,
                                   const CustomPeriod &custom = {});

// The filter of the journal grid. With an operator other than "所有操作员" only rows posted
// under that exact name pass; the name is quoted for the grid's expressions, so a name that
// holds a quote filters like any other.
QString journal_filter(const PeriodBounds &bounds, const QString &oper);

// Which captions a place shows: the open event and the period handler show the whole-period
// caption or the short one; the refresh also names a custom period's days; the operator
// handler always shows the short one.
enum class CaptionRule { PeriodOrShort, WithCustomDays, ShortOnly };

// The caption of the journal grid: the operator text, then 【全部时间段】, 【start 至 last day】
// or 【the first two characters of the period】, then "交易情况明细".
QString journal_caption(const QString &period, const QString &oper, const PeriodBounds &bounds,
                        CaptionRule rule);

