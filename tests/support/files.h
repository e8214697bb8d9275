#pragma once
// Whole-file reads and writes of the tests.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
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

// Every file below `root`, hidden ones too, by its path relative to `root`, with its bytes.
inline std::map<QString, QByteArray> treeFiles(const QString &root)
{
    std::map<QString, QByteArray> files;
    const QDir base(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files[base.relativeFilePath(file)] = readFile(file);
    }
    return files;
}

// What changed from the files `before` to the files `after` (both as treeFiles gives them),
// one file a line ("added x", "gone x", "changed x"); empty when every file is there with the
// same bytes and no other.
inline std::string treeChanges(const std::map<QString, QByteArray> &before,
                               const std::map<QString, QByteArray> &after)
{
    QStringList changes;
    for (const auto &[name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end()) changes << QStringLiteral("gone ") + name;
        else if (now->second != bytes) changes << QStringLiteral("changed ") + name;
    }
    for (const auto &[name, bytes] : after)
        if (!before.count(name)) changes << QStringLiteral("added ") + name;
    return changes.join(QLatin1Char('\n')).toStdString();
}

// `base` with folders below it (made), named so that the folder + `tail` is a path of exactly
// `length` bytes, each folder name well within the 255 bytes a name may have; `base` + `tail`
// must be shorter.
inline QString folderWithPathOfLength(const QString &base, const QString &tail, int length)
{
    QString folder = base;
    const auto size = [&] { return int(QFile::encodeName(folder + tail).size()); };
    while (size() < length) {
        const int left = length - size() - 1;   // 1 for the '/'
        // A last name of at least one byte: a step that would leave less takes less itself.
        const int step = left > 200 ? (left - 200 < 2 ? 150 : 200) : left;
        folder += QLatin1Char('/') + QString(step, QLatin1Char('w'));
    }
    QDir().mkpath(folder);
    return folder;
}

} // namespace support
