/*
 * Counts how the balances of cards whose bz is not 3 spread over sections of one width, or how
 * many of them meet one chosen comparison, and shows the rows in dw_1. open() first re-creates
 * tjcardmsg_tmp1 and stops if that fails. It then reads the card count and the highest balance
 * that every later run relies on, and preselects a width. cb_1 makes every refusal before touching
 * the table, then empties and refills it inside one rebuild_work_table call and retrieves the
 * grid.
 */
#include "stats/w_tjcard.h"

#include "core/sql_error.h"
#include "core/style.h"
#include "core/work_table.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "stats/stats_common.h"

#include <array>
#include <optional>
#include <utility>

RT_REGISTER_WINDOW(w_tjcard);

namespace {

const long kBack = style::window_blue;
const long kWhite = style::white;
const long kYellow = style::caption_yellow;

const QString kNotice = QStringLiteral("提示！");

// The most sections one computation writes.
constexpr int kMaxSections = 100;

// The comparisons the custom mode offers, each with its fixed statement: the operator is
// chosen from this list and the value is bound, so no typed text reaches the SQL.
const std::array<std::pair<const char *, const char *>, 5> kComparisons{{
    {">=", "select count ( id ) from sell_user where ye >= :v and bz <> 3 "},
    {"<=", "select count ( id ) from sell_user where ye <= :v and bz <> 3 "},
    {">", "select count ( id ) from sell_user where ye > :v and bz <> 3 "},
    {"<", "select count ( id ) from sell_user where ye < :v and bz <> 3 "},
    {"=", "select count ( id ) from sell_user where ye = :v and bz <> 3 "},
}};

// Only an exact match is found; any other text gives nullptr, which cb_1 treats as no condition
// chosen.
const char *comparison_sql(const QString &op)
{
    for (const auto &[word, sql] : kComparisons)
        if (op == QLatin1String(word)) return sql;
    return nullptr;
}

} // namespace

w_tjcard::w_tjcard() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("统计积分余额分布区间"));
    setIconPicture(QStringLiteral("image\\tongji.ico"));
    setSizeUnits(3246, 1384);
    setCentered(true);
    setBackColor(kBack);
    const rt::Font tahoma9 = style::tahoma(9);
    const rt::Font tahoma10 = style::tahoma(10);
    const rt::Font tahoma11 = style::tahoma(11);
    create({
        RT_CONTROL(mc_3).at(1060, 300, 1239, 640).font(tahoma9).hidden().disabled().tab(40),
        RT_CONTROL(mc_4).at(1060, 420, 1239, 640).font(tahoma9).hidden().disabled().tab(40),
        RT_CONTROL(dw_1).at(37, 44, 2286, 1212).text("d_tjcardmsg").border(rt::Border::Lowered)
            .scrollBars(rt::ScrollBar::AsNeeded, rt::ScrollBar::Always).tab(10),
        RT_CONTROL(cbx_tjqj).at(2523, 132, 480, 72).text("选择统计区段").font(tahoma9).textColor(kYellow).backColor(kBack),
        RT_CONTROL(ddlb_1).at(2519, 212, 366, 664).font(tahoma10).unsorted().vScroll().tab(20),
        RT_CONTROL(st_3).at(2907, 224, 247, 72).text("分为区段").font(tahoma9).textColor(kWhite).backColor(kBack),
        RT_CONTROL(cbx_zdy).at(2523, 372, 580, 72).text("自定义积分额查询").font(tahoma9).textColor(kYellow).backColor(kBack),
        RT_CONTROL(ddlb_2).at(2519, 456, 283, 608).font(tahoma10).unsorted().vScroll().tab(50),
        RT_CONTROL(st_2).at(2834, 472, 247, 72).text("查询条件").font(tahoma9).textColor(kWhite).backColor(kBack),
        RT_CONTROL(sle_1).at(2519, 572, 462, 96).font(tahoma10).tab(30),
        RT_CONTROL(st_1).at(2999, 584, 73, 72).text("分").font(tahoma9).textColor(kWhite).backColor(kBack),
        RT_CONTROL(cb_1).at(2574, 736, 416, 100).text("查询统计").font(tahoma11).tab(10),
        RT_CONTROL(p_1).at(2565, 880, 453, 108).picture("image\\toexcel1.gif").naturalSize()
            .pointer(rt::Pointer::Hand).clickFocus(),
        RT_CONTROL(cb_2).at(2610, 1136, 366, 100).text("退  出").font(tahoma11).tab(20),
        RT_CONTROL(gb_1).at(2391, 28, 791, 1008).text("选择查询类型").font(tahoma9).textColor(kWhite).backColor(kBack).tab(20),
    });
    // The widths are listed in ascending order. preselected_width returns one of the first five,
    // so open() always finds its item.
    for (const char *item : {"10", "100", "1000", "10000", "100000", "1000000"}) ddlb_1.AddItem(QString::fromUtf8(item));
    for (const auto &[word, sql] : kComparisons) ddlb_2.AddItem(QString::fromUtf8(word));

    bind(cbx_tjqj.onClicked, &w_tjcard::cbx_tjqj_clicked);
    bind(cbx_zdy.onClicked, &w_tjcard::cbx_zdy_clicked);
    bind(cb_1.onClicked, &w_tjcard::cb_1_clicked);
    bind(p_1.onGetFocus, &w_tjcard::p_1_getfocus);
    bind(p_1.onLoseFocus, &w_tjcard::p_1_losefocus);
    bind(p_1.onClicked, &w_tjcard::p_1_clicked);
    bind(cb_2.onClicked, &w_tjcard::cb_2_clicked);
}

