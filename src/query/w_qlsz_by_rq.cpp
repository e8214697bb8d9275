/*
 * Asks for a journal period: each calendar picture toggles its hidden month calendar, a chosen day
 * fills the matching date field, and confirm checks both dates and their order before writing them
 * to the globals and closing with "select_date_ok". Cancel closes without that result word and
 * leaves the globals as they were.
 */
#include "query/w_qlsz_by_rq.h"

#include "core/globals.h"
#include "core/style.h"
#include "runtime/datetext.h"

RT_REGISTER_WINDOW(w_qlsz_by_rq);

namespace {

const long kBack = style::window_blue;

} // namespace

w_qlsz_by_rq::w_qlsz_by_rq() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::选择交易区间:::"));
    setSizeUnits(1701, 1016);
    setCentered(true);
    setBackColor(kBack);
    const rt::Font arial8 = style::arial(8);
    const rt::Font arial10 = style::arial(10);
    create({
        RT_CONTROL(mc_4).at(439, 16, 1230, 596).font(arial8).hidden().tab(100),
        RT_CONTROL(mc_3).at(453, 324, 1221, 588).font(arial8).hidden().tab(110),
        RT_CONTROL(cb_2).at(869, 712, 288, 100).text("取消").font(arial8).tab(120),
        RT_CONTROL(cb_1).at(526, 712, 288, 100).text("确定").font(arial8).tab(110),
        RT_CONTROL(sle_8).at(686, 424, 489, 92).text("终止日期").font(arial10).disabled().tab(100),
        RT_CONTROL(p_6).at(549, 440, 73, 60).picture("image\\ew_calendar.gif"),
        RT_CONTROL(sle_7).at(686, 288, 494, 92).text("起始日期").font(arial10).disabled().tab(90),
        RT_CONTROL(p_5).at(549, 304, 73, 60).picture("image\\ew_calendar.gif"),
        RT_CONTROL(st_1).at(366, 144, 1079, 92).text("请选择要显示的交易区间").font(style::song(14))
            .textColor(style::caption_yellow).backColor(kBack),
        RT_CONTROL(gb_1).at(55, 16, 1595, 888).font(style::new_song(9)).backColor(kBack).tab(80),
        RT_CONTROL(st_2).at(133, 596, 1449, 84).text("操作提示：点击日历图标选择起止日期").font(arial10)
            .textColor(style::white).backColor(kBack).onTop(),
    });

    bind(p_5.onClicked, &w_qlsz_by_rq::p_5_clicked);
    bind(p_6.onClicked, &w_qlsz_by_rq::p_6_clicked);
    bind(mc_3.onDateSelected, &w_qlsz_by_rq::mc_3_dateselected);
    bind(mc_4.onDateSelected, &w_qlsz_by_rq::mc_4_dateselected);
    bind(cb_1.onClicked, &w_qlsz_by_rq::cb_1_clicked);
    bind(cb_2.onClicked, &w_qlsz_by_rq::cb_2_clicked);
}

// p_5 and mc_3 serve the start date; p_6 and mc_4 serve the end date.
void w_qlsz_by_rq::p_5_clicked() { mc_3.toggle(); }
void w_qlsz_by_rq::p_6_clicked() { mc_4.toggle(); }

void w_qlsz_by_rq::mc_3_dateselected()
{
    mc_3.putAway();
    sle_7.setText(mc_3.SelectedDateText());
    sle_7.SetEnabled(true);
    // Focus moves to the end-date picture, leading the operator on to the second pick.
    p_6.SetFocus();
}

void w_qlsz_by_rq::mc_4_dateselected()
{
    mc_4.putAway();
    sle_8.setText(mc_4.SelectedDateText());
    sle_8.SetEnabled(true);
    // The hint repeats both fields' texts as they stand, so before a start day is picked it shows
    // the start field's prompt text.
    st_2.setText(QStringLiteral("查询【") + sle_7.Text() + QStringLiteral(" 至 ") + sle_8.Text() + QStringLiteral("】的交易流水"));
    cb_1.SetFocus();
}

void w_qlsz_by_rq::cb_1_clicked()
{
    // Each field's text is parsed back into a date; a text that does not parse gives an invalid
    // date and is refused below.
    const QDate start = rt::Date(sle_7.Text(), rt::TimePart::Refused);
    const QDate end = rt::Date(sle_8.Text(), rt::TimePart::Refused);
    if (!start.isValid()) {
        st_2.setText(QStringLiteral("起始日期有误！请重新选择！"));
        return;
    }
    if (!end.isValid()) {
        st_2.setText(QStringLiteral("终止日期有误！请重新选择！"));
        return;
    }
    // Equal days pass, since daysTo gives 0 for a one-day period; a start one day after the end
    // gives -1 and is refused.
    if (start.daysTo(end) < 0) {
        st_2.setText(QStringLiteral("终止日期大于起始日期！请重新选择！"));
        return;
    }
    // The globals take the field texts, not reformatted dates, so the caller reads them in the
    // form SelectedDateText produced.
    g_start_date = sle_7.Text();
    g_end_date = sle_8.Text();
    rt::CloseWithReturn(this, QStringLiteral("select_date_ok"));
}

void w_qlsz_by_rq::cb_2_clicked() { rt::Close(this); }
