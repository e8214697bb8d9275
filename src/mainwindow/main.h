#pragma once
// The main window `main`: the hub after login. It records the business date, shows the shop
// banner, clock, journal grid with its period and operator filters, the member count, points
// balance and birthday line, computes the period statistics, opens every business window from
// its pictures and refreshes itself when a business window leaves a result word.
#include "mainwindow/journal_view.h"
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

#include <QDate>
#include <functional>
#include <optional>

class main : public rt::Window {
public:
    main();

    rt::Picture p_10;
    rt::Picture p_9;
    rt::StaticText st_16;
    rt::StaticText st_15;
    rt::StaticText st_14;
    rt::StaticText st_13;
    rt::StaticText st_12;
    rt::StaticText st_9;
    rt::StaticText st_8;
    rt::StaticText st_7;
    rt::StaticText st_6;
    rt::Picture phl_4;
    rt::Picture phl_3;
    rt::DropDownListBox ddlb_2;
    rt::DropDownListBox ddlb_1;
    rt::Picture p_8;
    rt::StaticText st_11;
    rt::StaticText st_10;
    rt::Picture phl_2;
    rt::Picture phl_1;
    rt::Picture p_7;
    rt::Picture p_6;
    rt::Picture p_5;
    rt::Picture p_4;
    rt::Picture p_3;
    rt::Picture p_2;
    rt::StaticText st_2;
    rt::StaticText st_5;
    rt::StaticText st_4;
    rt::StaticText st_3;
    rt::StaticText st_1;
    rt::DataWindowControl dw_1;
    rt::Picture p_1;

    // How the help is shown: the manual's page is handed to the desktop's viewer, without
    // waiting. Tests replace it.
    static std::function<void(const QString &page)> &help_viewer();

    // The proportional resizing to the screen; nothing calls it (the window keeps its size).
    int rsize_control();

protected:
    void open() override;
    void timer() override;

    void ddlb_1_selectionchanged();
    void ddlb_2_selectionchanged();
    void dw_1_clicked(long row, const QString &dwo);
    void phl_3_clicked();
    void phl_4_clicked();
    void p_4_clicked();
    void p_2_clicked();
    void p_5_clicked();
    void p_10_clicked();
    void p_6_clicked();
    void p_6_losefocus();
    void p_points_action(bool add, bool byClick);
    void p_3_action();
    void p_5_action();
    void p_8_action();
    void p_7_clicked();
    void help_clicked();
    void st_12_clicked();

private:
    void show_clock();
    void show_figures();
    void show_birthdays();
    // Filters and retrieves the journal grid: the grid calls, caption and its weight as the
    // place that asks gives them.
    enum class Place { Open, Refresh, PeriodList, OperatorList };
    void filter_journal(Place place);
    void business_key(rt::Picture &picture, rt::Picture &down, rt::Picture &up, const std::function<void()> &action);

    bool refreshing_ = false;
    QDate birthdays_day_;      // the day the birthday line and its table were last counted for
    QString journal_select_;   // the journal grid's own SELECT, before the period is added
    // What the journal grid was last read from; made with the grid, whose definition names the
    // member columns it follows.
    std::optional<JournalView> journal_view_;
};
