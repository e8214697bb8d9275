#include "query/w_query.h"

#include "core/globals.h"
#include "core/outside.h"
#include "core/sql_error.h"
#include "card/card_number.h"
#include "core/style.h"
#include "core/work_table.h"
#include "shared/f_dwsort.h"
#include "shared/grid_export.h"
#include "operators/oper.h"
#include "query/w_qlsz_by_rq.h"
#include "shared/typed_period.h"
#include "runtime/datawindow/dwexpression.h"
#include "runtime/functions.h"
#include "runtime/hourglass.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

#include <QDateTime>
#include <algorithm>
#include <memory>

RT_REGISTER_WINDOW(w_query);

namespace {

const long kBack = style::window_blue;
const long kYellow = style::caption_yellow;
const long kWhite = style::white;
const long kInactiveCaptionText = style::inactive_caption_text;

const rt::Font arial9 = style::arial(9);
const rt::Font arial10 = style::arial(10);
const rt::Font arial11 = style::arial(11);
const rt::Font xinsong11 = style::new_song(11);
const rt::Font tahoma10 = style::tahoma(10);

const QString kAllCards = QStringLiteral("d_allcardmsgnew");
const QString kCardForm = QStringLiteral("d_cardmsg");
const QString kJournal = QStringLiteral("d_lsz");
const QString kCardPoints = QStringLiteral("dw_tjcardmsgbyrq");

// A typed text that holds only digits: the search text's number test.
bool is_number_text(const QString &text)
{
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

void refuse(rt::SingleLineEdit &field, const QString &text, bool focusFirst, int selected)
{
    rt::messagebox(QStringLiteral("错误!"), text, rt::Icon::StopSign, rt::Buttons::Ok);
    if (focusFirst) field.SetFocus();
    field.SelectText(1, selected);
    if (!focusFirst) field.SetFocus();
}

QString day_text(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

QString card_search_filter(const QString &text)
{
    const QString t = rt::dw::escapeExprLiteral(text);
    return QStringLiteral(" id = '") + t + QStringLiteral("' or name = '") + t + QStringLiteral("' or shouji = '") + t
           + QStringLiteral("'");
}

// The journal time is text "yyyy-mm-dd hh:mm:ss": from the first day's start up to (the text
// of) the day after the last day, whatever form the operator typed the dates in.
QString journal_period_filter(const QString &cardno, const QDate &start, const QDate &end, bool oneCard)
{
    const QString bounds = QStringLiteral("rq >= '") + day_text(start) + QStringLiteral("' and rq <= '") + day_text(end.addDays(1))
                           + QStringLiteral("'");
    if (oneCard) return QStringLiteral("user_id = '") + rt::dw::escapeExprLiteral(cardno) + QStringLiteral("' and ") + bounds;
    return u' ' + bounds;
}

w_query::w_query() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" ::: 数据、帐务查询 ::: "));
    setIconPicture(QStringLiteral("image\\find.ico"));
    setSizeUnits(4690, 2932);
    setCentered(true);
    setBackColor(kBack);

