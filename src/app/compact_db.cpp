#include "app/compact_db.h"

#include "core/sql_error.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

void error_box(const QString &text)
{
    rt::messagebox(QStringLiteral("错误"), text, rt::Icon::Information, rt::Buttons::Ok);
}

// Writes the compacted copy through a connection of its own, outside any unit of work.
bool vacuum_into(const QString &database, const QString &copy)
{
    rt::Transaction source;
    source.autocommit = true;
    source.database = database;
    source.connect();
    if (source.sqlcode != 0) return false;
    source.execute(QStringLiteral("VACUUM INTO :f"), {{QStringLiteral("f"), QDir::toNativeSeparators(copy)}});
    const bool ok = source.sqlcode == 0;
    source.disconnect();
    return ok;
}

bool copy_is_sound(const QString &copy)
{
    rt::Transaction check;
    check.autocommit = true;
    check.database = copy;
    check.connect();
    if (check.sqlcode != 0) return false;
    QString verdict;
    check.select_into(QStringLiteral("PRAGMA integrity_check"), {}, {&verdict});
    const bool ok = check.sqlcode == 0 && verdict == QStringLiteral("ok");
    check.disconnect();
    return ok;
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
    if (!ready || !vacuum_into(as_mdb, ls_tmpfile) || !copy_is_sound(ls_tmpfile)
        || std::rename(QFile::encodeName(ls_tmpfile).constData(), QFile::encodeName(file.absoluteFilePath()).constData()) != 0) {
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
