/*
 * Edits one operator row of the oper table, with the parm given at open, "oper_add" or "oper_upd",
 * choosing the title, what leaving the code field does and which save runs. In change mode,
 * leaving the code field loads the operator's name, level, password and permission string and
 * locks the code; in add mode it only checks that the code is free. Picking a level presets the
 * eight boxes, and the confirm button checks every field, folds the boxes into a permission string
 * with oper_prems_string and hands all of it to save_add or save_upd.
 */
#include "operators/w_prems.h"

#include "core/style.h"
#include "operators/oper.h"
#include "operators/operator_windows.h"
#include "runtime/clock.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_prems);

namespace {

const rt::Font arial12 = style::arial(12);
const rt::Font arial11 = style::arial(11);
const rt::Font arial9 = style::arial(9);
// Both strings are compared exactly with parm() in every handler, so they must match what the hub
// passes.
const QString kAdd = QStringLiteral("oper_add");
const QString kUpd = QStringLiteral("oper_upd");

} // namespace

w_prems::w_prems() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("操作员设置"));
    setSizeUnits(2190, 1420);
    const long back = style::window_blue;
    setBackColor(back);
    const long yellow = style::caption_yellow;
    const long white = style::white;
    // Labels and boxes get the same font and colors and differ only in the control type they take.
    auto label = [&](rt::StaticText &c, const char *name) {
        return rt::ControlDef(c, name).font(arial12).textColor(yellow).backColor(back);
    };
    auto box = [&](rt::CheckBox &c, const char *name) {
        return rt::ControlDef(c, name).font(arial12).textColor(yellow).backColor(back);
    };
    auto frame = [&](rt::GroupBox &c, const char *name) {
        return rt::ControlDef(c, name).font(arial9).textColor(white).backColor(back);
    };
    create({
        label(st_1, "st_1").at(128, 144, 379, 108).text(QStringLiteral("操作员代码")),
        RT_CONTROL(sle_1).at(517, 136, 238, 100).font(arial12).tab(10),
        label(st_5, "st_5").at(859, 144, 169, 108).text(QStringLiteral("姓名")),
        RT_CONTROL(sle_2).at(1029, 136, 430, 100).font(arial12).tab(30),
        label(st_2, "st_2").at(1573, 144, 169, 108).text(QStringLiteral("级别")),
        RT_CONTROL(ddlb_1).at(1751, 140, 288, 376).font(arial9).unsorted().tab(20),
        box(cbx_1, "cbx_1").at(128, 448, 457, 92).text(QStringLiteral("添加积分")),
        box(cbx_2, "cbx_2").at(786, 444, 457, 92).text(QStringLiteral("使用积分")),
        box(cbx_3, "cbx_3").at(1426, 444, 462, 104).text(QStringLiteral("积分卡发放")),
        box(cbx_4, "cbx_4").at(128, 576, 535, 104).text(QStringLiteral("修改卡信息")),
        box(cbx_5, "cbx_5").at(786, 576, 535, 92).text(QStringLiteral("客户信息导出")),
        box(cbx_6, "cbx_6").at(1426, 584, 535, 92).text(QStringLiteral("交易数据导出")),
        box(cbx_7, "cbx_7").at(128, 704, 535, 104).text(QStringLiteral("磁卡重写磁")),
        box(cbx_8, "cbx_8").at(786, 704, 640, 104).text(QStringLiteral("查询所有卡信息")),
        label(st_3, "st_3").at(128, 968, 453, 108).text(QStringLiteral("首次输入密码")),
        RT_CONTROL(sle_3).at(576, 960, 457, 100).font(arial12).password().tab(30),
        label(st_4, "st_4").at(1102, 968, 453, 108).text(QStringLiteral("确认输入密码")),
        RT_CONTROL(sle_4).at(1577, 956, 457, 100).font(arial12).password().tab(40),
        RT_CONTROL(cb_1).at(731, 1180, 320, 100).text(QStringLiteral("确定")).font(arial11).tab(50),
        RT_CONTROL(cb_2).at(1179, 1180, 320, 100).text(QStringLiteral("退出")).font(arial11).tab(60),
        // The frames lie under the fields they frame.
        frame(gb_2, "gb_2").at(37, 40, 2094, 268).text(QStringLiteral("操作员信息")),
        frame(gb_1, "gb_1").at(32, 340, 2103, 500).text(QStringLiteral("权限设置 ")),
        frame(gb_3, "gb_3").at(37, 868, 2094, 268).text(QStringLiteral("操作员密码")),
    });
    // The list is unsorted, so it keeps this order; each item shows get_levname of a level, and
    // oper_lev_of_name maps the shown text back to the level.
    for (const QString &lev : {oper_lev::admin, oper_lev::supervisor, oper_lev::clerk, oper_lev::query})
        ddlb_1.AddItem(get_levname(lev));
    bind(cb_1.onClicked, &w_prems::cb_1_clicked);
    bind(cb_2.onClicked, &w_prems::cb_2_clicked);
    bind(ddlb_1.onSelectionChanged, &w_prems::ddlb_1_selectionchanged);
    bind(sle_1.onModified, &w_prems::sle_1_modified);
}

