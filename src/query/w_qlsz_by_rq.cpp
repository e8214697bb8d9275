#include "query/w_qlsz_by_rq.h"

#include "app/globals.h"
#include "mainwindow/journal_filter.h"

RT_REGISTER_WINDOW(w_qlsz_by_rq);

namespace {

const QColor kBack = rt::rgb(73, 155, 228);

} // namespace

QString picked_date_text(const QDate &day)
{
    const auto two = [](int n) { return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n); };
    return QString::number(day.year()) + u'-' + two(day.month()) + u'-' + two(day.day());
}

w_qlsz_by_rq::w_qlsz_by_rq() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::选择交易区间:::"));
    setSizeUnits(1701, 1016);
    setCentered(true);
    setBackColor(kBack);
    const rt::Font arial8{QStringLiteral("Arial"), 8, 400};
    const rt::Font arial10{QStringLiteral("Arial"), 10, 400};
    using K = rt::ControlKind;
    create({
        {K::Other, &mc_4, QStringLiteral("mc_4"), 439, 16, 1230, 596, {}, arial8, {}, {}, {}, 100},
        {K::Other, &mc_3, QStringLiteral("mc_3"), 453, 324, 1221, 588, {}, arial8, {}, {}, {}, 110},
        {K::CommandButton, &cb_2, QStringLiteral("cb_2"), 869, 712, 288, 100, QStringLiteral("取消"), arial8, {}, {}, {}, 120},
        {K::CommandButton, &cb_1, QStringLiteral("cb_1"), 526, 712, 288, 100, QStringLiteral("确定"), arial8, {}, {}, {}, 110},
        {K::SingleLineEdit, &sle_8, QStringLiteral("sle_8"), 686, 424, 489, 92, QStringLiteral("终止日期"), arial10, {}, {}, {}, 100},
        {K::Picture, &p_6, QStringLiteral("p_6"), 549, 440, 73, 60, {}, {}, {}, {}, QStringLiteral("image\\ew_calendar.gif")},
        {K::SingleLineEdit, &sle_7, QStringLiteral("sle_7"), 686, 288, 494, 92, QStringLiteral("起始日期"), arial10, {}, {}, {}, 90},
        {K::Picture, &p_5, QStringLiteral("p_5"), 549, 304, 73, 60, {}, {}, {}, {}, QStringLiteral("image\\ew_calendar.gif")},
        {K::StaticText, &st_1, QStringLiteral("st_1"), 366, 144, 1079, 92, QStringLiteral("请选择要显示的交易区间"),
         {QStringLiteral("宋体"), 14, 400}, rt::rgb(255, 255, 0), kBack},
        {K::GroupBox, &gb_1, QStringLiteral("gb_1"), 55, 16, 1595, 888, {}, {QStringLiteral("新宋体"), 9, 400}, {}, kBack},
        {K::StaticText, &st_2, QStringLiteral("st_2"), 133, 596, 1449, 84, QStringLiteral("操作提示：点击日历图标选择起止日期"),
         arial10, rt::rgb(255, 255, 255), kBack},
    });
    for (MonthCalendar *mc : {&mc_3, &mc_4}) {
        mc->setVisible(false);
        mc->raise();
    }
    sle_7.widget()->setEnabled(false);
    sle_8.widget()->setEnabled(false);
    st_2.widget()->raise();

    p_5.onClicked = [this] { toggle(mc_3); };
    p_6.onClicked = [this] { toggle(mc_4); };
    mc_3.onDateSelected = [this] { date_picked(mc_3); };
    mc_4.onDateSelected = [this] { date_picked(mc_4); };
    cb_1.onClicked = [this] { cb_1_clicked(); };
    cb_2.onClicked = [this] { cb_2_clicked(); };
}

void w_qlsz_by_rq::toggle(MonthCalendar &calendar)
{
    const bool show = calendar.isHidden();
    calendar.setVisible(show);
    calendar.setEnabled(show);
    if (show) calendar.raise();
}

void w_qlsz_by_rq::date_picked(MonthCalendar &calendar)
{
    calendar.setVisible(false);
    calendar.setEnabled(false);
    rt::SingleLineEdit &field = &calendar == &mc_3 ? sle_7 : sle_8;
    field.setText(picked_date_text(calendar.GetSelectedDate()));
    field.widget()->setEnabled(true);
    if (&calendar == &mc_4) {
        st_2.setText(QStringLiteral("查询【") + sle_7.Text() + QStringLiteral(" 至 ") + sle_8.Text() + QStringLiteral("】的交易流水"));
        cb_1.SetFocus();
    } else {
        p_6.SetFocus();
    }
}

void w_qlsz_by_rq::cb_1_clicked()
{
    const QDate start = journal_date(sle_7.Text());
    const QDate end = journal_date(sle_8.Text());
    if (!start.isValid()) {
        st_2.setText(QStringLiteral("起始日期有误！请重新选择！"));
        return;
    }
    if (!end.isValid()) {
        st_2.setText(QStringLiteral("终止日期有误！请重新选择！"));
        return;
    }
    if (start.daysTo(end) < 0) {
        st_2.setText(QStringLiteral("终止日期大于起始日期！请重新选择！"));
        return;
    }
    g_start_date = sle_7.Text();
    g_end_date = sle_8.Text();
    rt::CloseWithReturn(this, QStringLiteral("select_date_ok"));
}

void w_qlsz_by_rq::cb_2_clicked() { rt::Close(this); }
