#include "app/compact_db.h"

#include "core/sql_error.h"
#include "runtime/dbcopy.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void error_box(const QString &text)
{
    rt::messagebox(QStringLiteral("错误"), text, rt::Icon::Information, rt::Buttons::Ok);
}

} // namespace

int compactandrepairaccessdb(const QString &as_mdb)
{
    const QFileInfo file(as_mdb);
    if (!file.isFile()) {
        error_box(QStringLiteral("数据库文件不存在！"));
        return -1;
    }
    // Beside the file, so that putting it in place is one rename on the same disk.
    const QString ls_tmpfile = file.absolutePath() + QStringLiteral("/temp.mdb");
    rt::messagebox(QString(), QDir::toNativeSeparators(ls_tmpfile), rt::Icon::Information, rt::Buttons::Ok);
    QFile::remove(ls_tmpfile);

    rt::Transaction &sqlca = rt::sqlca();
    // The one connection of the run holds the database file: it is closed around the swap.
    const bool live = sqlca.isConnected();
    if (live) {
        sqlca.disconnect();
        if (sqlca.sqlcode < 0) {
            sql_error();
            return -2;
        }
    }

    int result = 0;
    // The compacted file takes the database file's place: nobody may read it who cannot read
    // the file. It is made empty with those permissions before a byte is written into it.
    const QFileDevice::Permissions permissions = QFile::permissions(file.absoluteFilePath());
    QFile made(ls_tmpfile);
    const bool ready = made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                       && made.setPermissions(permissions);
    made.close();
    if (!ready || !rt::compact_database(file.absoluteFilePath(), ls_tmpfile, rt::Transaction::busyWaitMs()).ok) {
        error_box(QStringLiteral("创建零时数据库失败！"));
        result = -2;
    }
    QFile::remove(ls_tmpfile);

    if (live) {
        sqlca.connect();
        if (sqlca.sqlcode != 0) {
            sql_error();
            if (result == 0) result = -3;
        }
    }
    return result;
}