// Box n of this array is position n of the permission string, both in set_boxes and in
// cb_1_clicked.
std::array<rt::CheckBox *, 8> w_prems::boxes()
{
    return {&cbx_1, &cbx_2, &cbx_3, &cbx_4, &cbx_5, &cbx_6, &cbx_7, &cbx_8};
}

void w_prems::set_boxes(const QString &prems, bool enabled)
{
    const auto all = boxes();
    for (size_t i = 0; i < all.size(); ++i) {
        // Positions past the string's end give an empty mid and leave the box unchecked: an empty
        // string clears all eight, and "101" checks boxes 1 and 3 only.
        all[i]->setChecked(prems.mid(qsizetype(i), 1) == u"1");
        all[i]->SetEnabled(enabled);
    }
}

void w_prems::open()
{
    // Only the title is set here; every handler checks parm() again for itself.
    if (parm() == kAdd) setTitle(QStringLiteral("增加操作员"));
    else if (parm() == kUpd) setTitle(QStringLiteral("修改操作员信息"));
}

void w_prems::cb_2_clicked() { rt::Close(this); }

// Choosing a level presets the permissions of that level; the administrator's and the query
// clerk's are fixed, so their boxes are locked.
void w_prems::ddlb_1_selectionchanged()
{
    // A level not in this table changes no box; supervisor, for example, gives "11110000": boxes 1
    // to 4 checked and all eight left editable.
    static const struct { const QString &lev; const char16_t *preset; bool editable; } presets[] = {
        {oper_lev::admin, u"11111111", false},
        {oper_lev::supervisor, u"11110000", true},
        {oper_lev::clerk, u"10100000", true},
        {oper_lev::query, u"00000000", false},
    };
    const QString lev = oper_lev_of_name(ddlb_1.Text());
    for (const auto &p : presets) {
        if (p.lev == lev) set_boxes(QString::fromUtf16(p.preset), p.editable);
    }
}

void w_prems::sle_1_modified()
{
    // Add mode: a code refused by the length check is left as typed, a taken code is told and
    // reselected, and a free code moves the focus on to the name.
    if (parm() == kAdd) {
        if (!oper_code_length_ok(sle_1)) return;
        if (oper_id_taken(sle_1.Text())) {
            oper_notice(QStringLiteral("操作员已存在，重新增加"));
            refocus_selected(sle_1);
            return;
        }
        refocus_selected(sle_2);
        return;
    }
    if (parm() != kUpd) return;

    rt::Transaction &sqlca = rt::sqlca();
    QString o_id, o_oldname, o_pwd, o_lev, o_prems;
    // The id is bound as oper_code of the typed text, the same form cb_1_clicked passes to
    // save_upd, so the loaded row and the updated row are matched alike.
    sqlca.select_into(QStringLiteral("select id , name , passwd , lev , prems from oper where ")
                          + QString::fromUtf8(oper_id_match),
                      {{QStringLiteral("id"), oper_code(sle_1.Text())}},
                      {&o_id, &o_oldname, &o_pwd, &o_lev, &o_prems});
    // Any nonzero sqlcode, a missing row or a database error, is told as an operator that does not
    // exist.
    if (sqlca.sqlcode != 0) {
        oper_notice(QStringLiteral("操作员不存在，重新输入"));
        refocus_selected(sle_1);
        return;
    }
    // The code is locked once loaded, so the confirm button saves under the code whose data is
    // shown.
    sle_1.SetEnabled(false);
    sle_2.setText(o_oldname);
    ddlb_1.setText(get_levname(o_lev));
    // Both password fields take the stored password, so saving without retyping keeps it and
    // passes the twice-typed check.
    sle_3.setText(o_pwd);
    sle_4.setText(o_pwd);
    // Admin and query levels ignore the stored string: admin shows all eight boxes checked, query
    // none, both locked; other levels show the stored string and stay editable.
    if (o_lev == oper_lev::admin) set_boxes(QStringLiteral("11111111"), false);
    else if (o_lev == oper_lev::query) set_boxes(QString(), false);
    else set_boxes(o_prems, true);
    refocus_selected(sle_2);
}