    create({
        RT_CONTROL(cb_2).at(3739, 148, 626, 92).text("统计积分区段信息").font(arial9).tab(100),
        RT_CONTROL(rb_4).at(2551, 228, 827, 76).text("按时间段统计累计积分").font(arial10).textColor(kYellow).backColor(kBack),
        RT_CONTROL(p_7).at(2656, 2648, 453, 108).picture("image\\toExcel1.gif").naturalSize().pointer(rt::Pointer::Hand)
            .clickFocus().focusPicture("image\\toExcel1_1.gif"),
        RT_CONTROL(cb_1).at(3739, 304, 626, 92).text("统计导购销售信息").font(arial9).tab(20),
        RT_CONTROL(cbx_1).at(1719, 228, 745, 76).text("查询全部卡交易明细").font(arial10).textColor(kYellow).backColor(kBack),
        RT_CONTROL(st_notes).at(3287, 2664, 1015, 64).text(" 提示：点击列名可实现多种排序 ").font(tahoma10)
            .textColor(style::navy).backColor(kInactiveCaptionText).align(rt::TextAlign::Left),
        RT_CONTROL(mc_4).at(1998, 488, 1239, 640).font(arial9).hidden().disabled().tab(90),
        RT_CONTROL(mc_3).at(1335, 488, 1239, 640).font(arial9).hidden().disabled().tab(90),
        RT_CONTROL(mc_2).at(2126, 348, 1239, 640).font(arial9).hidden().disabled().tab(90),
        RT_CONTROL(p_3).at(2181, 356, 73, 56).picture("image\\ew_calendar.gif"),
        RT_CONTROL(p_4).at(2821, 356, 73, 60).picture("image\\ew_calendar.gif"),
        RT_CONTROL(mc_1).at(1870, 348, 1239, 640).font(arial9).hidden().disabled().tab(50),
        RT_CONTROL(p_2).at(1888, 2656, 297, 92).picture("image\\button_find.gif").pointer(rt::Pointer::Hand).clickFocus()
            .focusPicture("image\\button_find1.gif"),
        RT_CONTROL(p_1).at(2281, 2656, 297, 92).picture("image\\lt_exit.gif").pointer(rt::Pointer::Hand).clickFocus(),
        RT_CONTROL(rb_5).at(178, 228, 1207, 92).text("查询单张积分卡信息（刷卡方式）").font(xinsong11).textColor(kYellow).backColor(kBack),
        RT_CONTROL(rb_3).at(174, 364, 754, 92).text("查询全部卡信息资料").font(arial11).textColor(kYellow).backColor(kBack),
        RT_CONTROL(dw_1).at(78, 596, 4512, 1920).scrollBars(rt::ScrollBar::Always, rt::ScrollBar::Always).tab(80),
        RT_CONTROL(sle_4).at(2907, 344, 379, 92).text("终止日期").font(arial9).disabled().tab(40),
        RT_CONTROL(st_1).at(2693, 356, 110, 88).text("至").font(arial11).textColor(kYellow).backColor(kBack),
        RT_CONTROL(sle_3).at(2272, 344, 384, 92).text("起始日期").font(arial9).disabled().tab(30),
        RT_CONTROL(st_3).at(1783, 356, 384, 72).text("请选择日期").font(arial11).textColor(kWhite).backColor(kBack),
        RT_CONTROL(sle_2).at(2546, 100, 722, 92).text("请输入卡号").font(arial9).disabled().tab(20),
        RT_CONTROL(sle_1).at(818, 100, 704, 92).text("请输入卡号/姓名/手机号").font(arial9).tab(10),
        RT_CONTROL(rb_2).at(1719, 100, 818, 92).text("查询单张卡交易明细：").font(arial11).textColor(kYellow).backColor(kBack),
        RT_CONTROL(rb_1).at(178, 100, 640, 92).text("查询积分卡信息：").font(arial11).textColor(kYellow).backColor(kBack),
        RT_CONTROL(gb_1).at(50, 12, 1531, 488).text(" 积分卡信息查询 ").font(arial9).textColor(kWhite).backColor(kBack),
        RT_CONTROL(gb_2).at(46, 528, 4594, 2020).text(" 查询结果浏览窗口 ").font(arial9).textColor(kWhite).backColor(kBack),
        RT_CONTROL(gb_3).at(3465, 12, 1179, 488).text("统计信息").font(arial9).textColor(kWhite).backColor(kBack),
        RT_CONTROL(gb_4).at(1646, 12, 1765, 488).text("积分卡交易明细查询").font(arial9).textColor(kWhite).backColor(kBack),
    });


