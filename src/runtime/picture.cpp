/*
 * Turns a script's picture name into a file path and a pixmap: backslashes become slashes, and a
 * path that does not exist as written is sought by matching each directory and the final file
 * without regard to case. An empty result gives a null pixmap.
 */
#include "runtime/picture.h"

#include <QDir>
#include <QFileInfo>

namespace rt {

QString nativePath(const QString &scriptPath)
{
    // Absolute paths come back unchanged, backslashes included.
    if (scriptPath.startsWith(QLatin1Char('/'))) return scriptPath;
    QString p = scriptPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString picturePath(const QString &name)
{
    if (name.trimmed().isEmpty()) return {};
    const QString path = nativePath(name.trimmed());
    if (QFileInfo::exists(path)) return path;
    // Walk the path part by part, matching each part without regard to case.
    QDir dir = QFileInfo(path).isAbsolute() ? QDir::root() : QDir::current();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        QString found;
        const auto entries = dir.entryList(last ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &e : entries)
            if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        if (found.isEmpty()) return {};
        // Only the last part is matched against files; every earlier part is matched against
        // directories.
        if (last) return dir.filePath(found);
        dir.cd(found);
    }
    return {};
}

QPixmap loadPicture(const QString &name)
{
    const QString path = picturePath(name);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

} // namespace rt
