#pragma once
// The sales-staff statistics: for every staff name on the journal, the cards opened and the
// points issued and used (times and amounts, reversals taken off), over the whole journal or
// over a chosen span of days. Each run rebuilds the work table `dgtj`, commits it and shows it
// in `dw_1`, which prints, previews and exports.
#include "runtime/monthcalendar.h"
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

#include <QDateTime>
#include <optional>

class w_tjdgy : public rt::Window {
public:
    w_tjdgy();

    rt::MonthCalendar mc_3;
    rt::MonthCalendar mc_4;
    rt::DataWindowControl dw_1;
    rt::RadioButton rb_2;
    rt::RadioButton rb_4;
    rt::Picture p_5;
    rt::SingleLineEdit sle_7;
    rt::Picture p_6;
    rt::SingleLineEdit sle_8;
    rt::CommandButton cb_1;
    rt::Picture p_1;
    rt::CommandButton cb_2;
    rt::GroupBox gb_1;

protected:
    void open() override;
    void rb_2_clicked();
    void rb_4_clicked();
    void p_5_clicked();
    void p_6_clicked();
    void p_5_key(int key);
    void p_6_key(int key);
    void mc_3_dateselected();
    void mc_4_dateselected();
    void cb_1_clicked();
    void p_1_getfocus();
    void p_1_losefocus();
    void p_1_clicked();
    void cb_2_clicked();

private:
    // The span of a period run: from midnight of the start day to midnight after the end day.
    struct Span {
        QDateTime v_start_day, v_end_day;
    };
    void toggle(rt::MonthCalendar &calendar);
    // The span typed into the two date fields, or none after the refusal box.
    std::optional<Span> period_span();
    // Writes the figures of one staff name into its row of `dgtj`; false after a failure.
    bool count_staff(const QString &vs_dgy, const std::optional<Span> &span);
};
