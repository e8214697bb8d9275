#include "settings/restore_copy.h"

#include "app/check_table.h"
#include "app/mossgate.h"
#include "core/globals.h"
#include "runtime/clock.h"
#include "runtime/dbcopy.h"
#include "runtime/transaction.h"

#include <QFileInfo>

namespace {
std::function<void(rt::RestoreStep)> &restoreSteps()
{
    static std::function<void(rt::RestoreStep)> at;
    return at;
}
} // namespace

void set_restore_copy_steps(std::function<void(rt::RestoreStep)> at) { restoreSteps() = std::move(at); }

QString safety_copy_name(const QString &database, const QDateTime &moment)
{
    return QFileInfo(database).absolutePath() + QStringLiteral("/恢复前备份")
           + moment.toString(QStringLiteral("yyMMddHHmmss")) + QStringLiteral(".bak");
}

restore_outcome restore_copy(const QString &source)
{
    rt::Transaction &sqlca = rt::sqlca();
    bool released = false;
    rt::RestoreRequest request;
    request.database = g_dbname;
    request.source = source;
    request.safetyCopy = safety_copy_name(g_dbname, rt::now());
    request.shape = points_database_shape();
    // The database's lock is waited for as long as any save of the program waits for it.
    request.busyMs = rt::Transaction::busyWaitMs();
    request.at = restoreSteps();
    request.upgrade = upgrade_copy;
    request.release = [&](QString *why) {
        if (sqlca.isConnected()) sqlca.disconnect();
        if (sqlca.isConnected()) {
            *why = sqlca.sqlerrtext;
            return false;
        }
        released = true;
        return true;
    };
    const rt::CopyResult copied = rt::restore_database(request);

    restore_outcome out;
    out.restored = copied.ok;
    out.error = copied.upgradeError.isEmpty() ? copied.error : QStringLiteral("数据库升级未能完成: ") + copied.error;
    if (!copied.ok) out.kept = copied.safetyCopy;
    out.journals = copied.journals;
    out.upgrade_error = copied.upgradeError;
    if (!released) return out;
    // Whatever the restore left there is looked at as the start looks at it: a file the start
    // refuses (damaged, empty, another program's) is told with the start's reason and gets no
    // connection. The look itself writes nothing of its own; it reads the file as any program
    // does (rt::checkDatabaseFile says what SQLite does then with a journal beside it).
    const DatabaseRefusal check = reconnect_checked();
    out.damaged = check.damaged;
    out.connected = sqlca.sqlcode == 0;
    if (!out.connected) out.connect_error = sqlca.sqlerrtext;
    return out;
}
