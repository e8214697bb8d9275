#pragma once
// The twin dialogs that disable (w_retireczy) and re-enable (w_reuseczy) one operator by code:
// the same controls and scripts, told apart by the state they write and their texts.
#include "runtime/controls.h"
#include "runtime/window.h"

class oper_state_window : public rt::Window {
public:
    rt::PictureButton p_2;
    rt::PictureButton p_1;
    rt::SingleLineEdit sle_1;
    rt::StaticText st_1;
    rt::GroupBox gb_1;

protected:
    struct Texts {
        QString title;        // " :::停用操作员::: "
        QString prompt;       // "请输入停用操作代码"
        int promptWidth;      // of st_1, in layout units
        QString flag;         // the state written: "2" disabled, "0" active
        QString action;       // "停用操作员 ": the opening of the action's boxes
    };
    explicit oper_state_window(const Texts &texts);
    void open() override;

private:
    void sle_1_modified();
    void p_2_clicked();
    void p_1_clicked();
    Texts texts_;
};