    bind(rb_1.onClicked, &w_query::rb_1_clicked);
    bind(rb_2.onClicked, &w_query::rb_2_clicked);
    bind(rb_3.onClicked, &w_query::rb_3_clicked);
    bind(rb_3.onLoseFocus, &w_query::rb_3_losefocus);
    bind(rb_4.onClicked, &w_query::rb_4_clicked);
    bind(cbx_1.onClicked, &w_query::rb_4_clicked);
    bind(rb_5.onClicked, &w_query::rb_5_clicked);
    bind(sle_2.onModified, &w_query::sle_2_modified);
    bind(sle_1.onKey, &w_query::sle_1_on_keydown);
    bind(sle_1.onLoseFocus, &w_query::sle_1_losefocus);
    bind(p_3.onClicked, &w_query::p_3_clicked);
    bind(p_4.onClicked, &w_query::p_4_clicked);
    bind(mc_1.onDateSelected, &w_query::mc_1_dateselected);
    bind(mc_2.onDateSelected, &w_query::mc_2_dateselected);
    bind(p_2.onClicked, &w_query::p_2_clicked);
    bind(p_2.onKey, &w_query::p_2_on_keydown);
    bind(dw_1.onMouseMove, &w_query::dw_1_mousemove);
    bind(dw_1.onClicked, &w_query::dw_1_uo_lclk);
    bind(p_7.onClicked, &w_query::p_7_clicked);
    bind(cb_2.onClicked, &w_query::cb_2_clicked);
    bind(cb_1.onClicked, &w_query::cb_1_clicked);
    bind(p_1.onClicked, &w_query::p_1_clicked);
    bind(p_1.onGetFocus, &w_query::p_1_getfocus);
}

// ---- Window events ------------------------------------------------------------------------

void w_query::open()
{
    rb_1.setChecked(true);
    p_7.SetVisible(false);
    sle_1.SelectText(1, int(sle_1.Text().size()));
    const bool permitted = check_prems(Prem::QueryAllCards) == 1;
    const bool admin = g_lev == oper_lev::admin;
    rb_3.SetEnabled(permitted || admin);
    i_notes = 1;
    Timer(0.5);
}

void w_query::timer()
{
    if (rb_3.Checked()) {
        if (i_notes > 4) st_notes.SetVisible(true);
        else st_notes.SetVisible(!st_notes.Visible());
        // The count only tells blinking from steady: it stops growing once the hint is steady.
        if (i_notes < 32767) ++i_notes;
    } else {
        st_notes.SetVisible(false);
    }
}

void w_query::key(int)
{
    if (rt::KeyDown(rt::KeyEscape)) rt::Close(this);
}

void w_query::p_1_clicked() { rt::Close(this); }
// The exit picture keeps its highlighted image once it has had the focus.
void w_query::p_1_getfocus() { p_1.setPictureName(QStringLiteral("image\\lt_exit1.gif")); }

// ---- Query kinds ----------------------------------------------------------------------------

void w_query::rb_1_clicked()
{
    sle_1.SetEnabled(true);
    sle_1.SetFocus();
    sle_1.SelectText(1, int(sle_1.Text().size()));
    sle_2.SetEnabled(false);
    sle_3.SetEnabled(false);
    sle_4.SetEnabled(false);
    rb_2.setChecked(false);
    rb_4.setChecked(false);
    cbx_1.setChecked(false);
    p_7.SetVisible(false);
}

void w_query::rb_2_clicked()
{
    sle_1.SetEnabled(false);
    sle_3.SetEnabled(true);
    sle_2.SetEnabled(true);
    sle_4.SetEnabled(true);
    rb_1.setChecked(false);
    rb_3.setChecked(false);
    rb_5.setChecked(false);
    sle_2.SetFocus();
    sle_2.SelectText(1, int(sle_2.Text().size()));
}

void w_query::rb_3_clicked()
{
    for (rt::SingleLineEdit *e : {&sle_1, &sle_2, &sle_3, &sle_4}) e->SetEnabled(false);
    rb_2.setChecked(false);
    rb_4.setChecked(false);
    cbx_1.setChecked(false);
    p_7.SetVisible(true);
    dw_1.setDataObject(kAllCards);
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
}