void w_prems::cb_1_clicked()
{
    // The checks run in this order and stop at the first refusal: code, name, password, level
    // text, matching passwords, then whether the level text names a known level.
    const QString code = oper_code(sle_1.Text());
    const QString name = sle_2.Text().trimmed();
    const QString password = sle_3.Text().trimmed();
    if (code.isEmpty()) return oper_refusal(QStringLiteral("请填写操作员代码！"));
    if (name.isEmpty()) return oper_refusal(QStringLiteral("请填写操作员姓名！"));
    if (password.isEmpty()) return oper_refusal(QStringLiteral("请设置操作员密码！"));
    if (ddlb_1.Text().trimmed().isEmpty()) return oper_refusal(QStringLiteral("请填写操作员级别！"));
    if (password != sle_4.Text().trimmed()) return oper_refusal(QStringLiteral("两次密码不一致，请重新填写！"));
    const QString lev = oper_lev_of_name(ddlb_1.Text());
    // A null level means the shown text matched no level name; that text is echoed inside the
    // brackets of the refusal.
    if (lev.isNull()) return oper_refusal(QStringLiteral("操作员级别不存在！【") + ddlb_1.Text() + QStringLiteral("】"));

    // checked[i] is box i+1, and oper_prems_string builds the stored string from these and the
    // level.
    std::array<bool, 8> checked{};
    const auto all = boxes();
    for (size_t i = 0; i < all.size(); ++i) checked[i] = all[i]->Checked();
    const QString prems = oper_prems_string(lev, checked);

    // Any other parm passes the checks but saves nothing.
    if (parm() == kAdd) save_add(code, name, password, lev, prems);
    else if (parm() == kUpd) save_upd(code, name, password, lev, prems);
}

// Closes only when add_operator reports success, so a refused or failed add leaves the entries in
// place for correction.
void w_prems::save_add(const QString &code, const QString &name, const QString &password, const QString &lev,
                       const QString &prems)
{
    // The code is looked up as it will be stored, so " 0001" finds the operator "0001".
    if (add_operator(sle_1, code, name, password, lev, prems)) rt::Close(this);
}

void w_prems::save_upd(const QString &code, const QString &name, const QString &password, const QString &lev,
                       const QString &prems)
{
    Change update;
    // The change is committed before it is reported, so no later rollback elsewhere can undo
    // it; a code that matches no operator changed nothing and is no success.
    update.exec(QStringLiteral("update oper set name =:name, passwd =:passwd, lev =:lev, prems =:prems where ")
                    + QString::fromUtf8(oper_id_match),
                {{QStringLiteral("name"), name}, {QStringLiteral("passwd"), password},
                 {QStringLiteral("lev"), lev}, {QStringLiteral("prems"), prems},
                 {QStringLiteral("id"), code}},
                Rows::Some);
    if (update.commit()) {
        oper_notice(QStringLiteral("已成功修改操作员信息【") + name + QStringLiteral("】"));
    } else {
        oper_notice(QStringLiteral("修改操作员信息不成功！"), rt::Icon::Exclamation);
    }
    // The window closes after success and failure alike, so a failed change has to be entered
    // again from the hub.
    rt::Close(this);
}
