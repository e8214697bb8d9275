/*
 * Holds the steps the settings tests share: seeding members and journals, turning a database file
 * into an older release, growing it with bulk journal rows, spoiling its header, capping file
 * size, capturing a held save's journal, and checking a copy for consistency. Poster forks a child
 * that commits postings through SQLite alone until killed. Its constructor reads the starting row
 * count, drops the program's connection across the fork and restores it in the parent.
 * wait_for_postings then polls that count, and stop (also run by the destructor) kills and reaps
 * the child.
 */
#include "settings_fixture.h"

#include "app/check_table.h"
#include "runtime/dbcopy.h"
#include "support/waits.h"

#include <QThread>
#include <chrono>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace settingstest {

void two_members_with_journals()
{
    for (const char *id : {"000001", "000002"}) {
        support::member(id).set("ye", rt::Decimal(100)).insert();
        support::journal(id).set("fse", rt::Decimal(100)).set("ye", rt::Decimal(100)).insert();
    }
}

QString as_an_older_release(const QString &file)
{
    // The statements run as one script. The dropped columns, tables and indexes are what the
    // schema upgrade adds back.
    return support::executeRaw(file, "ALTER TABLE sell_user DROP COLUMN zjlx; ALTER TABLE sell_user DROP COLUMN zjhm; "
                             "ALTER TABLE sell_user DROP COLUMN srlx; ALTER TABLE sell_user DROP COLUMN valid; "
                             "ALTER TABLE sell_user DROP COLUMN changshengri; ALTER TABLE sell_user DROP COLUMN dgy; "
                             "ALTER TABLE sell_user DROP COLUMN bm; ALTER TABLE jfdhsp DROP COLUMN dhspsl; "
                             "ALTER TABLE jfsp DROP COLUMN jfspsl; ALTER TABLE oper DROP COLUMN prems; "
                             "ALTER TABLE xtcs DROP COLUMN cardlen; DROP TABLE autopoints; DROP TABLE sell_kmye; "
                             "DROP TABLE sell_js; DROP TABLE sell_kmmxz; DROP TABLE his_lsz; DROP TABLE sell_temp; "
                             "DROP INDEX idx_lsz_user_id; DROP INDEX idx_lsz_rq");
}

QString with_journal_rows(const QString &file, int rows)
{
    // The recursive CTE yields 1..rows. printf('%.60d', i) pads each mark to 60 digits, so 7
    // becomes 59 zeros and a 7, which makes every row large.
    const QByteArray sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                           + QByteArray::number(rows)
                           + ") INSERT INTO lsz (rq, tsncode, user_id, user_name, jfsp) "
                             "SELECT '2013-03-05 09:00:00', 2, '000001', 'x', printf('%.60d', i) FROM n";
    return support::executeRaw(file, sql.constData());
}

const QByteArray kStrayText = QByteArrayLiteral("卡号,姓名,积分\r\n000001,x,25\r\n");

// The first kStrayText.size() bytes are overwritten in place, so a buffer longer than the text
// keeps its length.
QByteArray text_over_the_header(QByteArray bytes) { return bytes.replace(0, kStrayText.size(), kStrayText); }

void room_for(rlim_t bytes)
{
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    // _exit leaves without running exit handlers, which is fitting for a forked child.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
}

QByteArray journal_of_a_save_held(const QString &database)
{
    sqlite3 *db = nullptr;
    QByteArray journal;
    // BEGIN plus the UPDATE makes SQLite write the rollback journal. It is read while the
    // transaction is still open, and the ROLLBACK after it removes it.
    if (sqlite3_open(QFile::encodeName(database).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, "BEGIN; UPDATE xtcs SET name = 'held'", nullptr, nullptr, nullptr) == SQLITE_OK)
        journal = support::readFile(database + "-journal");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return journal;
}

