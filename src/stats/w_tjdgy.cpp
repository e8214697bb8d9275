#include "stats/w_tjdgy.h"

#include "core/style.h"
#include "core/work_table.h"
#include "runtime/decimal.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/textorder.h"
#include "runtime/transaction.h"
#include "shared/typed_period.h"
#include "stats/stats_common.h"

#include <QStringList>
#include <algorithm>

RT_REGISTER_WINDOW(w_tjdgy);

namespace {

const long kBack = style::window_blue;
const long kWhite = style::white;
const long kYellow = style::caption_yellow;

// One figure of a staff member's row: the journal rows of `code` counted or summed, with
// the rows of its reversal code taken off (a reversal row's points are already negative, so
// its sum is added). A figure whose own code has no row stays blank.
struct Figure {
    const char *column;
    bool sum;
    int code;
    int reversal;   // 0: none
};
constexpr Figure kFigures[] = {
    {"khs", false, 6, 0},
    {"ffjfcs", false, 2, 4},
    {"ffjfe", true, 2, 4},
    {"syjfcs", false, 1, 3},
    {"syjfe", true, 1, 3},
};

QString figure_sql(bool sum, int code, bool period)
{
    const QString what = sum ? QStringLiteral("SUM ( fse )") : QStringLiteral("COUNT ( tsncode )");
    const QString c = QString::number(code);
    if (!period)
        return QStringLiteral("SELECT ") + what + QStringLiteral(" FROM lsz WHERE ( dgy =:vs_dgy AND tsncode =") + c
               + QStringLiteral(" ) GROUP BY tsncode");
    return QStringLiteral("SELECT ") + what + QStringLiteral(" FROM lsz WHERE ( dgy =:vs_dgy ) AND ( tsncode =") + c
           + QStringLiteral(" ) AND ( rq >= :v_start_day ) AND ( rq <= :v_end_day ) GROUP BY tsncode");
}

} // namespace

w_tjdgy::w_tjdgy() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("统计导购员销售情况"));
    setIconPicture(QStringLiteral("image\\tongji.ico"));
    setSizeUnits(3273, 1408);
    setCentered(true);
    setBackColor(kBack);
    const rt::Font arial9 = style::arial(9);
    const rt::Font arial11 = style::arial(11);
    const rt::Font tahoma9 = style::tahoma(9);
    const rt::Font tahoma11 = style::tahoma(11);
    create({
        RT_CONTROL(mc_3).at(1335, 476, 1239, 640).font(arial9).hidden().disabled(),
        RT_CONTROL(mc_4).at(1339, 592, 1239, 640).font(arial9).hidden().disabled(),
        RT_CONTROL(dw_1).at(37, 44, 2528, 1212).text("d_tjdgy").border(rt::Border::Lowered)
            .scrollBars(rt::ScrollBar::AsNeeded, rt::ScrollBar::Always).tab(10),
        RT_CONTROL(rb_2).at(2656, 156, 535, 92).text("所有导购信息").font(arial11).textColor(kYellow).backColor(kBack).tab(20),
        RT_CONTROL(rb_4).at(2661, 288, 535, 92).text("按时间段查询").font(arial11).textColor(kYellow).backColor(kBack).tab(30),
        // The calendar pictures take the focus (a date picked in the start calendar hands it on
        // to the end calendar's picture), and Enter on them acts as a click.
        RT_CONTROL(p_5).at(2647, 472, 73, 60).picture("image\\ew_calendar.gif").pointer(rt::Pointer::Hand).clickFocus(),
        RT_CONTROL(sle_7).at(2738, 456, 425, 92).text("起始日期").font(arial9).disabled().tab(40),
        RT_CONTROL(p_6).at(2647, 596, 73, 60).picture("image\\ew_calendar.gif").pointer(rt::Pointer::Hand).clickFocus(),
        RT_CONTROL(sle_8).at(2738, 580, 425, 92).text("终止日期").font(arial9).disabled().tab(50),
        RT_CONTROL(cb_1).at(2702, 736, 416, 100).text("查询统计").font(tahoma11).tab(60),
        RT_CONTROL(p_1).at(2693, 884, 453, 108).picture("image\\toexcel1.gif").naturalSize()
            .pointer(rt::Pointer::Hand).clickFocus(),
        RT_CONTROL(cb_2).at(2725, 1108, 366, 100).text("退  出").font(tahoma11).tab(70),
        RT_CONTROL(gb_1).at(2601, 40, 608, 1008).text("选择查询类型").font(tahoma9).textColor(kWhite).backColor(kBack),
    });

    bind(rb_2.onClicked, &w_tjdgy::rb_2_clicked);
    bind(rb_4.onClicked, &w_tjdgy::rb_4_clicked);
    bind(p_5.onClicked, &w_tjdgy::p_5_clicked);
    bind(p_6.onClicked, &w_tjdgy::p_6_clicked);
    bind(p_5.onKey, &w_tjdgy::p_5_key);
    bind(p_6.onKey, &w_tjdgy::p_6_key);
    bind(mc_3.onDateSelected, &w_tjdgy::mc_3_dateselected);
    bind(mc_4.onDateSelected, &w_tjdgy::mc_4_dateselected);
    bind(cb_1.onClicked, &w_tjdgy::cb_1_clicked);
    bind(p_1.onGetFocus, &w_tjdgy::p_1_getfocus);
    bind(p_1.onLoseFocus, &w_tjdgy::p_1_losefocus);
    bind(p_1.onClicked, &w_tjdgy::p_1_clicked);
    bind(cb_2.onClicked, &w_tjdgy::cb_2_clicked);
}

