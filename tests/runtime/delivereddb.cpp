#include "runtime/delivereddb.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace testdb {

bool runScript(const QString &dbPath, const QString &scriptPath, QString *error)
{
    QFile f(scriptPath);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read ") + scriptPath;
        return false;
    }
    const QByteArray script = f.readAll();
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(dbPath.toUtf8().constData(), &db) == SQLITE_OK;
    char *msg = nullptr;
    if (ok) ok = sqlite3_exec(db, script.constData(), nullptr, nullptr, &msg) == SQLITE_OK;
    if (!ok && error) *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
    sqlite3_free(msg);
    sqlite3_close(db);
    return ok;
}

QString makeDelivered(const QString &dir, QString *error)
{
    const QString path = QDir(dir).filePath(QStringLiteral("points"));
    const QString resources = QStringLiteral(POINTS_SOURCE_DIR "/resources/");
    for (const char *name : {"schema.sql", "seed.sql"})
        if (!runScript(path, resources + QString::fromLatin1(name), error)) return {};
    return path;
}

} // namespace testdb
