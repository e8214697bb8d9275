#include "app/backup_copy.h"

#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/transaction.h"

#include <QFile>
#include <QSaveFile>

bool backup_reminder_due(const QString &wringDate, const QDate &today)
{
    const QString text = wringDate.trimmed();
    if (text.isEmpty()) return true;
    const QDate ticked = rt::Date(text);
    if (!ticked.isValid()) return true;
    return ticked.daysTo(today) >= 7;
}

QString backup_file_name(const QString &folder, const QDateTime &moment)
{
    return folder + QStringLiteral("/数据备份") + moment.toString(QStringLiteral("yyMMddHHmm"))
           + QStringLiteral(".bak");
}

namespace {

// A journal left beside the closed file holds changes the file alone lacks.
bool file_is_complete(const QString &database)
{
    return !QFile::exists(database + QStringLiteral("-wal")) && !QFile::exists(database + QStringLiteral("-journal"));
}

int copy_file(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return -1;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return -2;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return -1;
        if (out.write(chunk) != chunk.size()) return -2;
    }
    return out.commit() ? 1 : -2;
}

} // namespace

backup_outcome backup_copy(const QString &source, const QString &target)
{
    rt::Transaction &sqlca = rt::sqlca();
    backup_outcome r;
    const bool wasConnected = sqlca.isConnected();
    if (wasConnected) sqlca.disconnect();
    if (sqlca.isConnected() || !file_is_complete(source)) r.copied = -1;
    else r.copied = copy_file(source, target);

    rt::Sleep(2);
    sqlca.connect();
    r.reconnected = sqlca.isConnected();
    return r;
}