int w_tjcard::creat_tjcardtab()
{
    rt::Transaction &sqlca = rt::sqlca();
    // The fresh table is made apart from other windows' pending work: with none pending it is
    // committed at once; a failure takes back only the rebuild. A failed creation is told in the
    // window's own words below; the file not to be had or a failed commit also with the
    // database's.
    const bool kept = rebuild_work_table([&] {
        // The table may not exist yet: the creation that follows tells whether the table is ready.
        sqlca.execute(QStringLiteral("DROP TABLE tjcardmsg_tmp1;"));
        sqlca.execute(QStringLiteral("CREATE TABLE tjcardmsg_tmp1 (quduan varchar(40),renshu  long,zhanbi currency );"));
        // Only the CREATE's code decides the result; a failed DROP of a missing table is ignored.
        return sqlca.sqlcode == 0;
    });
    if (!kept) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("重建统计积分卡信息表错误!"), rt::Icon::StopSign, rt::Buttons::Ok);
        // The window closes itself here, so open() stops on -1 and reads nothing.
        rt::Close(this);
        return -1;
    }
    return 1;
}

void w_tjcard::open()
{
    if (creat_tjcardtab() == -1) return;
    sections_mode();
    rt::Transaction &sqlca = rt::sqlca();
    // A failed read is told; the window then knows no card and refuses every computation.
    sqlca.select_into(QStringLiteral("select count ( id ) from sell_user where bz <> 3 "), {}, {&v_zhongshu});
    sql_error();
    // Any code other than 0 zeroes the count, which makes cb_1 refuse every run.
    if (sqlca.sqlcode != 0) v_zhongshu = 0;
    // With no card the MAX is null. The indicator is preset here, and a failed read sets it again
    // below.
    v_maxjf_null = true;
    sqlca.select_into(QStringLiteral("select MAX ( ye ) from sell_user where bz <> 3 "), {}, {rt::HostVar(&v_maxjf, &v_maxjf_null)});
    sql_error();
    if (sqlca.sqlcode != 0) v_maxjf_null = true;
    const QString width = preselected_width();
    for (int i = 1; i <= ddlb_1.TotalItems(); ++i)
        if (ddlb_1.Text(i) == width) ddlb_1.SelectItem(i);
}

QString w_tjcard::preselected_width() const
{
    // An unknown maximum gives "100000", which then passes cb_1's 100-section test because there
    // is no maximum to compare.
    if (v_maxjf_null) return QStringLiteral("100000");
    // Both bounds of each range count; a balance between two ranges (100.005) matches none.
    const struct { const char *low, *high, *item; } ranges[] = {
        {"0", "100", "10"},
        {"100.01", "1000", "100"},
        {"1000.01", "10000", "1000"},
        {"10000.01", "100000", "10000"},
        {"100000.01", "1000000", "100000"},
    };
    // Example: a highest balance of 2500 falls in 1000.01–10000 and gives "1000", which makes
    // three sections. A balance above 1000000 matches no range and gets "100000".
    for (const auto &r : ranges)
        if (v_maxjf >= rt::Decimal::fromString(QString::fromUtf8(r.low)) && v_maxjf <= rt::Decimal::fromString(QString::fromUtf8(r.high)))
            return QString::fromUtf8(r.item);
    return QStringLiteral("100000");
}

void w_tjcard::sections_mode()
{
    // The two boxes are kept exclusive by hand: ticking one unticks the other and swaps which
    // inputs are enabled.
    cbx_tjqj.setChecked(true);
    ddlb_1.SetEnabled(true);
    cbx_zdy.setChecked(false);
    ddlb_2.SetEnabled(false);
    sle_1.SetEnabled(false);
}

void w_tjcard::cbx_tjqj_clicked()
{
    // Unticking the box does nothing, so both boxes can end up unticked; a run then only empties
    // the table.
    if (cbx_tjqj.Checked()) sections_mode();
}

void w_tjcard::cbx_zdy_clicked()
{
    if (!cbx_zdy.Checked()) return;
    cbx_tjqj.setChecked(false);
    ddlb_1.SetEnabled(false);
    cbx_zdy.setChecked(true);
    ddlb_2.SetEnabled(true);
    // This selects ">=", the first comparison, so a condition is chosen on entering this mode.
    ddlb_2.SelectItem(1);
    sle_1.SetEnabled(true);
}

