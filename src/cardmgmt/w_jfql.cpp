/*
 * Lets the operator choose members in one of three ways and clear either their balance or their
 * cumulative points. Each radio button enables its own fields and fills one with an entry hint,
 * and disable() greys the other fields back to their names. A clearing button stamps the moment
 * and the operator, has choose() check the checked mode's fields into a ClearSelection, asks for
 * confirmation, and hands the run to clear_points(), which commits or rolls back as a whole. A
 * finished run reports how many members were cleared and closes the window; a failed one leaves
 * the window open for another try.
 */
#include "cardmgmt/w_jfql.h"

#include "core/globals.h"
#include "core/style.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/messagebox.h"
#include "shared/typed_period.h"

RT_REGISTER_WINDOW(w_jfql);

namespace {
const long kBack = style::window_blue;
// The hint a date field shows when its mode is chosen, or when it gets focus without a date in it;
// it is selected so that typing replaces it.
const QString kDatePattern = QStringLiteral("yyyy-mm-dd");

// Only the ASCII digits 0 to 9 count, and an empty text is false, so a card number with a space, a
// letter or nothing in it is refused.
bool all_digits(const QString &text)
{
    if (text.isEmpty()) return false;
    for (const QChar ch : text)
        if (ch < u'0' || ch > u'9') return false;
    return true;
}
}

w_jfql::w_jfql() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::积分清理:::"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(kBack);
    setSizeUnits(2160, 1240);
    const rt::Font song9 = style::new_song(9), song10 = style::new_song(10);
    const long yellow = style::caption_yellow, white = style::white;
    // Every entry field is 660 by 96 units and starts disabled showing its own name. The tab
    // values run start date 50, end date 60, start card 70, end card and last date both 80, then
    // the buttons 90 to 110.
    const auto field = [&](rt::ControlDef &&line, int x, int y, const char *placeholder, int tab) {
        return std::move(line).at(x, y, 660, 96).text(QString::fromUtf8(placeholder)).font(song10).disabled().tab(tab);
    };
    const auto to = [&](rt::ControlDef &&line, int y) {
        return std::move(line).at(930, y + 8, 100, 80).text(QStringLiteral("至")).font(song10).textColor(yellow)
            .backColor(kBack);
    };
    const auto mode = [&](rt::ControlDef &&line, int y, int w, const char *caption) {
        return std::move(line).at(130, y, w, 90).text(QString::fromUtf8(caption)).font(song10).textColor(white)
            .backColor(kBack);
    };
    const auto button = [&](rt::ControlDef &&line, int x, const char *caption, int tab) {
        return std::move(line).at(x, 1030, 420, 112).text(QString::fromUtf8(caption)).font(song9).tab(tab);
    };
    create({
        button(RT_CONTROL(cb_3), 1500, "退 出", 110),
        button(RT_CONTROL(cb_2), 900, "清理累计", 100),
        button(RT_CONTROL(cb_1), 300, "清理积分", 90),
        to(RT_CONTROL(st_2), 520),
        to(RT_CONTROL(st_1), 250),
        field(RT_CONTROL(sle_5), 1060, 740, "最后交易日期", 80),
        mode(RT_CONTROL(rb_3), 744, 880, "按最后交易日清零："),
        field(RT_CONTROL(sle_4), 1060, 520, "终止卡号", 80),
        field(RT_CONTROL(sle_3), 230, 520, "起始卡号", 70),
        field(RT_CONTROL(sle_2), 1060, 250, "终止日期", 60),
        mode(RT_CONTROL(rb_2), 400, 1700, "按积分卡号清零(只对全数字卡号有效)"),
        mode(RT_CONTROL(rb_1), 130, 880, "按开户日期清零："),
        field(RT_CONTROL(sle_1), 230, 250, "起始日期", 50),
        RT_CONTROL(gb_1).at(60, 20, 2040, 920).text(QStringLiteral(" 批量积分清理 ")).font(song9).textColor(yellow)
            .backColor(kBack),
        // Below the card-number range, ahead of the last mode.
        RT_CONTROL(ln_1).at(130, 680, 800, 0),
    });
    bind(rb_1.onClicked, &w_jfql::rb_1_clicked);
    bind(rb_2.onClicked, &w_jfql::rb_2_clicked);
    bind(rb_3.onClicked, &w_jfql::rb_3_clicked);
    bind(sle_2.onGetFocus, &w_jfql::sle_2_getfocus);
    bind(sle_4.onGetFocus, &w_jfql::sle_4_getfocus);
    bind(cb_1.onClicked, &w_jfql::cb_1_clicked);
    bind(cb_2.onClicked, &w_jfql::cb_2_clicked);
    bind(cb_3.onClicked, &w_jfql::cb_3_clicked);
}

// ---- Opening and the three modes --------------------------------------------------------------

void w_jfql::select_all(rt::SingleLineEdit &field) { field.SelectText(1, int(field.Text().length())); }

// The field is found in the table by comparing its address with the member each entry points to. A
// field outside the table is greyed but keeps its text.
void w_jfql::disable(rt::SingleLineEdit &field)
{
    static const std::pair<rt::SingleLineEdit w_jfql::*, const char *> names[] = {
        {&w_jfql::sle_1, "起始日期"}, {&w_jfql::sle_2, "终止日期"}, {&w_jfql::sle_3, "起始卡号"},
        {&w_jfql::sle_4, "终止卡号"}, {&w_jfql::sle_5, "最后交易日期"},
    };
    field.SetEnabled(false);
    for (const auto &[member, name] : names)
        if (&(this->*member) == &field) field.setText(QString::fromUtf8(name));
}

