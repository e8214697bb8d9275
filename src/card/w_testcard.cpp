/*
 * Shows, without changing it, the member record of the card number in vg_cardno. open first
 * refuses the failure marker "FFFFFF", then reads one sell_user row by id into locals. It closes
 * on no row or on a database error; otherwise it fills the edit fields, leaving a field empty when
 * its nullable column is null.
 */
#include "card/w_testcard.h"

#include "core/globals.h"
#include "core/sql_error.h"
#include "card/card_number.h"
#include "core/style.h"
#include "runtime/decimal.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_testcard);

w_testcard::w_testcard() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("磁卡读测试"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(style::window_blue);
    setSizeUnits(2600, 1900);
    const long yellow = style::caption_yellow, back = style::window_blue;
    const rt::Font arial12 = style::arial(12), arial9 = style::arial(9);
    // Rows of the group box 150 units apart; a left pair of caption and field at 100 / 440, a
    // right pair at 1350 / 1700.
    const auto y = [](int row) { return 110 + row * 150; };
    const auto caption = [&](rt::ControlDef &&line, int x, int row, int w, const char *text) {
        return std::move(line).at(x, y(row), w, 90).text(QString::fromUtf8(text)).font(arial12)
            .textColor(yellow).backColor(back);
    };
    const auto field = [&](rt::ControlDef &&line, int x, int row, int w) {
        return std::move(line).at(x, y(row) - 5, w, 95).font(arial12).border(rt::Border::None);
    };
    create({
        caption(RT_CONTROL(st_1), 100, 0, 320, "卡号"), field(RT_CONTROL(sle_1), 440, 0, 800),
        caption(RT_CONTROL(st_8), 1350, 0, 330, "上期积分"), field(RT_CONTROL(sle_8), 1700, 0, 780),
        caption(RT_CONTROL(st_2), 100, 1, 320, "姓名"), field(RT_CONTROL(sle_2), 440, 1, 800),
        caption(RT_CONTROL(st_9), 1350, 1, 330, "总  积  分"), field(RT_CONTROL(sle_9), 1700, 1, 780),
        caption(RT_CONTROL(st_3), 100, 2, 320, "性别"), field(RT_CONTROL(sle_3), 440, 2, 240),
        caption(RT_CONTROL(st_4), 720, 2, 200, "年龄"), field(RT_CONTROL(sle_4), 940, 2, 300),
        caption(RT_CONTROL(st_11), 1350, 2, 330, "上次日期"), field(RT_CONTROL(sle_11), 1700, 2, 780),
        caption(RT_CONTROL(st_6), 100, 3, 320, "单位"), field(RT_CONTROL(sle_6), 440, 3, 800),
        caption(RT_CONTROL(st_7), 1350, 3, 330, "积分次数"), field(RT_CONTROL(sle_7), 1700, 3, 780),
        caption(RT_CONTROL(st_5), 100, 4, 320, "家庭住址"), field(RT_CONTROL(sle_5), 440, 4, 2040),
        caption(RT_CONTROL(st_12), 100, 5, 320, "固定电话"), field(RT_CONTROL(sle_12), 440, 5, 800),
        caption(RT_CONTROL(st_13), 1350, 5, 330, "手   机"), field(RT_CONTROL(sle_13), 1700, 5, 780),
        caption(RT_CONTROL(st_15), 100, 6, 320, "出生日期"), field(RT_CONTROL(sle_15), 440, 6, 200),
        caption(RT_CONTROL(st_16), 660, 6, 100, "月"), field(RT_CONTROL(sle_14), 780, 6, 200),
        caption(RT_CONTROL(st_17), 1000, 6, 100, "日"),
        caption(RT_CONTROL(st_10), 1350, 6, 330, "卡标志"), field(RT_CONTROL(sle_10), 1700, 6, 780),
        caption(RT_CONTROL(st_18), 100, 7, 320, "其他信息"),
        RT_CONTROL(mle_1).at(440, y(7) - 5, 2040, 330).font(arial9).vScroll(),
        RT_CONTROL(gb_1).at(40, 10, 2520, 1560).text(QStringLiteral(" 客户信息 ")).font(arial9)
            .textColor(style::white).backColor(back),
        // The exit picture has no image of its own for the focus.
        RT_CONTROL(p_1).at(2120, 1640, 380, 140).picture(QStringLiteral("image\\lt_exit.gif"))
            .focusPicture(QStringLiteral("image\\lt_exit.gif")),
    });
    bind(p_1.onClicked, &w_testcard::p_1_clicked);
}