void w_tjcard::cb_1_clicked()
{
    if (v_zhongshu < 1) {
        rt::messagebox(kNotice, QStringLiteral("系统中没有有效的卡信息！"));
        return;
    }
    // Every refusal comes before the table is touched, so a refused click leaves the table
    // holding what the grid shows.
    const bool sections = cbx_tjqj.Checked();
    const bool custom = cbx_zdy.Checked();
    // A blank width parses to 0, and the click is then ignored without a box.
    const long long width = ddlb_1.Text().toLongLong();
    if (sections) {
        if (width < 1) return;
        // Example: width 10 with a highest balance of 1500 needs 150 sections and is refused;
        // width 100 gives 15.
        if (!v_maxjf_null && v_maxjf > rt::Decimal(width * kMaxSections)) {
            rt::messagebox(kNotice, QStringLiteral("区间过于小，划分区间大于100个！请重新选择区间！"));
            return;
        }
    }
    const QString op = ddlb_2.Text().trimmed();
    std::optional<rt::Decimal> value;
    if (custom) {
        if (op.isEmpty() || !comparison_sql(op)) {
            rt::messagebox(kNotice, QStringLiteral("请选择查询条件！"));
            ddlb_2.SetFocus();
            return;
        }
        // The text is parsed once here and that value is bound; the row's label later shows the
        // text as typed.
        value = rt::Decimal::parse(sle_1.Text());
        if (sle_1.Text().trimmed().isEmpty() || !value) {
            rt::messagebox(kNotice, QStringLiteral("请输入积分数值作为查询条件！"));
            sle_1.SetFocus();
            return;
        }
    }

    rt::Transaction &sqlca = rt::sqlca();
    // The closure returns false at the first failed statement, and the grid is then not retrieved.
    const bool kept = rebuild_work_table([&] {
        sqlca.execute(QStringLiteral("delete from tjcardmsg_tmp1 "));
        if (!stats_statement_ok()) return false;
        if (sections && !write_sections(width)) return false;
        if (custom && !write_custom(op, *value)) return false;
        return true;
    });
    if (!kept) return;
    dw_1.SetTransObject(sqlca);
    dw_1.Retrieve();
}

bool w_tjcard::insert_row(const QString &label, long long count)
{
    // The share is exact to the column's four places: 1 card of 3 is 0.3333.
    const rt::Decimal share = rt::Decimal(count) / rt::Decimal(static_cast<long long>(v_zhongshu));
    rt::sqlca().execute(QStringLiteral("insert into tjcardmsg_tmp1 ( quduan, renshu, zhanbi ) values ( :quduan, :renshu, :zhanbi )"),
                        {{QStringLiteral("quduan"), label}, {QStringLiteral("renshu"), count}, {QStringLiteral("zhanbi"), share}});
    return stats_statement_ok();
}

bool w_tjcard::write_sections(long long width)
{
    rt::Transaction &sqlca = rt::sqlca();
    for (int i = 0; i < kMaxSections; ++i) {
        // Sections are (lower, upper]. With width 100 and a highest balance of 250, the rows "0 -
        // 100", "100 - 200" and "200 - 300" are written.
        const long long lower = i * width;
        const long long upper = (i + 1) * width;
        // The first section counts from above -1, so a zero balance falls into it.
        const long long bound = i == 0 ? -1 : lower;
        long long count = 0;
        sqlca.select_into(QStringLiteral("select count(*) from sell_user where ye > :lo and ye <= :hi and bz <> 3"),
                          {{QStringLiteral("lo"), bound}, {QStringLiteral("hi"), upper}}, {&count});
        if (!stats_statement_ok()) return false;
        if (!insert_row(QString::number(lower) + QStringLiteral(" - ") + QString::number(upper), count)) return false;
        // The test follows the insert, so the section holding the maximum is always written. A
        // maximum of exactly 200 with width 100 still writes "200 - 300" with 0 cards. With no
        // maximum, all 100 sections are written.
        if (!v_maxjf_null && rt::Decimal(upper) > v_maxjf) break;
    }
    return true;
}

bool w_tjcard::write_custom(const QString &op, const rt::Decimal &value)
{
    long long count = 0;
    // comparison_sql cannot return nullptr here, because cb_1 refused any operator it does not
    // know.
    rt::sqlca().select_into(QString::fromUtf8(comparison_sql(op)), {{QStringLiteral("v"), value}}, {&count});
    if (!stats_statement_ok()) return false;
    // The label joins the operator with sle_1's raw text, for example "积分余额 >= 500".
    return insert_row(QStringLiteral("积分余额 ") + op + u' ' + sle_1.Text(), count);
}

void w_tjcard::p_1_getfocus() { stats_export_picture_focus(p_1, true); }
void w_tjcard::p_1_losefocus() { stats_export_picture_focus(p_1, false); }
void w_tjcard::p_1_clicked() { stats_export_grid(dw_1); }
void w_tjcard::cb_2_clicked() { rt::Close(this); }