void w_tjdgy::open() { rb_2.setChecked(true); }

void w_tjdgy::rb_2_clicked()
{
    sle_7.SetEnabled(false);
    sle_8.SetEnabled(false);
}

void w_tjdgy::rb_4_clicked()
{
    sle_7.SetEnabled(true);
    sle_8.SetEnabled(true);
    sle_7.SetFocus();
    sle_7.SelectText(1, int(sle_7.Text().size()));
}

void w_tjdgy::toggle(rt::MonthCalendar &calendar)
{
    if (rb_4.Checked()) calendar.toggle();
}

void w_tjdgy::p_5_clicked() { toggle(mc_3); }
void w_tjdgy::p_6_clicked() { toggle(mc_4); }

void w_tjdgy::p_5_key(int key)
{
    if (key == rt::KeyEnter) p_5_clicked();
}

void w_tjdgy::p_6_key(int key)
{
    if (key == rt::KeyEnter) p_6_clicked();
}

void w_tjdgy::mc_3_dateselected()
{
    mc_3.putAway();
    sle_7.setText(mc_3.SelectedDateText());
    p_6.SetFocus();
}

void w_tjdgy::mc_4_dateselected()
{
    mc_4.putAway();
    sle_8.setText(mc_4.SelectedDateText());
    cb_1.SetFocus();
}

std::optional<w_tjdgy::Span> w_tjdgy::period_span()
{
    const std::optional<TypedPeriod> p = typed_period(sle_7, sle_8);
    if (!p) return std::nullopt;
    // Both bounds count, so the span ends with the first moment of the day after the end day.
    return Span{QDateTime(p->start, QTime(0, 0)), QDateTime(p->end.addDays(1), QTime(0, 0))};
}

void w_tjdgy::cb_1_clicked()
{
    // A refused period leaves the table and the grid as the last run left them.
    std::optional<Span> span;
    if (!rb_2.Checked()) {
        span = period_span();
        if (!span) return;
    }
    rt::Transaction &sqlca = rt::sqlca();
    const bool kept = rebuild_work_table([&] {
        sqlca.execute(QStringLiteral("DELETE FROM dgtj WHERE 1 =1"));
        if (!stats_statement_ok()) return false;
        // Every staff name of the journal, whether or not it has rows in the period.
        QStringList names;
        sqlca.for_each_row(QStringLiteral("SELECT dgy FROM lsz WHERE ( dgy <> '' and dgy <> '无' ) group by dgy"), {},
                           [&](const rt::Row &r) { names << r[QStringLiteral("dgy")].toString(); });
        if (!stats_statement_ok()) return false;
        // The grid lists the staff in the order their rows are written: by name, as a reader
        // looks a name up (Chinese by pinyin).
        std::sort(names.begin(), names.end(), rt::textLess);
        for (const QString &vs_dgy : names)
            if (!count_staff(vs_dgy, span)) return false;
        return true;
    });
    if (!kept) return;
    dw_1.SetTransObject(sqlca);
    dw_1.Retrieve();
}

bool w_tjdgy::count_staff(const QString &vs_dgy, const std::optional<Span> &span)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.execute(QStringLiteral("INSERT INTO dgtj ( dgy ) values ( :vs_dgy )"), {{QStringLiteral("vs_dgy"), vs_dgy}});
    if (!stats_statement_ok()) return false;
    rt::Params params{{QStringLiteral("vs_dgy"), vs_dgy}};
    if (span) {
        params.emplace_back(QStringLiteral("v_start_day"), span->v_start_day);
        params.emplace_back(QStringLiteral("v_end_day"), span->v_end_day);
    }
    // One figure read: true with the value when the code has rows, false when it has none;
    // a failure ends the run.
    bool failed = false;
    const auto read = [&](bool sum, int code, rt::Decimal *value) {
        long long count = 0;
        if (sum) sqlca.select_into(figure_sql(true, code, span.has_value()), params, {value});
        else sqlca.select_into(figure_sql(false, code, span.has_value()), params, {&count});
        if (!stats_statement_ok()) {
            failed = true;
            return false;
        }
        if (!sum && sqlca.sqlcode == 0) *value = rt::Decimal(count);
        return sqlca.sqlcode == 0;
    };
    for (const Figure &f : kFigures) {
        // Originals and reversals are read apart: a reversal in the span counts even when the
        // posting it takes back lies before the span. A figure with neither stays empty.
        rt::Decimal value, reversed;
        const bool original = read(f.sum, f.code, &value);
        if (failed) return false;
        const bool reversal = f.reversal && read(f.sum, f.reversal, &reversed);
        if (failed) return false;
        if (!original && !reversal) continue;
        if (reversal) value = f.sum ? value + reversed : value - reversed;
        const rt::Value stored = f.sum ? rt::Value(value) : rt::Value(static_cast<long long>(value.toInt64()));
        sqlca.execute(QStringLiteral("update dgtj SET ") + QString::fromUtf8(f.column) + QStringLiteral(" =:v WHERE dgy =:vs_dgy"),
                      {{QStringLiteral("v"), stored}, {QStringLiteral("vs_dgy"), vs_dgy}});
        if (!stats_statement_ok()) return false;
    }
    return true;
}

void w_tjdgy::p_1_getfocus() { stats_export_picture_focus(p_1, true); }
void w_tjdgy::p_1_losefocus() { stats_export_picture_focus(p_1, false); }
void w_tjdgy::p_1_clicked() { stats_export_grid(dw_1); }
void w_tjdgy::cb_2_clicked() { rt::Close(this); }