void w_query::rb_3_losefocus() { i_notes = 1; }

void w_query::rb_4_clicked()
{
    sle_2.SetEnabled(false);
    sle_1.SetEnabled(false);
    sle_3.SetEnabled(true);
    sle_4.SetEnabled(true);
    rb_1.setChecked(false);
    rb_3.setChecked(false);
    rb_5.setChecked(false);
}

void w_query::rb_5_clicked()
{
    for (rt::SingleLineEdit *e : {&sle_1, &sle_2, &sle_3, &sle_4}) e->SetEnabled(false);
    p_7.SetVisible(false);
    vg_open_flag = QStringLiteral("w_testcard");
    rt::Open(QStringLiteral("w_readcard"), this);
}

// ---- Card number and search text ------------------------------------------------------------

void w_query::sle_2_modified()
{
    sle_2.setText(chg_cardno(sle_2.Text()));
    if (sle_2.Text().size() != g_cardlen) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("卡号必须为") + QString::number(g_cardlen) + QStringLiteral("位!"),
                       rt::Icon::StopSign, rt::Buttons::Ok);
        sle_2.SelectText(1, 10);
        sle_2.SetFocus();
        return;
    }
    rt::Transaction &sqlca = rt::sqlca();
    QString id, bz;
    sqlca.select_into(QStringLiteral("select id, bz from sell_user where id = :id"), {{QStringLiteral("id"), sle_2.Text()}},
                      {&id, &bz});
    if (sqlca.sqlcode == 100) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("该卡号不存在!"), rt::Icon::StopSign, rt::Buttons::Ok);
        sle_2.SelectText(1, 10);
        sle_2.SetFocus();
        return;
    }
    if (sqlca.sqlcode == 0) p_3.SetFocus();
}

void w_query::sle_1_on_keydown(int)
{
    if (rt::KeyDown(rt::KeyEnter)) p_2.SetFocus();
}

void w_query::sle_1_losefocus()
{
    const QString text = sle_1.Text();
    const QString middle = text.trimmed().mid(1, std::max<qsizetype>(0, text.size() - 2));
    if (is_number_text(middle)) sle_1.setText(chg_cardno(text));
}

// ---- Dates --------------------------------------------------------------------------------

void w_query::p_3_clicked() { toggle(mc_1); }
void w_query::p_4_clicked() { toggle(mc_2); }
void w_query::mc_1_dateselected() { date_picked(mc_1, sle_3); }
void w_query::mc_2_dateselected() { date_picked(mc_2, sle_4); }

// The calendars open only for the kinds that read a period.
void w_query::toggle(rt::MonthCalendar &calendar)
{
    if (rb_2.Checked() || cbx_1.Checked() || rb_4.Checked()) calendar.toggle();
}

void w_query::date_picked(rt::MonthCalendar &calendar, rt::SingleLineEdit &field)
{
    calendar.putAway();
    field.setText(calendar.SelectedDateText());
    p_4.SetFocus();
}

// ---- Runs ---------------------------------------------------------------------------------

void w_query::p_2_clicked()
{
    const rt::Hourglass hourglass;
    run_kinds();
}

// Enter on the query picture runs the same kinds as a click, the points per card included,
// and leaves the mouse pointer alone.
void w_query::p_2_on_keydown(int)
{
    if (!rt::KeyDown(rt::KeyEnter)) return;
    run_kinds();
}

bool w_query::run_kinds()
{
    for (rt::MonthCalendar *mc : {&mc_1, &mc_2, &mc_3, &mc_4}) mc->SetVisible(false);
    if (rb_1.Checked() && !card_search()) return false;
    if (rb_3.Checked())
        rt::messagebox(QStringLiteral("注意！"), QStringLiteral("全部用户信息已经显示，请注意查看！"), rt::Icon::Information, rt::Buttons::Ok);
    if (rb_2.Checked() && !journal(true)) return false;
    if (cbx_1.Checked() && !journal(false)) return false;
    if (rb_4.Checked() && !cumulative_points()) return false;
    return true;
}

