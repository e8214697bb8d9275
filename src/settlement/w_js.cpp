#include "settlement/w_js.h"

#include "core/outside.h"
#include "core/change.h"
#include "core/globals.h"
#include "core/style.h"
#include "runtime/clock.h"
#include "runtime/dbcopy.h"
#include "runtime/dialogs.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "settlement/day_end.h"

#include <QDebug>

RT_REGISTER_WINDOW(w_js);

namespace {
const long kBack = style::window_blue, kYellow = style::caption_yellow, kWhite = style::white;
}

w_js::w_js() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" ::: 积分结算 :::"));
    setIconPicture(QStringLiteral("Query5!"));
    setBackColor(kBack);
    setSizeUnits(3314, 1408);
    const rt::Font arial = style::arial(10), arial12 = style::arial(12);
    const auto text = [&](rt::ControlDef &&line, const char *caption, long color) {
        return std::move(line).text(QString::fromUtf8(caption)).font(arial12).textColor(color).backColor(kBack);
    };
    create({
        RT_CONTROL(cb_5).at(142, 624, 361, 104).text(QStringLiteral("网络备份")).font(arial).tab(50),
        RT_CONTROL(p_1).at(2862, 1168, 297, 92).picture(QStringLiteral("image\\lt_exit.gif"))
            .focusPicture(QStringLiteral("image\\lt_exit1.gif")),
        text(RT_CONTROL(st_3).at(133, 932, 402, 88), "", kWhite),
        text(RT_CONTROL(st_2).at(142, 844, 366, 88), "系统日期", kYellow),
        text(RT_CONTROL(st_1).at(55, 1180, 549, 84), "进度条", kYellow),
        RT_CONTROL(hpb_1).at(695, 1184, 2034, 64),
        RT_CONTROL(dw_1).at(704, 156, 2501, 904).text(QStringLiteral("d_js")).border(rt::Border::None).tab(30),
        RT_CONTROL(cb_3).at(142, 468, 361, 104).text(QStringLiteral("本地备份")).font(arial).tab(30),
        RT_CONTROL(cb_2).at(142, 316, 361, 104).text(QStringLiteral("入    账")).font(arial).tab(20),
        RT_CONTROL(cb_1).at(142, 164, 361, 104).text(QStringLiteral("结    算")).font(arial).tab(10),
        text(RT_CONTROL(gb_1).at(55, 60, 549, 1032), " 功能选项 ", kWhite),
        text(RT_CONTROL(gb_2).at(640, 60, 2615, 1036), " 结算结果 ", kWhite),
    });
    st_3.SetBorder(rt::Border::Box);
    hpb_1.setMaxPosition(100);
    hpb_1.setPosition(0);
    hpb_1.setStep(10);
    // The exit picture keeps its focused image once it has had the focus.
    p_1.setKeepHighlight(true);

    bind(cb_1.onClicked, &w_js::cb_1_clicked);
    bind(cb_2.onClicked, &w_js::cb_2_clicked);
    bind(cb_3.onClicked, &w_js::cb_3_clicked);
    bind(cb_5.onClicked, &w_js::cb_5_clicked);
    bind(p_1.onClicked, &w_js::p_1_clicked);
}

void w_js::open()
{
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
    const QDate d = g_xtrq.date();
    st_3.setText(d.isValid() ? QStringLiteral("%1 -%2 -%3").arg(d.year()).arg(d.month()).arg(d.day()) : QString());
}

void w_js::key(int)
{
    if (rt::KeyDown(rt::KeyEscape)) rt::Close(this);
}

void w_js::show_progress(int position, bool pause)
{
    hpb_1.setPosition(position);
    if (pause) rt::Sleep(1);
}

// ---- Settlement ------------------------------------------------------------------------------

