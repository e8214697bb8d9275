#include "app/mossgate.h"

#include "app/database_check.h"
#include "core/globals.h"
#include "core/outside.h"
#include "core/sql_error.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/copy_list.h"
#include "runtime/application.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "runtime/window.h"

#include <QDir>

void mossgate::create()
{
    appname = QStringLiteral("mossgate");
}

void mossgate::open(const QString &commandline)
{
    Q_UNUSED(commandline);
    rt::Transaction &sqlca = rt::sqlca();
    // Every file of the run is named from the working folder's name; a folder no text names is
    // refused before anything is read or written in it, or in the folder its name would be read as.
    QString why;
    if (!getcurrentfolder(&current_dir, &why)) {
        sqlca.setError(-1, why);
        connection_failure_box();
        return;
    }
    ini_file = current_dir + QStringLiteral("/daru.ini");
    g_dbname = current_dir + QStringLiteral("/data/points");

    // A grid's own failed retrieve or update is told the way every failed statement is: every
    // grid of the program works on sqlca, which holds the failure when the handler runs.
    rt::setDbErrorHandler([](long, const QString &, const QString &) { sql_error(); });

    sqlca.dbms = QStringLiteral("ODBC");
    sqlca.autocommit = false;
    sqlca.database.clear();
    // g_dbname goes into the connect string as its last attribute, so that the connection opens
    // exactly that file (rt::Transaction::databaseFile says how it reads the string).
    sqlca.dbparm = QStringLiteral("ConnectString='driver=Microsoft Access Driver (*.mdb);DBQ=")
                   + g_dbname + QStringLiteral("'");
    remove_copy_leftovers();
    const DatabaseRefusal check = connect_checked();
    if (sqlca.sqlcode != 0) {
        connection_failure_box(check.damaged ? rt::Icon::StopSign : rt::Icon::Information);
        return;
    }
    rt::Open(QStringLiteral("w_login"));
}

void remove_copy_leftovers()
{
    // A restore or a backup cut short (a kill, a power cut) left a copy as large as the
    // database under a temporary name, beside the database file or in the folder the copy was
    // going to. A copy another program is making stays, and so does every file of the user's.
    rt::remove_copy_leftovers(g_dbname);
}

namespace {

DatabaseRefusal connect_after_look(int waitMs)
{
    rt::Transaction &sqlca = rt::sqlca();
    // A file that is not this system's database, or is damaged, is refused before the
    // connection could write anything into it. The file looked at is the one the connection
    // opens, by the connection's own name of it: a look at any other name could pass a file
    // that the connection then never opens, and let it open one nobody looked at.
    const DatabaseRefusal check = check_database_file(sqlca.databaseFile(), waitMs);
    if (check.refused) sqlca.setError(-1, check.reason);
    else sqlca.connect();
    return check;
}

} // namespace

DatabaseRefusal connect_checked() { return connect_after_look(rt::Transaction::kDefaultBusyWaitMs); }

DatabaseRefusal reconnect_checked()
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.setLockWaitFor(kReconnectWaitMs);
    const DatabaseRefusal check = connect_after_look(kReconnectWaitMs);
    // The first read, which finds the file's system parameters as every window reads them.
    long rows = 0;
    if (sqlca.sqlcode == 0) sqlca.select_into(QStringLiteral("select count ( *) from xtcs"), {}, {&rows});
    sqlca.setLockWaitFor(0);
    return check;
}

void connection_failure_box(rt::Icon icon)
{
    const rt::Transaction &sqlca = rt::sqlca();
    rt::messagebox(QStringLiteral("数据库连接失败"),
                   QStringLiteral("请与管理员联系。错误号:") + QString::number(sqlca.sqlcode)
                       + QStringLiteral("\r\n错误原因:") + sqlca.sqlerrtext,
                   icon, rt::Buttons::Ok);
}

void end_run_without_database(rt::Icon icon)
{
    connection_failure_box(icon);
    end_run();
}

void end_run()
{
    const std::vector<rt::Window *> open = rt::Application::instance().openWindows();
    for (auto it = open.rbegin(); it != open.rend(); ++it) rt::Close(*it);
}

mossgate &the_application()
{
    static mossgate app;
    return app;
}

extern "C" int mossgate_open(const char16_t *commandline)
{
    const QString line = commandline ? QString::fromUtf16(commandline) : QString();
    mossgate &app = the_application();
    app.create();
    rt::Application &runtime = rt::Application::instance();
    runtime.start([&app, line] { app.open(line); });
    return runtime.ended() ? 1 : 0;
}
