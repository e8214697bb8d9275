#include "app/w_main_placeholder.h"

#include "app/globals.h"
#include "app/journal.h"
#include "app/sql_error.h"
#include "runtime/clock.h"
#include "runtime/transaction.h"


namespace {

const rt::WindowRegistration<w_main_placeholder> registration("main");

} // namespace

w_main_placeholder::w_main_placeholder() : rt::Window(rt::WindowKind::Main)
{
    setSizeUnits(2400, 1400);
    setBackColor(rt::rgb(73, 155, 228));
    setIconPicture(QStringLiteral("image\\logo.ico"));
    const rt::Font big{QStringLiteral("Tahoma"), 16, 700};
    const rt::Font normal{QStringLiteral("Tahoma"), 10, 400};
    create({
        RT_CONTROL(st_shop).at(100, 80, 2200, 140).font(big).textColor(rt::rgb(255, 255, 0)).backColor(536870912),
        RT_CONTROL(st_oper).at(100, 280, 2200, 90).font(normal).textColor(rt::rgb(255, 255, 255)).backColor(536870912),
        RT_CONTROL(st_date).at(100, 390, 2200, 90).font(normal).textColor(rt::rgb(255, 255, 255)).backColor(536870912),
        RT_CONTROL(st_list).at(100, 520, 1000, 90).text(QStringLiteral("在岗操作员")).font(normal)
            .textColor(rt::rgb(255, 255, 0)).backColor(536870912),
        RT_CONTROL(lb_oper).at(100, 620, 1000, 600).font(normal).unsorted().vScroll().tab(10),
        RT_CONTROL(cb_oper).at(1400, 1120, 400, 100).text(QStringLiteral("操作员管理")).font(normal).tab(15),
        RT_CONTROL(cb_exit).at(1900, 1120, 400, 100).text(QStringLiteral("退  出")).font(normal).tab(20),
    });
    bind(cb_exit.onClicked, &w_main_placeholder::cb_exit_clicked);
    bind(cb_oper.onClicked, &w_main_placeholder::cb_oper_clicked);
}

void w_main_placeholder::cb_exit_clicked() { rt::Close(this); }

void w_main_placeholder::cb_oper_clicked() { rt::Open(QStringLiteral("w_magopr")); }

void w_main_placeholder::open()
{
    rt::Transaction &sqlca = rt::sqlca();
    // Today's date at midnight is the business date from now on, so the login sends only the
    // first login of a new calendar year to the yearly job.
    sqlca.execute(QStringLiteral("update xtcs set current_data =:d"),
                  {{QStringLiteral("d"), QDateTime(rt::today(), QTime(0, 0))}});
    sql_error();
    read_xtcs();
    sql_error();

    // The active operators, as the operator filter of the main window lists them.
    lb_oper.Reset();
    sqlca.for_each_row(QStringLiteral("SELECT name FROM oper WHERE flag ='0' order by id DESC"), {},
                       [this](const rt::Row &row) { lb_oper.AddItem(row[QStringLiteral("name")].toString()); });
    sql_error();
    // The first COMMIT of the run: it keeps the login's default permission strings and the
    // schema upgrade.
    sqlca.commit();
    sql_error();

    setTitle(xt_name.trimmed());
    st_shop.setText(xt_name.trimmed());
    st_oper.setText(QStringLiteral("操作员：") + g_name);
    st_date.setText(QStringLiteral("系统日期：") + g_xtrq.date().toString(QStringLiteral("yyyy-MM-dd")));
    // Only administrators reach the operator management.
    cb_oper.SetEnabled(g_lev == QStringLiteral("9"));
}