void w_js::cb_1_clicked()
{
    const auto refuse = [] {
        rt::messagebox(QStringLiteral("注意!"), QStringLiteral("入账后不能在此结算!"), rt::Icon::StopSign);
    };
    if (g_srtx != QLatin1String(jdbz::InBusiness) && g_srtx != QLatin1String(jdbz::Settled)) return refuse();
    // The bar moves as each group is reached; after a failure it stays where the run got to,
    // and no wait follows.
    const DayEndResult<SettleStep> r = settle_day(g_xtrq, [this](SettleStep s) {
        switch (s) {
        case SettleStep::Copy: show_progress(10, true); break;
        case SettleStep::UsedPoints: show_progress(40, true); break;
        case SettleStep::AddedPoints: show_progress(70, true); break;
        case SettleStep::ClosedCards: show_progress(80, true); break;
        case SettleStep::State: show_progress(100, false); break;
        default: break;
        }
    });
    if (r.outcome == DayEndOutcome::Refused) return refuse();
    if (r.outcome == DayEndOutcome::Failed) {
        // The window's own box first, then the database's text.
        rt::messagebox(QStringLiteral("注意!"), QStringLiteral("数据库操作错不正确!"), rt::Icon::StopSign);
        if (!r.database_error.isEmpty()) show_database_error(r.database_error);
        return;
    }
    // Told only now: the settled accounts and the state 'o' are committed and read back.
    rt::messagebox(QStringLiteral("成功"), QStringLiteral("结算成功!请注意检查平衡!"));
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
    hpb_1.setPosition(0);
}

// ---- Posting ---------------------------------------------------------------------------------

void w_js::cb_2_clicked()
{
    if (g_srtx != QLatin1String(jdbz::Settled)) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("状态不正确!不允许结帐"), rt::Icon::StopSign);
        return;
    }
    const DayEndResult<PostDayStep> r = post_day([this](PostDayStep s) {
        switch (s) {
        case PostDayStep::ClearBalances: show_progress(30, true); break;
        case PostDayStep::CopyBalances: show_progress(60, true); break;
        case PostDayStep::History: show_progress(80, true); break;
        default: break;
        }
    });
    if (r.outcome != DayEndOutcome::Done) {
        // The bar stands past the statement that failed: clearing the balances moves it to 60,
        // copying them to 80; no wait follows the failure.
        if (r.step == PostDayStep::ClearBalances) hpb_1.setPosition(60);
        if (r.step == PostDayStep::CopyBalances) hpb_1.setPosition(80);
        if (!r.database_error.isEmpty()) show_database_error(r.database_error);
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("入账时发生错误"), rt::Icon::StopSign);
        return;
    }
    hpb_1.setPosition(100);
    rt::messagebox(QStringLiteral("提示"), QStringLiteral("入账成功!"));
    hpb_1.setPosition(0);
}

// ---- Backups ---------------------------------------------------------------------------------

void w_js::cb_3_clicked()
{
    const QString title = QStringLiteral("备份数据库");
    QString path, file;
    if (rt::GetFileSaveName(QStringLiteral("备份数据库文件文件"), path, file, QString(), QStringLiteral("备份文件(*.*),*"))
        != 1) {
        rt::messagebox(title, QStringLiteral("用户取消备份!"));
        return;
    }
    // A consistent copy of what has been committed, taken while the connection stays open.
    const rt::CopyResult copied = rt::backup_database(g_dbname, path);
    hpb_1.setPosition(40);
    QString dir = current_dir;
    setcurrentdirectorya(dir);
    if (!copied.ok) {
        rt::messagebox(title, QStringLiteral("备份数据库文件失败!"));
        hpb_1.setPosition(0);
        return;
    }
    hpb_1.setPosition(100);
    // The backup closes the cycle only from 'f'; in any other state it changes no row and the
    // state stays as it is.
    // A failed update is told by the backup's own box alone; the driver's text goes to the
    // standard error.
    Change c;
    c.exec(QStringLiteral("update xtcs set jdbz ='0' where jdbz ='f' "));
    const bool committed = c.commit(Change::DatabaseBox::ShownByCaller);
    if (c.database_failed()) qWarning().noquote() << title << c.error_text();
    reread_srtx();
    rt::messagebox(title, committed ? QStringLiteral("备份数据库文件成功!") : QStringLiteral("备份数据库文件失败!"));
    hpb_1.setPosition(0);
}

void w_js::cb_5_clicked() { rt::Open(QStringLiteral("w_ezftp")); }

void w_js::p_1_clicked() { rt::CloseWithReturn(this, QStringLiteral("insert_ok")); }
