#pragma once
// The member panel the two points windows share: the fields that show the loaded member, the
// lookups by card number, name, ID number or mobile number, and the receipt switch and reprint.
// Each window lays the panel out itself and loads the member its own way.
#include "runtime/controls.h"
#include "runtime/messagebox.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

struct MemberRecord;

class MemberPanelWindow : public rt::Window {
public:
    using rt::Window::Window;

    rt::Picture p_12, p_11, p_10, p_9, p_6, p_4;
    rt::SingleLineEdit sle_17, sle_zjhm, sle_zjlx, sle_16, sle_14, sle_15, sle_13, sle_12, sle_5, sle_4, sle_3,
        sle_10, sle_7, sle_11, sle_9, sle_8, sle_6, sle_2, sle_1;
    rt::StaticText st_srlx;
    rt::MultiLineEdit mle_1;
    rt::DataWindowControl dw_1;
    rt::CommandButton cb_1;
    rt::CheckBox cbx_1;
    rt::PictureButton p_2, p_1;

    // The card number of the member whose load succeeded last (state normal, not expired);
    // empty while no member may take or use points. Postings go to this card only.
    QString loadedCard() const { return loaded_; }

protected:
    // Loads the card in vg_cardno; `Close` refusals close the window (opening), `Stay` ones
    // leave it open (a lookup).
    enum class Refusal { Close, Stay };
    virtual void load_member(Refusal refusal) = 0;
    // Lets the points entry, the pick lists and the confirm picture be used, or not.
    virtual void set_entry_enabled(bool on) = 0;
    // Every refusal leaves no member to post to and nothing of an earlier member on show;
    // `close` closes the window after the box.
    void refuse(const char *title, const char *text, rt::Icon icon, bool close);
    // Reads the card in vg_cardno into `m`; false after a refusal (a bad swipe at opening, an
    // unknown card, a database fault).
    bool read_card(Refusal refusal, MemberRecord &m);

    // Binds the lookups, the receipt switch, the reprint and the exit click; called once the
    // controls are created.
    void bind_member_panel();

    void sle_1_modified();
    void sle_2_modified();
    void sle_zjhm_modified();
    void sle_13_modified();
    void cbx_1_clicked();
    void cb_1_clicked();
    void p_1_clicked();

    QString loaded_;

private:
    void search_member(rt::SingleLineEdit &field, const char *column, const QString &none, const QString &several);
};