QString inconsistency(const QString &file)
{
    // Balances are compared only once the file passes the integrity check.
    if (support::committedValue(file, "PRAGMA integrity_check") != "ok") return QStringLiteral("not whole: ") + file;
    // Counts members whose balance differs from the ye of their journal row with the highest lsh.
    // A member with no journal row gives NULL and is not counted.
    const QString wrong = support::committedValue(
        file, "select count(*) from sell_user u where u.ye <> (select l.ye from lsz l where l.user_id = u.id "
              "order by l.lsh desc limit 1)");
    if (wrong != "0") return QStringLiteral("%1 balances differ from their newest journal row in %2").arg(wrong, file);
    return {};
}

namespace {

// The committed journal rows of `database`; -1 when it cannot be read. The read waits its turn
// between the other program's saves (which follow one another with hardly a pause), so that
// it reads even when the program runs slowly (under valgrind, say).
long journal_rows(const QString &database)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    long rows = -1;
    // The file is opened read-only with a stretched busy timeout. rows stays -1 if any step fails.
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_busy_timeout(db, support::wait_ms(1000)) == SQLITE_OK
        && sqlite3_prepare_v2(db, "select count(*) from lsz", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        rows = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The posting program: runs in the child process only, through SQLite alone.
[[noreturn]] void post_until_killed(const QByteArray &database)
{
    sqlite3 *db = nullptr;
    // With no database to post to, the child ends with status 2.
    if (sqlite3_open_v2(database.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(2);
    sqlite3_busy_timeout(db, support::wait_ms(20000));
    for (long i = 0;; ++i) {
        // Odd i adds 1 to member 000001 and even i adds 2 to 000002. Each journal row takes the
        // balance after its update, so inconsistency() holds after every commit. BEGIN IMMEDIATE
        // takes the write lock before any statement, so a wait happens at the start.
        const char *post = (i % 2) ? "BEGIN IMMEDIATE;"
                                     "UPDATE sell_user SET ye = ye + 1 WHERE id = '000001';"
                                     "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye) VALUES "
                                     "('2013-03-05 09:00:00', 2, '000001', 'x', 1, "
                                     "(SELECT ye FROM sell_user WHERE id = '000001'));"
                                     "COMMIT;"
                                   : "BEGIN IMMEDIATE;"
                                     "UPDATE sell_user SET ye = ye + 2 WHERE id = '000002';"
                                     "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye) VALUES "
                                     "('2013-03-05 09:00:00', 2, '000002', 'x', 2, "
                                     "(SELECT ye FROM sell_user WHERE id = '000002'));"
                                     "COMMIT;";
        // A failed post is rolled back so that the next BEGIN does not start inside an open
        // transaction.
        if (sqlite3_exec(db, post, nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // A counter's postings come one after another, not as one unbroken write.
        usleep(2000);
    }
}

} // namespace

// start_rows_ is read before the fork, so wait_for_postings counts only rows committed afterwards.
Poster::Poster(const QString &database) : database_(database), start_rows_(journal_rows(database))
{
    const QByteArray path = QFile::encodeName(database);
    // No connection may cross the fork: SQLite keeps its view of the file's locks per process.
    rt::Transaction &sqlca = rt::sqlca();
    // The connection is reopened only if it was open before.
    const bool connected = sqlca.isConnected();
    if (connected) sqlca.disconnect();
    pid_ = fork();
    if (pid_ == 0) post_until_killed(path);
    if (connected) sqlca.connect();
}

Poster::~Poster() { stop(); }

bool Poster::wait_for_postings(int n) const
{
    // The 30 s deadline is stretched by wait_ms, and the count is polled every 10 ms.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(support::wait_ms(30000));
    while (std::chrono::steady_clock::now() < until) {
        if (journal_rows(database_) >= start_rows_ + n) return true;
        QThread::msleep(10);
    }
    return false;
}

void Poster::stop()
{
    // pid_ is -1 after a failed fork or an earlier stop, so the destructor's stop does nothing
    // then.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    // waitpid reaps the child, so it is gone before the test reads the files.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace settingstest
