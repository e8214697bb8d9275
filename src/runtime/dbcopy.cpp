#include "runtime/dbcopy.h"

#include "runtime/accesssql.h"
#include "runtime/dbcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

QString sqliteError(sqlite3 *h, const char *what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

void removeFile(const QString &path) { ::unlink(native(path).constData()); }

// The permission bits of `path`; owner-only when it cannot be read.
mode_t permissionsOf(const QString &path)
{
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) return S_IRUSR | S_IWUSR;
    return st.st_mode & 07777;
}

// Whether `a` and `b` are one file, whatever the paths say (links, "..", hard links).
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The file `path` names once its symbolic links are followed (the path itself when it names
// nothing yet).
QString resolvedPath(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// Opens `path` for reading when it is a regular file. A pipe or a device would be read for
// ever (or until the disk is full); the open itself does not wait for a pipe's writer.
int openRegularFile(const QString &path, QString *error)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("无法读取: ") + path;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("不是普通文件: ") + path;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Creates the empty file `path` with `mode` (the process's umask aside), replacing none.
bool createWithMode(const QString &path, mode_t mode)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, mode) == 0;
    return ::close(fd) == 0 && ok;
}

// Copies the bytes of the regular file `from` to `to` (replacing it), created with `mode`
// before a byte is in it, and flushed to the disk. On failure `to` is removed.
bool copyBytes(const QString &from, const QString &to, mode_t mode, QString *error)
{
    const int in = openRegularFile(from, error);
    if (in < 0) return false;
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        ::close(in);
        *error = QStringLiteral("无法写入: ") + to;
        return false;
    }
    bool ok = ::fchmod(out, mode) == 0;
    static constexpr size_t kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    while (ok) {
        const ssize_t n = ::read(in, buffer.get(), kChunk);
        if (n < 0) {
            *error = QStringLiteral("无法读取: ") + from;
            ok = false;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer.get() + done, size_t(n - done));
            if (w <= 0) ok = false;
            else done += w;
        }
        if (!ok) *error = QStringLiteral("无法写入: ") + to;
    }
    if (ok && ::fsync(out) != 0) {
        *error = QStringLiteral("无法写入: ") + to;
        ok = false;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        *error = QStringLiteral("无法写入: ") + to;
        ok = false;
    }
    if (!ok) removeFile(to);
    return ok;
}


// Copies the database file that `db` has open to `to`, as copyBytes does, but reads it through
// the connection's own descriptor. Opening the file a second time and closing that descriptor
// would drop every lock this process holds on it (a POSIX lock belongs to the process and the
// file, and any close of the file lets go of it), the write lock of the connection included.
bool copyThroughConnection(sqlite3 *db, const QString &to, mode_t mode, QString *error)
{
    sqlite3_file *file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        *error = QStringLiteral("无法读取数据库文件");
        return false;
    }
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        *error = QStringLiteral("无法写入: ") + to;
        return false;
    }
    bool ok = ::fchmod(out, mode) == 0;
    static constexpr sqlite3_int64 kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (sqlite3_int64 at = 0; ok && at < size;) {
        const int n = int(std::min(kChunk, size - at));
        if (file->pMethods->xRead(file, buffer.get(), n, at) != SQLITE_OK) {
            *error = QStringLiteral("无法读取数据库文件");
            ok = false;
            break;
        }
        for (int done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer.get() + done, size_t(n - done));
            if (w <= 0) ok = false;
            else done += int(w);
        }
        if (!ok) *error = QStringLiteral("无法写入: ") + to;
        at += n;
    }
    if (ok && ::fsync(out) != 0) {
        *error = QStringLiteral("无法写入: ") + to;
        ok = false;
    }
    if (::close(out) != 0 && ok) {
        *error = QStringLiteral("无法写入: ") + to;
        ok = false;
    }
    if (!ok) removeFile(to);
    return ok;
}

} // namespace

