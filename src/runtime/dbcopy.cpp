#include "runtime/dbcopy.h"

#include "runtime/accesssql.h"
#include "runtime/copy_list.h"
#include "runtime/database_shape.h"
#include "runtime/dbcheck.h"
#include "runtime/dbheader.h"
#include "runtime/dbplace.h"
#include "runtime/dbundo.h"
#include "runtime/fileops.h"
#include "runtime/pagewriter.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rt {

using namespace fileops;
using namespace dbfile;

namespace {

// Fills the made file `out` (named `to`) with what `read` gives and flushes it to the disk.
// `read(buffer, size, offset)` puts up to `size` bytes from `offset` on into `buffer` and
// returns how many (0 at the end; -1 when it cannot, its reason in `*error`).
bool fillFrom(const TempFile &out, const QString &to, const std::function<qint64(char *, qint64, qint64)> &read,
              QString *error)
{
    static constexpr qint64 kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (qint64 at = 0;;) {
        const qint64 n = read(buffer.get(), kChunk, at);
        if (n < 0) return false;
        if (n == 0) break;
        for (qint64 done = 0; done < n;) {
            const ssize_t w = ::write(out.fd(), buffer.get() + done, size_t(n - done));
            if (w <= 0) {
                *error = QStringLiteral("无法写入: ") + to;
                return false;
            }
            done += w;
        }
        at += n;
    }
    if (::fsync(out.fd()) != 0) {
        *error = QStringLiteral("无法写入: ") + to;
        return false;
    }
    return true;
}

// Copies the rest of the open regular file `in` (named `from`) into the made file `out`, no
// more than `limit` bytes of it when `limit` is not negative, and flushes it to the disk.
bool copyInto(int in, const QString &from, const TempFile &out, const QString &to, QString *error, qint64 limit = -1)
{
    return fillFrom(
        out, to,
        [&](char *buffer, qint64 size, qint64 at) -> qint64 {
            if (limit >= 0) size = std::min(size, limit - at);
            if (size <= 0) return 0;
            const ssize_t n = ::read(in, buffer, size_t(size));
            if (n < 0) *error = QStringLiteral("无法读取: ") + from;
            return n;
        },
        error);
}

// Copies the bytes of the regular file `from` into `out`, made new as `to` (nothing may stand
// there) with `mode` before a byte is in it, and flushed to the disk. On failure `out` is removed.
bool copyBytes(const QString &from, TempFile &out, const QString &to, mode_t mode, QString *error)
{
    const int in = openRegularFile(from, error);
    if (in < 0) return false;
    const bool ok = out.createNew(to, mode, error) && copyInto(in, from, out, to, error);
    ::close(in);
    if (!ok) out.remove();
    return ok;
}

// Copies the database file that `db` has open into the made file `out`, reading it through the
// connection's own file (fileOf), so that the connection keeps its lock.
bool copyThroughConnection(sqlite3 *db, const TempFile &out, const QString &to, QString *error)
{
    sqlite3_file *file = fileOf(db);
    sqlite3_int64 size = 0;
    if (!file || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        *error = QStringLiteral("无法读取数据库文件");
        return false;
    }
    return fillFrom(out, to, [&](char *buffer, qint64 chunk, qint64 at) -> qint64 {
        const qint64 n = std::min<qint64>(chunk, size - at);
        if (n > 0 && file->pMethods->xRead(file, buffer, int(n), at) != SQLITE_OK) {
            *error = QStringLiteral("无法读取数据库文件");
            return -1;
        }
        return n;
    }, error);
}

qint64 sizeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// Why a file of `size` bytes, whose header counts `counted` bytes (DatabaseHeader::countedBytes),
// is not the whole database its header describes: the header counts nothing it can be trusted
// for, or the file is cut short of its pages. Empty when it holds them all.
QString countedPagesRefusal(qint64 counted, qint64 size, const QString &file)
{
    if (counted == 0) return QStringLiteral("数据库文件头未记下页数: ") + file;
    if (size < counted)
        return QStringLiteral("数据库文件不完整 (%1 字节, 文件头记下 %2 字节): ").arg(size).arg(counted) + file;
    return {};
}

// Keeps of the made copy `out` (named `to`) of `from` only the pages its header counts, so that
// the copy is exactly the database the header describes; false, with the reason in `*error`,
// when the header counts none or the copy holds fewer.
bool keepCountedPages(const TempFile &out, const QString &to, const QString &from, QString *error)
{
    const qint64 counted = DatabaseHeader(headerOf(out.fd())).countedBytes();
    const qint64 size = sizeOf(out.fd());
    *error = countedPagesRefusal(counted, size, from);
    if (!error->isEmpty()) return false;
    if (size > counted && (::ftruncate(out.fd(), counted) != 0 || ::fsync(out.fd()) != 0)) {
        *error = QStringLiteral("无法写入: ") + to;
        return false;
    }
    return true;
}

// Brings the checked copy `file` to the forms every connection keeps a database in
// (accesssql::bringToStoredForms): a connection does so when it opens a file, but cannot tell
// when it fails, and the other counters read the restored file without opening it again.
bool bringCopyToStoredForms(const QString &file, QString *error)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(native(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = accesssql::registerFunctions(db);
    if (rc == SQLITE_OK) rc = accesssql::bringToStoredForms(db);
    // Its reason by the code: the rollback after a failed statement leaves the connection's
    // message saying nothing.
    if (rc != SQLITE_OK)
        *error = QStringLiteral("无法写入: ") + file + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Why a restore gave up: the file it locked is no longer the one in the database's place
// (removed, or another put under its name by hand while the restore waited for it).
QString movedAway(const QString &database) { return QStringLiteral("数据库文件已被移走: ") + database; }

// Why a restore gave up: the file it made was written into by other programs' restores, one
// after another, before it could lock it.
QString writtenInto(const QString &database) { return QStringLiteral("数据库文件已被另一程序写入: ") + database; }

// The first of the numbered names of `final` (numbered_name_of) under which nothing stands, nor
// under its journals' names: where the journals of a database that is no longer there are kept.
QString freeKeptName(const QString &final)
{
    for (int n = 1;; ++n) {
        const QString name = numbered_name_of(final, n);
        if (!standsAt(name) && !journalBeside(name)) return name;
    }
}

// Whether `target` is a name of the database `database`'s journals, whatever its spelling (a
// folder link, ".."), or a file that is one: its rollback journal, its write-ahead log or that
// log's shared memory, beside the path as given and beside the file it names when it is a link.
// The database takes what stands there for its own at its next statement: it plays back or
// deletes it.
bool isJournalOf(const QString &database, const QString &target)
{
    const QString spelled = spelledOut(target);
    for (const QString &file : {QFileInfo(database).absoluteFilePath(), resolvedPath(database)}) {
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            const QString journal = file + QLatin1String(suffix);
            if (spelled == spelledOut(journal) || sameFile(target, journal)) return true;
        }
    }
    return false;
}

} // namespace

CopyResult backup_database(const QString &database, const QString &target, int busyMs,
                           const std::function<void(BackupStep)> &at)
{
    CopyResult r;
    const auto step = [&](BackupStep s) {
        if (at) at(s);
    };
    const QFileInfo source(database);
    if (!source.isFile()) {
        r.error = QStringLiteral("数据库文件不存在: ") + database;
        return r;
    }
    if (sameFile(database, target)) {
        r.error = QStringLiteral("备份文件就是数据库文件: ") + target;
        return r;
    }
    if (isJournalOf(database, target)) {
        r.error = QStringLiteral("备份文件是数据库的日志文件: ") + target;
        return r;
    }
    const QString dest = QFileInfo(target).absoluteFilePath();
    // The copy may hold the operators' passwords: nobody may read it who cannot read the
    // database file, from its first byte on.
    TempFile made;
    if (!made.create(dest, permissionsOf(source.absoluteFilePath()), &r.error, database)) return r;
    const QString temp = made.path();
    // The copy is written through SQLite, which opens no longer path.
    if (const QString tooLong = databasePathTooLong(temp); !tooLong.isEmpty()) {
        made.remove();
        r.error = tooLong;
        return r;
    }
    step(BackupStep::Made);

    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    const auto finish = [&](const QString &error) {
        if (from) sqlite3_close(from);
        if (to) sqlite3_close(to);
        if (!error.isEmpty()) {
            made.remove();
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
    step(BackupStep::Copied);
    QString error;
    if (!made.renameTo(dest, &error)) return finish(error);
    syncFile(QFileInfo(dest).absolutePath());
    step(BackupStep::Renamed);
    r.ok = true;
    return r;
}

namespace {

// Makes `copy` (an empty file, or one an earlier turn filled) the compacted copy of the
// database file `file`, read through a connection of its own, checked whole (the full
// integrity check) and flushed. False with the reason in `*error`.
bool makeCompactedCopy(const QString &file, const QString &copy, QString *error)
{
    const QByteArray target = native(copy);
    if (::truncate(target.constData(), 0) != 0 && errno != ENOENT) {
        *error = QStringLiteral("无法写入: ") + copy;
        return false;
    }
    sqlite3 *source = nullptr;
    if (sqlite3_open_v2(native(file).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = sqliteError(source, "open");
        sqlite3_close(source);
        return false;
    }
    sqlite3_stmt *vacuum = nullptr;
    int rc = sqlite3_prepare_v2(source, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(vacuum, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE) *error = sqliteError(source, "vacuum");
    sqlite3_close(source);
    if (rc != SQLITE_DONE) return false;
    QString verdict;
    sqlite3 *check = nullptr;
    const bool opened = sqlite3_open_v2(target.constData(), &check, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    const bool sound = opened && integrity_check(check, &verdict, error) && verdict == QLatin1String("ok");
    if (!sound && error->isEmpty()) *error = verdict.isEmpty() ? sqliteError(check, "open") : verdict;
    sqlite3_close(check);
    if (!sound) {
        *error = QStringLiteral("压缩后的数据库不完整: ") + *error;
        return false;
    }
    if (!syncFile(copy)) {
        *error = QStringLiteral("无法写入: ") + copy;
        return false;
    }
    return true;
}

} // namespace

CopyResult compact_database(const QString &database, const QString &copy, int busyMs,
                            const std::function<void(CompactStep)> &at)
{
    CopyResult r;
    const QString file = resolvedPath(database);
    const Deadline until = deadlineIn(busyMs);
    const std::function<void()> waiting = [&] {
        if (at) at(CompactStep::WaitingForLock);
    };
    PageWriter live(file);
    sqlite3 *guard = live.connection();
    const auto finish = [&](const QString &error) {
        live.stop();
        if (!sqlite3_get_autocommit(guard)) sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!error.isEmpty()) {
            removeFile(copy);
            r.error = error;
        }
        return r;
    };
    QString error;
    for (const QString &path : {file, copy})
        if (const QString tooLong = databasePathTooLong(path); !tooLong.isEmpty()) return finish(tooLong);
    if (!live.opened(&error)) return finish(error);
    for (;;) {
        // The compacted copy is made and written back with the rollback journal: a database
        // another program put in WAL mode is taken back to it first, every page of its log in
        // the file, so the copy holds every save committed before it.
        const int left = leaveWal(guard, until, waiting);
        if (left != SQLITE_OK)
            return finish((left & 0xff) == SQLITE_BUSY ? busyRefusal(left) : sqliteError(guard, "journal_mode"));
        // The write lock while the copy is made, so that no other program commits into the file
        // meanwhile, and the file's change counter as the copy found it.
        if (beginWriteLock(guard, until, waiting) != SQLITE_OK) return finish(sqliteError(guard, "lock"));
        quint32 copied = 0;
        if (!changeCounterOf(guard, &copied)) return finish(QStringLiteral("无法读取数据库文件"));
        // Through a second connection of this process, which reads beside the lock (SQLite
        // shares one view of the file's locks among the connections of a process).
        if (!makeCompactedCopy(file, copy, &error)) return finish(error);
        if (at) at(CompactStep::Checked);
        // The pages go back through SQLite, whose write takes the exclusive lock of its own:
        // the write lock is let go for it.
        sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
        if (at) at(CompactStep::LetGo);
        live.start(copy);
        const int locked = live.lock(until, waiting);
        if (locked != SQLITE_OK) return finish(QStringLiteral("lock: ") + QString::fromUtf8(sqlite3_errstr(locked)));
        quint32 now = 0;
        if (!changeCounterOf(guard, &now)) return finish(QStringLiteral("无法读取数据库文件"));
        // A commit of another program's in the moment between the two locks is not in the
        // copy, and a program that put the file in WAL mode meanwhile keeps its readers beside
        // the lock: the copy is made again, within the same wait.
        if (now != copied || DatabaseHeader(headerThrough(guard)).walMode()) {
            live.stop();
            if (std::chrono::steady_clock::now() >= until) return finish(busyRefusal(SQLITE_BUSY));
            continue;
        }
        if (!live.write({}, &error)) return finish(error);
        r.ok = true;
        finish({});
        if (at) at(CompactStep::Written);
        return r;
    }
}

namespace {

// One restore (restore_database): what it was asked, the files it makes, what it did in the
// database's place (Keeping) and the steps it told. Its states, in order: the copy prepared while
// it is the restore's alone (prepareCopy), the program's connection let go, then the lock loop
// (writeIntoPlace), which looks at what stands in the database's place and takes the way of
// writing that fits it, and the write.
class Restore {
public:
    explicit Restore(const RestoreRequest &request)
        : request_(request), database_(QFileInfo(resolvedPath(request.database)).absoluteFilePath()),
          safetyCopy_(QFileInfo(request.safetyCopy).absoluteFilePath()), mode_(permissionsOf(database_))
    {
    }
    CopyResult run();

private:
    // How the restore's view of the place may change after its first look. Each has a cause that
    // happens once and is taken at most once (take), so what the restore finds ends it, never a
    // clock; a refusal that names another program comes only from a lock another program holds.
    enum class Move {
        LookAgain,       // the file changed between the look and the lock (a save under way, or a
                         // file written into an empty one): looked at once more, under the lock
        Refused,         // SQLite refused a file the look called a database: it is one SQLite cannot
                         // read from then on, and is not looked at again
        WalAgain,        // another program put the database back in WAL mode before the lock
        MadeMeanwhile,   // a file was made where the look found none, before the restore made one
        MadeWrittenInto, // the file the restore made was written into before its lock (another
                         // counter's restore): kept like a file that stood there
    };
    // What one turn of the lock loop came to.
    enum class Turn {
        Locked,   // the lock held, the safety copy kept, the write begun: the pages go in next
        Again,    // the place is other than the turn took it for: the loop looks again
        Failed,   // the restore failed (result_ says why)
    };

    bool take(Move move) { return moves_.insert(move).second; }
    void step(RestoreStep s)
    {
        if (told_.insert(s).second && request_.at) request_.at(s);
    }
    // Ends the restore as failed: the write rolled back, what it made removed and the place put
    // back (runtime/dbundo.h). The result; Turn::Failed through turnFailed.
    CopyResult fail(const QString &error);
    bool failed(const QString &error)
    {
        fail(error);
        return false;
    }
    Turn turnFailed(const QString &error)
    {
        fail(error);
        return Turn::Failed;
    }

    bool prepareCopy();
    bool writeIntoPlace();
    bool openPlace();
    Turn makeFile();
    Turn lockFileSqliteCannotRead();
    Turn lockDatabase();
    bool keep();

    const RestoreRequest &request_;
    const QString database_;     // the file replaced: a link in the database's place stays
    const QString safetyCopy_;
    const mode_t mode_;
    CopyResult result_;
    std::set<RestoreStep> told_;   // each step is told once, the first time the restore takes it
    std::set<Move> moves_;
    int source_ = -1;
    // Each file this restore makes is held locked while it stands under its temporary name: the
    // copy, the journal played back in it, the safety copy.
    TempFile copy_, journal_, safety_;
    Keeping keeping_;
    std::optional<PageWriter> live_;   // the connection the copy is written through, and its write
    Place place_ = Place::Missing;
    Deadline until_;
    bool waited_ = false;
    // The lock may be waited for more than once (a log to leave, then the lock): still the one
    // wait, told once.
    const std::function<void()> waiting_ = [this] {
        if (!std::exchange(waited_, true)) step(RestoreStep::WaitingForLock);
    };
    QString error_;
};

CopyResult Restore::fail(const QString &error)
{
    // A write begun is rolled back with the database's journal, and its lock let go.
    live_.reset();
    if (source_ >= 0) ::close(std::exchange(source_, -1));
    journal_.remove();
    copy_.remove();
    safety_.remove();
    result_.error = error;
    // A restore that fails leaves the database's place as it found it, and nothing of its own.
    if (keeping_.anythingToUndo()) step(RestoreStep::Undoing);
    QString why;
    if (!keeping_.undo(database_, request_.busyMs, &why)) {
        result_.error += QStringLiteral("; ") + why;
        if (!keeping_.kept.isEmpty()) result_.error += QStringLiteral("; 原数据库文件保存在 ") + keeping_.kept;
    }
    result_.safetyCopy = keeping_.kept;
    result_.journals = keeping_.journals();
    return result_;
}

CopyResult Restore::run()
{
    if (const QString tooLong = databasePathTooLong(database_); !tooLong.isEmpty()) return fail(tooLong);
    if (!prepareCopy()) return result_;
    if (request_.release && !request_.release(&error_)) return fail(error_);
    step(RestoreStep::Released);
    if (!writeIntoPlace()) return result_;
    keeping_.written = true;
    if (!live_->write([&] { step(RestoreStep::HalfWritten); }, &error_)) return fail(error_);
    live_.reset();
    copy_.remove();
    step(RestoreStep::Written);
    result_.safetyCopy = keeping_.kept;
    result_.journals = keeping_.journals();
    result_.ok = true;
    return result_;
}

// The chosen file made the copy to be written, beside the database file, while it is the
// restore's alone: copied, its journal played back, checked, and brought to the forms the
// connection keeps and to the current layout. False once the restore has failed.
bool Restore::prepareCopy()
{
    QString &error = error_;
    source_ = openRegularFile(request_.source, &error);
    if (source_ < 0) return failed(error);
    // The header first: a file whose first bytes say it is no database (a large file of zeros)
    // is refused before a byte of it is copied onto the database's disk.
    const QByteArray header = headerOf(source_);
    const QString notADatabase = database_header_refusal(header);
    if (!notADatabase.isEmpty()) return failed(notADatabase + QStringLiteral(": ") + request_.source);
    // The database is the pages its header counts, and no byte behind them: a file padded to a
    // gigabyte is not copied whole onto the database's disk, and becomes no gigabyte there.
    // A save cut short (below) may have left the file longer or shorter than its header says
    // until its journal is played; the journal then says how much of the file it puts back.
    const QString sourceJournal = resolvedPath(request_.source) + QStringLiteral("-journal");
    const bool sourceJournalBeside = QFileInfo::exists(sourceJournal);
    const qint64 counted = DatabaseHeader(header).countedBytes();
    if (!sourceJournalBeside) {
        const QString cutShort = countedPagesRefusal(counted, sizeOf(source_), request_.source);
        if (!cutShort.isEmpty()) return failed(cutShort);
    }
    const qint64 limit = sourceJournalBeside ? std::max(counted, journalOriginalBytes(sourceJournal)) : counted;
    // Beside the database file, on its disk, to be written into it from there; under a name
    // SQLite opens, or not at all.
    if (!copy_.create(database_, mode_, &error, database_)) return failed(error);
    const QString temp = copy_.path();
    if (const QString tooLong = databasePathTooLong(temp); !tooLong.isEmpty()) return failed(tooLong);
    if (!copyInto(source_, request_.source, copy_, temp, &error, limit)) return failed(error);
    ::close(std::exchange(source_, -1));
    // The chosen file is read as the database reads it: a save cut short on the till it comes
    // from left its journal beside it, and the file's pages then hold half of that save. The
    // journal is played back in the copy, never in the chosen file.
    // The journal's name was free when the copy took its own name.
    if (sourceJournalBeside) {
        if (!copyBytes(sourceJournal, journal_, temp + QStringLiteral("-journal"), mode_, &error)) return failed(error);
        if (!playBackJournal(temp, request_.busyMs, &error)) return failed(QStringLiteral("无法读取: ") + error);
        // A journal that was no save cut short (an empty one, another file's) is not played.
        journal_.remove();
    }
    if (!keepCountedPages(copy_, temp, request_.source, &error)) return failed(error);
    step(RestoreStep::Copied);
    const QString refused = check_database(temp, request_.shape);
    if (!refused.isEmpty()) return failed(refused);
    step(RestoreStep::Checked);
    // The copy is made what the file is to be, while it is still the restore's alone: the forms
    // first (the upgrade's statements then find them, as on any connection), then the layout.
    if (!bringCopyToStoredForms(temp, &error) || (request_.upgrade && !request_.upgrade(temp, &error))) {
        result_.upgradeError = error;
        return failed(error);
    }
    step(RestoreStep::Upgraded);
    return true;
}

// The copy is written into the file in the database's place through SQLite (PageWriter), under
// the database's exclusive lock, in one transaction with its journal, whatever stands there.
// Nothing is ever put in the database's place: SQLite finds a database's journal by its name,
// and a program still holding a file that was taken away would take the journal of a save on
// the new one for one a crash left, play it into the old file and delete it. Each turn looks at
// the place as the one before left it; true once the lock is held and the write begun.
bool Restore::writeIntoPlace()
{
    until_ = deadlineIn(request_.busyMs);
    place_ = lookAt(database_);
    for (;;) {
        Turn turn = Turn::Again;
        if (place_ == Place::Missing) turn = makeFile();
        if (turn == Turn::Again && place_ != Place::Missing)
            turn = place_ == Place::Database ? lockDatabase() : lockFileSqliteCannotRead();
        if (turn == Turn::Locked) return true;
        if (turn == Turn::Failed) return false;
    }
}

// Opens the connection the copy is written through (live_) on the file in the database's place;
// false once the restore has failed. No restore takes a file away: one gone from its name since
// the look is another program's doing.
bool Restore::openPlace()
{
    live_.emplace(database_);
    if (live_->opened(&error_)) return true;
    return failed(standsAt(database_) ? error_ : movedAway(database_));
}

// Where nothing stands: a journal lying there is kept, never played into the restored file, and
// an empty file is made to be written into.
Restore::Turn Restore::makeFile()
{
    if (!moveJournals(database_, freeKeptName(safetyCopy_), &keeping_.lone, &error_)) return turnFailed(error_);
    step(RestoreStep::SafetyCopy);
    const int made = ::open(native(database_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_);
    if (made < 0 && errno == EEXIST && take(Move::MadeMeanwhile)) {
        // Another program made a file there since the look (another counter's restore): what
        // stands there now is looked at once more.
        place_ = lookAt(database_);
        return Turn::Again;
    }
    if (made < 0) return turnFailed(QStringLiteral("无法创建数据库文件: ") + database_);
    // Noted as soon as it stands: a restore that fails from here on leaves it there.
    keeping_.madeAt(fileIdOf(made));
    const bool flushed = ::fsync(made) == 0;
    ::close(made);
    if (!flushed) return turnFailed(QStringLiteral("无法创建数据库文件: ") + database_);
    syncFile(QFileInfo(database_).absolutePath());
    place_ = Place::Empty;
    step(RestoreStep::Emptied);
    return Turn::Again;
}

// A file SQLite cannot read and an empty one (found there, or made) are locked before SQLite
// reads a byte of them, kept byte for byte with their journals beside the safety copy, emptied
// when they are not empty, and written into.
Restore::Turn Restore::lockFileSqliteCannotRead()
{
    if (!openPlace()) return Turn::Failed;
    sqlite3 *guard = live_->connection();
    // At its first read SQLite takes a journal beside such a file for a crash's leftover, and
    // plays it back or deletes it. No program works on them, but one may still have them open:
    // the lock keeps its reads out until the copy is written.
    const int rc = lockBeforeReading(guard, until_, waiting_);
    if (rc == SQLITE_BUSY) return turnFailed(busyRefusal(rc));
    if (rc != SQLITE_OK) return turnFailed(QStringLiteral("无法锁定数据库文件: ") + QString::fromUtf8(sqlite3_errstr(rc)));
    if (keeping_.made) {
        // The file this restore made is its own only while it stands there empty: between its
        // create and this lock another counter's restore may have found it, written its backup
        // into it and been told done, and that counter saved since. Such a file is looked at as
        // one that stood there (a database is kept as the safety copy before the write), never
        // written over without a copy.
        place_ = lookThrough(guard, database_);
        if (place_ == Place::Missing) return turnFailed(movedAway(database_));
        if (place_ != Place::Empty) {
            if (!take(Move::MadeWrittenInto)) return turnFailed(writtenInto(database_));
            keeping_.madeFileTakenOver();
            if (place_ == Place::Database) {
                live_.reset();
                return Turn::Again;
            }
        }
    } else if (!moves_.count(Move::Refused) && take(Move::LookAgain)) {
        // A save that was under way at the look may have finished its header, or a file been
        // written into an empty one: what stands there is looked at once more, under the lock.
        place_ = lookThrough(guard, database_);
        if (place_ == Place::Database || place_ == Place::Missing) {
            live_.reset();
            return Turn::Again;
        }
    }
    if (fileHasMoved(guard)) return turnFailed(movedAway(database_));
    // The file from here on, and the journals beside it: what a failed restore finds otherwise
    // when it comes to put them back is another program's doing.
    if (!keeping_.made) keeping_.lockedAt(fileIdAt(database_), besideOf(database_));
    step(RestoreStep::Locked);
    // Kept byte for byte (an empty file as one), with its journals beside it, never played nor
    // deleted: SQLite would play them into the file or, beside an empty one, delete them.
    if (!keeping_.made) {
        if (!keep() || !moveJournals(database_, keeping_.kept, &keeping_.moved, &error_)) return turnFailed(error_);
        step(RestoreStep::SafetyCopy);
    }
    if (place_ == Place::Unreadable) {
        // Emptied where it stands: the same file every program has open, an empty database.
        // Noted once the truncate is done: a file the disk would not cut is as it was.
        sqlite3_file *file = fileOf(guard);
        if (!file || file->pMethods->xTruncate(file, 0) != SQLITE_OK)
            return turnFailed(QStringLiteral("无法写入数据库文件: ") + database_);
        keeping_.emptied = true;
        if (file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) != SQLITE_OK)
            return turnFailed(QStringLiteral("无法写入数据库文件: ") + database_);
        step(RestoreStep::Emptied);
    }
    // The write begins under the lock the connection already holds.
    live_->start(copy_.path());
    const int begun = live_->lock(until_, waiting_);
    if (begun != SQLITE_OK)
        return turnFailed(QStringLiteral("无法写入数据库文件: ") + QString::fromUtf8(sqlite3_errstr(begun)));
    return Turn::Locked;
}

// A database SQLite reads: the write's first step takes the lock, and the file is kept as the
// safety copy, read through that connection under the lock.
Restore::Turn Restore::lockDatabase()
{
    if (!openPlace()) return Turn::Failed;
    sqlite3 *guard = live_->connection();
    // SQLite refused the file the look called a database: from here on it is one it cannot read.
    const auto refusedBySqlite = [&] {
        take(Move::Refused);
        place_ = Place::Unreadable;
        live_.reset();
        return Turn::Again;
    };
    // A database another program put in WAL mode is taken back to the rollback journal, every
    // page of its log put into the file, so that the safety copy holds every save committed
    // before the restore.
    if (DatabaseHeader(headerThrough(guard)).walMode() || standsAt(database_ + QStringLiteral("-wal"))) {
        const int rc = leaveWal(guard, until_, waiting_);
        if ((rc & 0xff) == SQLITE_BUSY) return turnFailed(busyRefusal(rc));
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) return refusedBySqlite();
        if (rc != SQLITE_OK) return turnFailed(sqliteError(guard, "journal_mode"));
    }
    live_->start(copy_.path());
    const int rc = live_->lock(until_, waiting_);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return turnFailed(busyRefusal(rc));
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) return refusedBySqlite();
    if (rc != SQLITE_OK) return turnFailed(QStringLiteral("无法写入数据库文件: ") + QString::fromUtf8(sqlite3_errstr(rc)));
    // Another program put the file in WAL mode between the two: its readers read beside the
    // lock. It is taken back to the rollback journal once more; a program that does so again
    // holds the file in WAL mode, and the restore is refused as by its lock.
    if (DatabaseHeader(headerThrough(guard)).walMode()) {
        if (!take(Move::WalAgain)) return turnFailed(busyRefusal(SQLITE_BUSY));
        live_.reset();
        return Turn::Again;
    }
    if (fileHasMoved(guard)) return turnFailed(movedAway(database_));
    keeping_.lockedAt(fileIdAt(database_), {});
    step(RestoreStep::Locked);
    // A journal a crashed writer left has been rolled back into the file, no other program is
    // between the statements of a commit, and none commits before the pages are written.
    if (!keep()) return turnFailed(error_);
    step(RestoreStep::SafetyCopy);
    return Turn::Locked;
}

// Keeps the file live_ has open as the safety copy, read through that connection's own file
// while it holds the lock.
bool Restore::keep()
{
    if (!safety_.create(safetyCopy_, mode_, &error_, database_)
        || !copyThroughConnection(live_->connection(), safety_, safety_.path(), &error_))
        return false;
    // Beside every copy kept before it, never over one: two restores in one second (two
    // counters, or an operator who at once restores another backup) keep two files.
    return safety_.renameToFreeName(safetyCopy_, &keeping_.kept, &error_);
}

} // namespace

CopyResult restore_database(const RestoreRequest &request) { return Restore(request).run(); }

} // namespace rt