bool w_query::card_search()
{
    const QString text = sle_1.Text();
    rt::Transaction &sqlca = rt::sqlca();
    long members = 0;
    sqlca.select_into(QStringLiteral("select count(*) from sell_user where id = :t or name = :t or shouji = :t"),
                      {{QStringLiteral("t"), text}}, {&members});
    // A count that could not be made says nothing about the member: the failure is told.
    if (sqlca.sqlcode < 0) {
        sql_error();
        return false;
    }
    if (sqlca.sqlcode == 100 || members < 1) {
        refuse(sle_1, QStringLiteral("该VIP客户的信息不存在!"), false, int(text.size()));
        return false;
    }
    if (sqlca.sqlcode == 0) {
        dw_1.setDataObject(kCardForm);
        dw_1.SetFilter(card_search_filter(text));
        dw_1.Filter();
        dw_1.SetTransObject(sqlca);
        dw_1.Retrieve();
        dw_1.SetRedraw(true);
    }
    sle_1.SelectText(1, 10);
    return true;
}

bool w_query::period(QDate *start, QDate *end)
{
    const std::optional<TypedPeriod> p = typed_period(sle_3, sle_4);
    if (!p) return false;
    *start = p->start;
    *end = p->end;
    return true;
}

bool w_query::journal(bool oneCard)
{
    QDate start, end;
    if (!period(&start, &end)) return false;
    dw_1.setDataObject(kJournal);
    // The journal in journal order, whatever plan the database's statistics lead it to.
    dw_1.SetSQLSelect(dw_1.GetSQLSelect() + QStringLiteral(" ORDER BY lsz.lsh"));
    dw_1.SetFilter(journal_period_filter(sle_2.Text(), start, end, oneCard));
    dw_1.Filter();
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
    return true;
}

// Rebuilds tjcardmsg_tmp for the period: one row per member card with the points it earned
// (added less reversed), the count of its additions less its reversals and its balance after
// its last journal row in the period; then shows it, most points first.
namespace {

enum class CardPointsFill { Filled, NotCreated, Failed };

// The rebuild of the work table itself; a failed statement of it is shown (but for the
// creation, which the window tells in its own words).
CardPointsFill fill_card_points(const QDate &start, const QDate &end)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.execute(QStringLiteral("DROP TABLE tjcardmsg_tmp;"));
    sqlca.execute(QStringLiteral("CREATE TABLE tjcardmsg_tmp ") + QStringLiteral("(user_id varchar(6) NOT NULL,")
                  + QStringLiteral("user_name varchar(10) NOT NULL,") + QStringLiteral("user_gddh varchar(20),")
                  + QStringLiteral("user_shouji varchar(20),") + QStringLiteral("user_jfcs  long,") + QStringLiteral("user_ljjf currency,")
                  + QStringLiteral("user_jfye currency,") + QStringLiteral("user_khrq datetime,") + QStringLiteral("user_bz byte) ; "));
    if (sqlca.sqlcode != 0) return CardPointsFill::NotCreated;
    sqlca.execute(QStringLiteral(" create UNIQUE index idx_tjcardmsg on tjcardmsg_tmp ( user_id );"));
    sql_error();

    // The whole end day counts: the period runs up to the next day's 00:00:00.
    const QDateTime vt_end(end.addDays(1), QTime(0, 0));
    const QDateTime vt_start(start, QTime(0, 0));