void w_testcard::open()
{
    p_1.SetFocus();
    // "FFFFFF" is what the swipe window leaves in vg_cardno when the read or its check failed, so
    // no query is run for it.
    if (vg_cardno == QLatin1String("FFFFFF")) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("划卡、划卡器错误或卡号有误!"), rt::Icon::StopSign);
        rt::Close(this);
        return;
    }
    QString name, xb, zz, dw, gddh, shouji, qtxx, bz;
    int nl = 0, jfcs = 0;
    bool nl_null = false, jfcs_null = false, scye_null = false, ye_null = false, scfsrq_null = false,
         shengri_null = false;
    rt::Decimal scye, ye;
    QDateTime shengri, scfsrq;
    rt::Transaction &sqlca = rt::sqlca();
    // Columns bind in order to the pointers. The numeric and date columns come with a null flag so
    // that a null can be told apart from a zero or an empty date; the text columns have no flag.
    sqlca.select_into(
        QStringLiteral("SELECT sell_user.name , sell_user.xb , sell_user.nl , sell_user.zz , sell_user.dw , "
                       "sell_user.gddh , sell_user.shouji , sell_user.shengri , sell_user.qtxx , "
                       "sell_user.jfcs , sell_user.scye , sell_user.ye , sell_user.scfsrq , sell_user.bz "
                       "FROM sell_user WHERE sell_user.id = :id"),
        {{QStringLiteral("id"), vg_cardno}},
        {&name, &xb, {&nl, &nl_null}, &zz, &dw, &gddh, &shouji, {&shengri, &shengri_null}, &qtxx,
         {&jfcs, &jfcs_null}, {&scye, &scye_null}, {&ye, &ye_null}, {&scfsrq, &scfsrq_null}, &bz});
    sql_error();
    // sqlcode 100 means no row has this id. It is tested before the general nonzero case, which
    // would otherwise report it as a database error.
    if (sqlca.sqlcode == 100) {
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡号不存在!"));
        rt::Close(this);
        return;
    }
    if (sqlca.sqlcode != 0) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("数据库操作错!"));
        rt::Close(this);
        return;
    }
    sle_1.setText(vg_cardno);
    sle_2.setText(name);
    sle_3.setText(xb);
    // Null numbers and dates show as empty fields rather than as 0 or a default date.
    sle_4.setText(nl_null ? QString() : QString::number(nl));
    sle_5.setText(zz);
    sle_6.setText(dw);
    sle_7.setText(jfcs_null ? QString() : QString::number(jfcs));
    sle_8.setText(scye_null ? QString() : scye.toString());
    sle_9.setText(ye_null ? QString() : ye.toString());
    // The last-use date shows year, month and day, without the time.
    sle_11.setText(scfsrq_null ? QString() : scfsrq.toString(QStringLiteral("yyyy-MM-dd")));
    sle_12.setText(gddh);
    sle_13.setText(shouji);
    // 1899 is the year of the no-date value: such a birth date shows nothing.
    if (!shengri_null && shengri.isValid() && shengri.date().year() != 1899) {
        // Only the month and day are shown, without the year: month 3 and day 7 put "3" in sle_15
        // beside the birth-date caption and "7" in sle_14 beside the month caption.
        sle_15.setText(QString::number(shengri.date().month()));
        sle_14.setText(QString::number(shengri.date().day()));
    }
    mle_1.setText(qtxx);
    // The card state column is shown as the name get_cardbz gives it, not as stored.
    sle_10.setText(get_cardbz(bz));
}

// Closes; nothing is changed.
void w_testcard::p_1_clicked() { rt::Close(this); }
