#include "app/compact_db.h"

#include "app/mossgate.h"
#include "core/sql_error.h"
#include "runtime/copy_list.h"
#include "runtime/dbcopy.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <sys/stat.h>

namespace {

std::function<void(rt::CompactStep)> &compactionSteps()
{
    static std::function<void(rt::CompactStep)> at;
    return at;
}

void error_box(const QString &text)
{
    rt::messagebox(QStringLiteral("错误"), text, rt::Icon::Information, rt::Buttons::Ok);
}

} // namespace

void set_compaction_steps(std::function<void(rt::CompactStep)> at) { compactionSteps() = std::move(at); }

int compactandrepairaccessdb(const QString &as_mdb)
{
    const QFileInfo file(as_mdb);
    if (!file.isFile()) {
        error_box(QStringLiteral("数据库文件不存在！"));
        return -1;
    }
    // Beside the file the path names, on the database's own disk; made new under a free
    // temporary name and listed among the copies in the making (runtime/copy_list.h), so that it
    // never takes the place of a file of anyone else's and the next start removes it when the
    // work is cut short. It holds the database's rows: nobody may read it who cannot read the
    // file, from its first byte on.
    const QString database = file.canonicalFilePath();
    struct stat st {};
    const mode_t mode = ::stat(QFile::encodeName(database).constData(), &st) == 0 ? st.st_mode & 07777 : 0600;
    rt::TempFile made;
    QString why;
    if (!made.create(database, mode, &why, database)) {
        qWarning().noquote() << why;
        error_box(QStringLiteral("创建零时数据库失败！"));
        return -2;
    }
    const QString ls_tmpfile = made.path();
    rt::messagebox(QString(), QDir::toNativeSeparators(ls_tmpfile), rt::Icon::Information, rt::Buttons::Ok);

    rt::Transaction &sqlca = rt::sqlca();
    // The one connection of the run lets go of the file while the compacted copy is written
    // back into it, its pending work committed first.
    const bool live = sqlca.isConnected();
    if (live) {
        sqlca.disconnect();
        if (sqlca.sqlcode < 0) {
            sql_error();
            made.remove();
            return -2;
        }
    }

    int result = 0;
    if (!rt::compact_database(file.absoluteFilePath(), ls_tmpfile, rt::Transaction::busyWaitMs(), compactionSteps()).ok) {
        error_box(QStringLiteral("创建零时数据库失败！"));
        result = -2;
    }
    made.remove();   // the compacted copy, once written back (or when it failed)

    if (live) {
        // The file is looked at again as the start looks at it before anything connects to it,
        // and waited for as long as another counter's restore of a large file may hold it.
        reconnect_checked();
        if (sqlca.sqlcode != 0) {
            sql_error();
            if (result == 0) result = -3;
        }
    }
    return result;
}