    // One row per member card, filled in one statement: the points added less those reversed,
    // the number of additions less the number of reversals, and the balance after the card's
    // newest journal row in the period (latest time; of rows sharing it, the one posted last).
    // A member without a name is still listed: the work table's name is then empty. A card
    // with no journal row in the period shows 0 in all three figures.
    sqlca.execute(QStringLiteral(
                      "insert into tjcardmsg_tmp (user_id, user_name, user_gddh, user_shouji, user_jfcs, user_ljjf, user_jfye, "
                      "user_khrq, user_bz) "
                      "select u.id, coalesce(u.name, ''), u.gddh, u.shouji, coalesce(f.jfcs, 0), coalesce(f.ljjf, 0), "
                      "coalesce((select l.ye from lsz l where l.user_id = u.id and l.rq >= :s and l.rq <= :e "
                      "order by l.rq desc, l.lsh desc limit 1), 0), u.khrq, u.bz "
                      "from sell_user u left join "
                      "(select user_id, sum(fse) as ljjf, "
                      "count(case when tsncode = 2 then 1 end) - count(case when tsncode = 4 then 1 end) as jfcs "
                      "from lsz where rq >= :s and rq <= :e and (tsncode = 2 or tsncode = 4) group by user_id) f "
                      "on f.user_id = u.id"),
                  {{QStringLiteral("s"), vt_start}, {QStringLiteral("e"), vt_end}});
    // A member missing from the table would be shown without its figures.
    if (sqlca.sqlcode != 0) return sql_error(), CardPointsFill::Failed;
    return CardPointsFill::Filled;
}

} // namespace

bool w_query::cumulative_points()
{
    QDate start, end;
    if (!period(&start, &end)) return false;
    rt::Transaction &sqlca = rt::sqlca();
    // The work table is rebuilt apart from other windows' pending work: a failure takes back
    // the rebuild only, and with nothing else pending the table is saved before it is shown.
    CardPointsFill fill = CardPointsFill::Failed;
    const bool kept = rebuild_work_table([&] {
        fill = fill_card_points(start, end);
        return fill == CardPointsFill::Filled;
    });
    if (fill == CardPointsFill::NotCreated) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("创建临时卡积分累计统计表失败!"), rt::Icon::StopSign, rt::Buttons::Ok);
        return false;
    }
    if (!kept) return false;

    dw_1.setDataObject(kCardPoints);
    dw_1.SetRedraw(false);
    dw_1.SetSort(QStringLiteral("#6 D"));
    dw_1.Sort();
    dw_1.SetRedraw(true);
    dw_1.SetTransObject(sqlca);
    dw_1.Retrieve();
    return true;
}

// ---- Result grid ---------------------------------------------------------------------------

void w_query::dw_1_mousemove(long row, const QString &, const QString &type)
{
    if (dw_1.dataObject() != kAllCards) return;
    if (type != QLatin1String("column")) return;
    if (dw_1.IsSelected(row)) return;
    dw_1.SelectRow(0, false);
    dw_1.SelectRow(row, true);
}

void w_query::dw_1_uo_lclk(long row, const QString &dwo)
{
    const QString object = dw_1.dataObject();
    if (object.isEmpty()) return;
    if (object == kAllCards) {
        if (row == 0) {
            f_dwsort(dw_1, dwo);
            return;
        }
        rt::OpenWithParm(QStringLiteral("w_usermsg"), dw_1.GetItemString(row, QStringLiteral("id")), this);
        // The member window may have changed the card: the list shows the cards as they are now.
        dw_1.Retrieve();
        return;
    }
    if (object == kCardForm) {
        if (dwo == QLatin1String("b_4"))
            rt::OpenWithParm(QStringLiteral("w_usermsg"), dw_1.GetItemString(dw_1.GetRow(), QStringLiteral("id")), this);
        return;
    }
    f_dwsort(dw_1, dwo);
}

void w_query::p_7_clicked()
{
    export_grid(dw_1, Prem::ExportMembers, QStringLiteral("该柜员没有导出客户信息的权限！"));
    p_7.setPictureName(QStringLiteral("image\\toExcel1.gif"));
}

void w_query::cb_2_clicked() { rt::Open(QStringLiteral("w_tjcard"), this); }
void w_query::cb_1_clicked() { rt::Open(QStringLiteral("w_tjdgy"), this); }
