#pragma once
// Whole-file reads and writes of the tests.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/stat.h>

namespace support {

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content; false when not every byte was written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The file's identity (its inode; 0 when nothing stands there): a restore writes into the
// database file and never puts another in its place.
inline ino_t inode_of(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Copies the folder `from` with everything below it to `to` (made as needed); nothing when
// `from` does not exist.
inline void copyTree(const QString &from, const QString &to)
{
    const QDir src(from);
    if (!src.exists()) return;
    QDir().mkpath(to);
    for (const QFileInfo &e : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir()) copyTree(e.filePath(), target);
        else QFile::copy(e.filePath(), target);
    }
}

} // namespace support
