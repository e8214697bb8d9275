// The undo of a failed restore: its contract is stated once, in dbundo.h.
#include "runtime/dbundo.h"

#include "runtime/dbcheck.h"
#include "runtime/pagewriter.h"

#include <algorithm>
#include <sys/stat.h>

namespace rt::dbfile {

using namespace fileops;

bool moveJournals(const QString &database, const QString &kept, Moves *moved, QString *error)
{
    for (const char *suffix : kJournals) {
        const QString from = database + QLatin1String(suffix);
        if (!standsAt(from)) continue;
        const QString to = kept + QLatin1String(suffix);
        if (placeWithoutReplacing(from, to) != Placed::Done) {
            *error = QStringLiteral("无法移开: ") + from;
            return false;
        }
        moved->append({from, to});
    }
    return true;
}

Beside besideOf(const QString &database)
{
    Beside beside;
    for (size_t i = 0; i < beside.journals.size(); ++i) {
        struct stat st {};
        if (::lstat(native(database + QLatin1String(kJournals[i])).constData(), &st) == 0)
            beside.journals[i] = {{st.st_dev, st.st_ino}, qint64(st.st_size)};
    }
    return beside;
}

namespace {

bool writtenSince(QString *error)
{
    *error = QStringLiteral("数据库文件已被另一程序写入，原数据库文件未写回");
    return false;
}

// Another file under the database's name. Where the restore made the file, no old file stood
// there to be written back.
bool replacedSince(bool made, QString *error)
{
    *error = made ? QStringLiteral("数据库文件已被移走或替换")
                  : QStringLiteral("数据库文件已被移走或替换，原数据库文件未写回");
    return false;
}

} // namespace

bool Keeping::anythingToUndo() const
{
    return written || made || emptied || !kept.isEmpty() || !moved.isEmpty() || !lone.isEmpty();
}

QStringList Keeping::journals() const
{
    QStringList where;
    for (const Moves *moves : {&lone, &moved})
        for (const auto &m : *moves) where << m.second;
    return where;
}

bool Keeping::undo(const QString &database, int busyMs, QString *error)
{
    if (file.known() && fileIdAt(database) != file) return replacedSince(made, error);
    if (written && !playBackJournal(database, busyMs, error)) return false;
    if (made) {
        // The failed write let go of the lock: another counter's restore that waited for it may
        // have written its backup into the made file since, which is then no empty file left.
        struct stat st {};
        const bool empty = ::stat(native(database).constData(), &st) == 0 && st.st_size == 0;
        *error = empty ? QStringLiteral("恢复时创建的空数据库文件留在原处: ") + database
                       : QStringLiteral("恢复时创建的数据库文件已被另一程序写入: ") + database;
        return false;
    }
    if (!kept.isEmpty() && (emptied || !moved.isEmpty()) && !putBackUnderLock(database, busyMs, error)) return false;
    if (!kept.isEmpty()) {
        removeFile(kept);
        kept.clear();
    }
    if (!lone.isEmpty()) {
        *error = QStringLiteral("数据库文件旁的日志文件未放回");
        return false;
    }
    return true;
}

Beside Keeping::besideAsLeft(const QString &database) const
{
    Beside left = beside;
    for (size_t i = 0; i < left.journals.size(); ++i) {
        const QString name = database + QLatin1String(kJournals[i]);
        if (std::any_of(moved.cbegin(), moved.cend(), [&](const auto &m) { return m.first == name; }))
            left.journals[i] = {};
    }
    return left;
}

// The journals put back beside the database, in the reverse order of their moves.
bool Keeping::moveBack(QString *error)
{
    while (!moved.isEmpty()) {
        const auto &m = moved.constLast();
        if (placeWithoutReplacing(m.second, m.first) != Placed::Done) {
            *error = QStringLiteral("无法放回: ") + m.first;
            return false;
        }
        moved.removeLast();
    }
    return true;
}

// A file that stood there (one SQLite cannot read, or an empty one), under the database's lock
// taken again through a connection of its own.
bool Keeping::putBackUnderLock(const QString &database, int busyMs, QString *error)
{
    PageWriter guard(database);
    sqlite3 *db = guard.connection();
    if (!guard.opened(error) || lockBeforeReading(db, deadlineIn(busyMs), {}) != SQLITE_OK) {
        if (error->isEmpty()) *error = busyRefusal(SQLITE_BUSY);
        return false;
    }
    if (fileHasMoved(db) || fileIdAt(database) != file) return replacedSince(false, error);
    const bool asLeft = (emptied ? sizeThrough(db) == 0 : sameBytesThrough(db, kept))
                        && besideOf(database) == besideAsLeft(database);
    if (!asLeft) return writtenSince(error);
    if (emptied && !writeBytesThrough(db, kept, error)) {
        if (error->isEmpty()) *error = QStringLiteral("无法写回数据库文件: ") + database;
        return false;
    }
    return moveBack(error);
}

} // namespace rt::dbfile
