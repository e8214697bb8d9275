#pragma once
// Whole-file reads and writes of the tests.
#include <QByteArray>
#include <QFile>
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

} // namespace support