// Starts in the opening-date mode. The start field still shows its name rather than the date hint,
// selected, so the first keystrokes replace it.
void w_jfql::open()
{
    rb_1.setChecked(true);
    sle_2.SetEnabled(true);
    sle_1.SetEnabled(true);
    sle_1.SetFocus();
    select_all(sle_1);
}

void w_jfql::rb_1_clicked()
{
    sle_1.SetEnabled(true);
    sle_2.SetEnabled(true);
    sle_1.SetFocus();
    sle_1.setText(kDatePattern);
    select_all(sle_1);
    disable(sle_3);
    disable(sle_4);
    disable(sle_5);
}

// Enables both card fields with a hint of x's selected in the start field, and greys both date
// fields and the last-date field.
void w_jfql::rb_2_clicked()
{
    sle_3.SetEnabled(true);
    sle_4.SetEnabled(true);
    sle_3.SetFocus();
    sle_3.setText(QStringLiteral("xxxxxx"));
    select_all(sle_3);
    disable(sle_1);
    disable(sle_2);
    disable(sle_5);
}

void w_jfql::rb_3_clicked()
{
    sle_5.SetEnabled(true);
    sle_5.SetFocus();
    sle_5.setText(kDatePattern);
    select_all(sle_5);
    disable(sle_1);
    disable(sle_2);
    disable(sle_3);
    disable(sle_4);
}

// A text that already holds a date without a time part stays. Anything else, such as the field's
// name, becomes the hint.
void w_jfql::sle_2_getfocus()
{
    if (!rt::IsDate(sle_2.Text(), rt::TimePart::Refused)) sle_2.setText(kDatePattern);
}

// The end number starts as the start number: a range of one card unless typed over.
void w_jfql::sle_4_getfocus()
{
    sle_4.setText(sle_3.Text());
    select_all(sle_4);
}

void w_jfql::cb_3_clicked() { rt::CloseWithReturn(this, QStringLiteral("insert_ok")); }

// ---- The two clearing buttons -----------------------------------------------------------------

void w_jfql::cb_1_clicked() { clear(ClearKind::Balance); }

void w_jfql::cb_2_clicked() { clear(ClearKind::Cumulative); }

// Always returns false, so a check can end choose() with return refuse(...). The stop box comes
// first; then the named field is focused and selected for retyping.
bool w_jfql::refuse(rt::SingleLineEdit &field, const QString &text)
{
    rt::messagebox(QStringLiteral("错误!"), text, rt::Icon::StopSign);
    field.SetFocus();
    select_all(field);
    return false;
}

bool w_jfql::choose(ClearSelection &s)
{
    if (rb_1.Checked()) {
        s.mode = ClearMode::OpeningDate;
        // typed_period checks both date fields. An empty optional ends the choice, and no run
        // starts.
        const std::optional<TypedPeriod> period = typed_period(sle_1, sle_2);
        if (!period) return false;
        s.first = period->start;
        s.last = period->end;
        return true;
    }
    if (rb_2.Checked()) {
        s.mode = ClearMode::CardRange;
        // Only all-digit numbers of the card-number length make a range.
        const QString length = QStringLiteral("输入卡号错误!请输入%1位卡号!").arg(g_cardlen);
        s.first_card = sle_3.Text();
        // With g_cardlen 6, "000120" passes, while "12a456" or "00012" is refused with focus on
        // the start field.
        if (s.first_card.length() != g_cardlen || !all_digits(s.first_card)) return refuse(sle_3, length);
        s.last_card = sle_4.Text();
        // The end number gets the same length and digit checks, with focus on sle_4 when it fails.
        // An end of "000120" after a start of "000135" then fails the order check.
        if (s.last_card.length() != g_cardlen || !all_digits(s.last_card)) return refuse(sle_4, length);
        // Digits of equal length compare as their values.
        if (s.last_card < s.first_card) return refuse(sle_3, QStringLiteral("输入错误!终止卡号应该 >= 起始卡号!"));
        return true;
    }
    if (rb_3.Checked()) {
        s.mode = ClearMode::LastTransaction;
        const std::optional<QDate> day = typed_day(sle_5);
        if (!day) return false;
        s.last = *day;
        return true;
    }
    // With no mode checked, returns false and shows no box.
    return false;
}

// The moment is read once, before the checks, and serves as every journal rq and every cleared
// scfsrq of the run.
void w_jfql::clear(ClearKind kind)
{
    ClearRun run;
    run.kind = kind;
    run.when = rt::storedDateTime(rt::now());
    run.operator_name = g_name;
    if (!choose(run.selection)) return;
    const bool balance = kind == ClearKind::Balance;
    const QString what = balance ? QStringLiteral("积分") : QStringLiteral("累计积分");
    // In last-transaction mode the question quotes the date exactly as typed in sle_5.
    const QString question =
        run.selection.mode == ClearMode::LastTransaction
            ? QStringLiteral("此次操作将清理【") + sle_5.Text() + QStringLiteral("】以前没有交易的积分卡") + what +
                  QStringLiteral("，请确认数据已备份！是否继续？")
            : what + QStringLiteral("清零将是一个不可恢复的操作，请确认数据已备份！是否继续？");
    if (rt::messagebox(QStringLiteral("提示！"), question, rt::Icon::Question, rt::Buttons::YesNo, 2) != rt::Yes) return;
    const long cleared = clear_points(run);
    // A run that failed has been rolled back and said so: nobody was cleared, and the
    // operator may try again.
    if (cleared < 0) return;
    // A run that chose nobody wrote nothing and says so. In either case the window closes after
    // the box.
    rt::messagebox(QStringLiteral("提示！"), cleared > 0 ? what + QStringLiteral("清理完成，共清理【") +
                                                                QString::number(cleared) + QStringLiteral("】户")
                                                          : QStringLiteral("没有满足条件的记录！"));
    rt::Close(this);
}
