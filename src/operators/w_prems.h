#pragma once
// The operator editor: adds an operator ("oper_add") or changes one ("oper_upd"), with code,
// name, password typed twice, level and the eight permissions.
#include "runtime/controls.h"
#include "runtime/window.h"

#include <array>

class w_prems : public rt::Window {
public:
    w_prems();

    rt::GroupBox gb_2;
    rt::StaticText st_1;
    rt::SingleLineEdit sle_1;
    rt::StaticText st_5;
    rt::SingleLineEdit sle_2;
    rt::StaticText st_2;
    rt::DropDownListBox ddlb_1;
    rt::GroupBox gb_1;
    rt::CheckBox cbx_1, cbx_2, cbx_3, cbx_4, cbx_5, cbx_6, cbx_7, cbx_8;
    rt::GroupBox gb_3;
    rt::StaticText st_3;
    rt::SingleLineEdit sle_3;
    rt::StaticText st_4;
    rt::SingleLineEdit sle_4;
    rt::CommandButton cb_1;
    rt::CommandButton cb_2;

protected:
    void open() override;

private:
    void cb_1_clicked();
    void cb_2_clicked();
    void ddlb_1_selectionchanged();
    void sle_1_modified();

    std::array<rt::CheckBox *, 8> boxes();
    // Checks every box by `prems` (position n for box n, "1" checked) and enables or disables all.
    void set_boxes(const QString &prems, bool enabled);
    void save_add(const QString &code, const QString &name, const QString &password, const QString &lev,
                  const QString &prems);
    void save_upd(const QString &code, const QString &name, const QString &password, const QString &lev,
                  const QString &prems);
};
