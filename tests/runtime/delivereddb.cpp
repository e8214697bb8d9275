/*
 * Builds the points database in the given folder by running the delivered schema.sql and then
 * seed.sql through support::createDatabase.
 */
#include "runtime/delivereddb.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testdb {

QString makeDelivered(const QString &dir, QString *error)
{
    const QString path = QDir(dir).filePath(QStringLiteral("points"));
    const QString resources = QStringLiteral(POINTS_SOURCE_DIR "/resources/");
    QStringList scripts;
    for (const char *name : {"schema.sql", "seed.sql"}) {
        scripts << resources + QString::fromLatin1(name);
        // Each script is checked first, so a missing one is reported by its path; a failure inside
        // createDatabase comes back as the exception's message.
        if (!QFile::exists(scripts.back())) {
            if (error) *error = QStringLiteral("cannot read ") + scripts.back();
            return {};
        }
    }
    try {
        support::createDatabase(path, scripts);
    } catch (const std::runtime_error &e) {
        if (error) *error = QString::fromUtf8(e.what());
        return {};
    }
    return path;
}

} // namespace testdb