CopyResult backup_database(const QString &database, const QString &target, int busyMs)
{
    CopyResult r;
    const QFileInfo source(database);
    if (!source.isFile()) {
        r.error = QStringLiteral("数据库文件不存在: ") + database;
        return r;
    }
    if (sameFile(database, target)) {
        r.error = QStringLiteral("备份文件就是数据库文件: ") + target;
        return r;
    }
    const QFileInfo dest(target);
    const QString temp = dest.absolutePath() + QStringLiteral("/.") + dest.fileName() + QStringLiteral(".part");
    QFile::remove(temp);
    // The copy may hold the operators' passwords: nobody may read it who cannot read the
    // database file, from its first byte on.
    if (!createWithMode(temp, permissionsOf(source.absoluteFilePath()))) {
        r.error = QStringLiteral("无法写入: ") + temp;
        return r;
    }

    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    const auto finish = [&](const QString &error) {
        if (from) sqlite3_close(from);
        if (to) sqlite3_close(to);
        if (!error.isEmpty()) {
            QFile::remove(temp);
            r.error = error;
        }
        return r;
    };
    if (sqlite3_open_v2(QFile::encodeName(source.absoluteFilePath()).constData(), &from, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        return finish(sqliteError(from, "open"));
    sqlite3_busy_timeout(from, busyMs);
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &to, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return finish(sqliteError(to, "create"));
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) return finish(sqliteError(to, "backup"));
    // One step over every page: the source is read in one read transaction, so the copy is
    // the committed state of one moment.
    int rc = sqlite3_backup_step(b, -1);
    for (int waited = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < busyMs; waited += 50) {
        sqlite3_sleep(50);
        rc = sqlite3_backup_step(b, -1);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) return finish(sqliteError(to, "backup"));
    // A copy always uses the rollback journal, whatever mode the pages it copied say.
    if (sqlite3_exec(to, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return finish(sqliteError(to, "journal_mode"));
    if (sqlite3_close(to) != SQLITE_OK) return finish(sqliteError(to, "close"));
    to = nullptr;
    sqlite3_close(from);
    from = nullptr;

    if (!syncFile(temp)) return finish(QStringLiteral("无法写入: ") + temp);
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(dest.absoluteFilePath()).constData()) != 0)
        return finish(QStringLiteral("无法写入: ") + target);
    syncFile(dest.absolutePath());
    r.ok = true;
    return r;
}

namespace {

// Texts of the first column of every row of `sql`, with `bound` as its one parameter when
// given; false with the driver's words when it fails.
bool allValues(sqlite3 *db, const char *sql, const QString &bound, QStringList *values, QString *error)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK && !bound.isNull()) {
        const QByteArray utf8 = bound.toUtf8();
        rc = sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    values->clear();
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        *values << QString::fromUtf8(text ? text : "");
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// The first column of the first row of `sql` as text (empty when no row comes); false with the
// driver's words when it fails.
bool firstValue(sqlite3 *db, const char *sql, const QString &bound, QString *value, QString *error)
{
    QStringList values;
    if (!allValues(db, sql, bound, &values, error)) return false;
    *value = values.value(0);
    return true;
}

// Whether the header of `file` marks a database in WAL journal mode (its read and write
// versions, bytes 18 and 19, are 2).
bool inWalMode(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.startsWith(QByteArray("SQLite format 3", 16))
           && (header[18] == 2 || header[19] == 2);
}

// Names in `*foreign` what the schema of `db` holds that would act inside the program's saves:
// a view, or a trigger other than the rounding of one of its tables' money columns. False with
// the driver's words when the schema cannot be read.
bool findForeignSchemaObject(sqlite3 *db, QString *foreign, QString *error)
{
    foreign->clear();
    QStringList names;
    if (!allValues(db, "SELECT name FROM sqlite_master WHERE type = 'view'", {}, &names, error)) return false;
    if (!names.isEmpty()) {
        *foreign = QStringLiteral("含有视图 ") + names.first();
        return true;
    }
    // The rounding triggers as SQLite keeps their texts: without the IF NOT EXISTS of the
    // statement that made them.
    std::set<QString> own;
    QStringList tables;
    if (!allValues(db, "SELECT name FROM sqlite_master WHERE type = 'table'", {}, &tables, error)) return false;
    for (const QString &table : tables) {
        QStringList columns, types;
        if (!allValues(db, "SELECT name FROM pragma_table_info(?1)", table, &columns, error)
            || !allValues(db, "SELECT type FROM pragma_table_info(?1)", table, &types, error))
            return false;
        for (qsizetype i = 0; i < columns.size() && i < types.size(); ++i) {
            if (!accesssql::isMoneyType(types[i])) continue;
            for (QString sql : accesssql::moneyTriggerSql(table, columns[i]))
                own.insert(sql.replace(QLatin1String("CREATE TRIGGER IF NOT EXISTS "), QLatin1String("CREATE TRIGGER "))
                               .toLower());
        }
    }
    QStringList texts;
    if (!allValues(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name", {}, &names, error)
        || !allValues(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name", {}, &texts, error))
        return false;
    for (qsizetype i = 0; i < names.size() && i < texts.size(); ++i)
        if (!own.count(texts[i].toLower())) {
            *foreign = QStringLiteral("含有触发器 ") + names[i];
            break;
        }
    return true;
}

} // namespace

CopyResult compact_database(const QString &database, const QString &copy, int busyMs,
                            const std::function<void()> &beforeSwap)
{
    CopyResult r;
    const QString file = resolvedPath(database);
    sqlite3 *guard = nullptr;
    sqlite3 *source = nullptr;
    const auto finish = [&](const QString &error) {
        if (source) sqlite3_close(source);
        if (guard) {
            sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(guard);
        }
        if (!error.isEmpty()) {
            removeFile(copy);
            r.error = error;
        }
        return r;
    };
    // The write lock first: a commit of another program after the copy would be lost with the
    // file the rename replaces.
    if (sqlite3_open_v2(native(file).constData(), &guard, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return finish(sqliteError(guard, "open"));
    sqlite3_busy_timeout(guard, busyMs);
    if (sqlite3_exec(guard, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return finish(sqliteError(guard, "lock"));
    // The copy through a second connection of this process, which reads beside the lock (SQLite
    // shares one view of the file's locks among the connections of a process).
    if (sqlite3_open_v2(native(file).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return finish(sqliteError(source, "open"));
    sqlite3_stmt *vacuum = nullptr;
    const QByteArray target = native(copy);
    int rc = sqlite3_prepare_v2(source, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(vacuum, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE) return finish(sqliteError(source, "vacuum"));
    sqlite3_close(source);
    source = nullptr;
    QString verdict, error;
    sqlite3 *check = nullptr;
    const bool opened = sqlite3_open_v2(target.constData(), &check, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    const bool sound = opened && firstValue(check, "PRAGMA integrity_check", {}, &verdict, &error) && verdict == QLatin1String("ok");
    if (!sound && error.isEmpty()) error = verdict.isEmpty() ? sqliteError(check, "open") : verdict;
    sqlite3_close(check);
    if (!sound) return finish(QStringLiteral("压缩后的数据库不完整: ") + error);
    if (!syncFile(copy)) return finish(QStringLiteral("无法写入: ") + copy);
    if (beforeSwap) beforeSwap();
    if (!renameFile(copy, file)) return finish(QStringLiteral("无法替换: ") + file);
    syncFile(QFileInfo(file).absolutePath());
    r.ok = true;
    return finish({});
}

DatabaseShape shape_of_schema(const QString &schemaSql, QString *error)
{
    DatabaseShape shape;
    sqlite3 *db = nullptr;
    QString why;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK
        || sqlite3_exec(db, schemaSql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    } else {
        QStringList tables;
        if (allValues(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                          "ORDER BY rowid",
                      {}, &tables, &why)) {
            for (const QString &table : tables) {
                QStringList columns;
                if (!allValues(db, "SELECT name FROM pragma_table_info(?1)", table, &columns, &why)) break;
                shape.tables.emplace_back(table, columns);
            }
        }
    }
    sqlite3_close(db);
    if (!why.isEmpty()) {
        shape = {};
        if (error) *error = why;
    }
    return shape;
}

QString check_database(const QString &file, const DatabaseShape &shape)
{
    struct stat st {};
    if (::stat(native(file).constData(), &st) != 0) return QStringLiteral("文件不存在: ") + file;
    if (!S_ISREG(st.st_mode)) return QStringLiteral("不是普通文件: ") + file;
    // Looked at before SQLite opens it: a connection to a file in WAL mode makes files beside it.
    if (inWalMode(file)) return QStringLiteral("数据库文件使用WAL日志模式: ") + file;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(native(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QStringLiteral("不是数据库文件: ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return why;
    }
    QString why;
    QString value, error;
    // Every page is read: a copy cut short or damaged anywhere is found here, not after the swap.
    if (!firstValue(db, "PRAGMA integrity_check", {}, &value, &error))
        why = QStringLiteral("不是完整的数据库文件: ") + error;
    else if (value != QLatin1String("ok"))
        why = QStringLiteral("数据库文件已损坏: ") + value;
    for (const auto &[table, columns] : shape.tables) {
        if (!why.isEmpty()) break;
        QStringList present;
        if (!firstValue(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)", table,
                        &value, &error)
            || !allValues(db, "SELECT lower(name) FROM pragma_table_info(?1)", table, &present, &error)) {
            why = QStringLiteral("无法读取: ") + error;
        } else if (value != QLatin1String("1")) {
            why = QStringLiteral("缺少数据表 ") + table;
        } else {
            for (const QString &column : columns)
                if (!present.contains(column.toLower())) {
                    why = QStringLiteral("数据表 %1 缺少列 %2").arg(table, column);
                    break;
                }
        }
    }
    if (why.isEmpty() && !findForeignSchemaObject(db, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !shape.oneRowTable.isEmpty()) {
        QString quoted = shape.oneRowTable;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM \"") + quoted + QStringLiteral("\"")).toUtf8();
        if (!firstValue(db, sql.constData(), {}, &value, &error))
            why = QStringLiteral("无法读取: ") + error;
        else if (value != QLatin1String("1"))
            why = QStringLiteral("数据表 %1 应有一行, 实有 %2 行").arg(shape.oneRowTable, value);
    }
    sqlite3_close(db);
    return why;
}

CopyResult restore_database(const RestoreRequest &request)
{
    CopyResult r;
    const auto step = [&](RestoreStep s) {
        if (request.at) request.at(s);
    };
    // A link in the database's place stays; the file it names is the one replaced.
    const QFileInfo db(resolvedPath(request.database));
    const QString database = db.absoluteFilePath();
    // Beside the database file, so that putting it in place is one rename on the same disk.
    const QString temp = db.absolutePath() + QStringLiteral("/.") + db.fileName() + QStringLiteral(".restore");
    const QString safetyTemp = request.safetyCopy + QStringLiteral(".part");
    const mode_t mode = permissionsOf(database);

    sqlite3 *guard = nullptr;
    const auto fail = [&](const QString &error) {
        if (guard) {
            sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(guard);
        }
        removeFile(temp);
        removeFile(temp + QStringLiteral("-journal"));
        removeFile(safetyTemp);
        r.error = error;
        return r;
    };

    const QString tempJournal = temp + QStringLiteral("-journal");
    removeFile(temp);
    removeFile(tempJournal);
    QString error;
    if (!copyBytes(request.source, temp, mode, &error)) return fail(error);
    // The chosen file is read as the database reads it: a save cut short on the till it comes
    // from left its journal beside it, and the file's pages then hold half of that save. The
    // journal is played back in the copy, never in the chosen file.
    const QString sourceJournal = resolvedPath(request.source) + QStringLiteral("-journal");
    if (QFileInfo::exists(sourceJournal)) {
        if (!copyBytes(sourceJournal, tempJournal, mode, &error)) return fail(error);
        if (!playBackJournal(temp, request.busyMs, &error)) return fail(QStringLiteral("无法读取: ") + error);
        // A journal that was no save cut short (an empty one, another file's) is not played.
        removeFile(tempJournal);
    }
    step(RestoreStep::Copied);
    const QString refused = check_database(temp, request.shape);
    if (!refused.isEmpty()) return fail(refused);
    step(RestoreStep::Checked);

    if (request.release && !request.release(&error)) return fail(error);
    step(RestoreStep::Released);

    // A write lock on the file being replaced: no other program is between the statements of
    // a commit, and a journal a crashed writer left has been rolled back into the file, so its
    // bytes are one committed state. A file SQLite cannot read at all is replaced as it lies,
    // its journal kept beside the safety copy (a journal must never meet the new file).
    const bool present = db.isFile();
    bool locked = false;
    if (present) {
        if (sqlite3_open_v2(native(database).constData(), &guard, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(guard, request.busyMs);
            const int rc = sqlite3_exec(guard, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                return fail(QStringLiteral("另一程序正在写入数据库: ") + QString::fromUtf8(sqlite3_errmsg(guard)));
            locked = rc == SQLITE_OK;
        }
        if (!locked && guard) {
            sqlite3_close(guard);
            guard = nullptr;
        }
    }
    step(RestoreStep::Locked);

    if (present) {
        // Through the guard's own descriptor while it holds the lock: the lock stays until the
        // new file is in place.
        if (!(locked ? copyThroughConnection(guard, safetyTemp, mode, &error) : copyBytes(database, safetyTemp, mode, &error)))
            return fail(error);
        if (!renameFile(safetyTemp, request.safetyCopy)) return fail(QStringLiteral("无法写入: ") + request.safetyCopy);
        const QString journal = database + QStringLiteral("-journal");
        if (!locked && QFileInfo::exists(journal) && !renameFile(journal, request.safetyCopy + QStringLiteral("-journal")))
            return fail(QStringLiteral("无法移开: ") + journal);
    }
    step(RestoreStep::SafetyCopy);

    if (!renameFile(temp, database)) return fail(QStringLiteral("无法替换: ") + database);
    syncFile(db.absolutePath());
    step(RestoreStep::Swapped);

    if (guard) {
        sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(guard);
        guard = nullptr;
    }
    r.ok = true;
    return r;
}

} // namespace rt
