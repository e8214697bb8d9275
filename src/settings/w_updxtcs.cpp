#include "settings/w_updxtcs.h"

#include "core/change.h"
#include "core/journal.h"
#include "core/settings.h"
#include "core/system_parameters.h"
#include "core/style.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_updxtcs);

namespace {

// The steps of the system initialisation, in order, each with the box of its failure. The
// journal comes back from its one creation text, with its index.
struct InitialisationStep {
    QStringList statements;
    const char *failure;
};

std::vector<InitialisationStep> initialisation_steps()
{
    return {
        {{QStringLiteral("DROP TABLE lsz;")}, "删除流水表错误!"},
        {lsz_create_statements(), "重新建立流水表错误!"},
        {{QStringLiteral("delete from sell_user;")}, "删除卡信息表错误!"},
    };
}

} // namespace

w_updxtcs::w_updxtcs() : rt::Window(rt::WindowKind::Popup)
{
    setTitle(QStringLiteral(" :::更改系统参数::: "));
    setIconPicture(QStringLiteral("image\\setup.ico"));
    setSizeUnits(1778, 1120);
    setBackColor(style::window_blue);
    create({
        RT_CONTROL(cb_1).at(1152, 512, 430, 84).text(QStringLiteral("系统初始化"))
            .font(style::tahoma(9)).disabled().tab(20),
        RT_CONTROL(dw_1).at(69, 88, 1623, 716).text(QStringLiteral("w_xtcs")).tab(10),
        RT_CONTROL(gb_1).at(23, 16, 1719, 808).backColor(style::window_blue),
        RT_CONTROL(p_1).at(526, 888, 297, 92).picture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(p_2).at(928, 888, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")),
    });
    bind(p_1.onClicked, &w_updxtcs::p_1_clicked);
    bind(p_2.onClicked, &w_updxtcs::p_2_clicked);
    bind(cb_1.onClicked, &w_updxtcs::cb_1_clicked);
}

void w_updxtcs::open()
{
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
    cb_1.SetVisible(read_setting(ini::SetupCshFlag) == QStringLiteral("1"));
}

void w_updxtcs::p_1_clicked()
{
    // The save stands apart from whatever another window has pending: a failure takes back
    // exactly the parameters, and the other work stays pending as it was.
    Change change(Change::Scope::OwnOnly);
    change.update(dw_1);
    // No row (an empty xtcs) is a failed save too: nothing would hold the parameters.
    SystemParameters saved;
    const XtcsSelect read_back = xtcs_select(XtcsRead::AfterSave, &saved);
    change.select_into(read_back.sql, {}, read_back.into);
    if (!change.commit()) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("更改系统参数失败!"), rt::Icon::StopSign);
        rt::Close(this);
        return;
    }
    // The session works with the saved values from now on: main's title, the reader mode and
    // the card-number length.
    take_into_session(saved, XtcsRead::AfterSave);
    rt::messagebox(QStringLiteral("提示"), QStringLiteral("更改系统参数成功!"));
    rt::Close(this);
}

void w_updxtcs::p_2_clicked() { rt::Close(this); }

void w_updxtcs::cb_1_clicked()
{
    if (rt::messagebox(QStringLiteral("提示"),
                       QStringLiteral("系统初始化将删除全部流水记录和全部会员卡信息，删除后不能恢复！\r\n确定要初始化吗？"),
                       rt::Icon::Question, rt::Buttons::YesNo, 2)
        != rt::Yes)
        return;
    Change change;
    for (const InitialisationStep &step : initialisation_steps()) {
        for (const QString &sql : step.statements) change.exec(sql);
        if (!change.ok()) {
            change.roll_back();
            rt::messagebox(QStringLiteral("错误!"), QString::fromUtf8(step.failure), rt::Icon::StopSign);
            rt::CloseWithReturn(this, QStringLiteral("insert_ok"));
            return;
        }
    }
    if (!change.commit()) {
        rt::CloseWithReturn(this, QStringLiteral("insert_ok"));
        return;
    }
    rt::messagebox(QStringLiteral("提示"), QStringLiteral("系统初始化成功!"));
    // main shows the emptied journal and figures at its next tick; the window stays open.
    rt::message().StringParm = QStringLiteral("insert_ok");
}
