// Statement texts of the system's SQL as they meet SQLite: mapped, prepared, their values
// bound by the date rules, run (a bounded number of steps) and their columns read, the exact
// money aggregates included.
#include "fuzz_support.h"
#include "runtime/accesssql.h"
#include "runtime/runtimeerror.h"
#include "runtime/transaction.h"

#include <sqlite3.h>

namespace {

// Opened once per process and shared by every input: an in-memory database with the system's SQL
// functions registered, ATTACH and DETACH denied, and two tables seeded with edge values (a large
// currency balance, 1e300, a short-form date text). Failures of the seeding statements are not
// checked.
sqlite3 *database()
{
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        // Without a database no input can run, so the process stops here.
        if (sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK)
            __builtin_trap();
        rt::accesssql::registerFunctions(h);
        // No statement reaches a file.
        sqlite3_set_authorizer(h, [](void *, int action, const char *, const char *, const char *, const char *) {
            return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
        }, nullptr);
        for (const char *sql : {
                 "CREATE TABLE lsz (lsh INTEGER PRIMARY KEY AUTOINCREMENT, rq datetime, user_id varchar(6), fse currency, ye currency, bz tinyint)",
                 "CREATE TABLE sell_user (id char(6), name varchar(10), pwd varchar(10), shengri datetime, ye currency)",
                 "INSERT INTO lsz (rq, user_id, fse, ye, bz) VALUES ('2012-06-23 10:00:00', '000001', 0.1, 922337203685477, 1)",
                 "INSERT INTO lsz (rq, user_id, fse, ye, bz) VALUES ('2012-06-24', '000002', -0.3, 1e300, 0)",
                 "INSERT INTO sell_user VALUES ('000001', '张三', '1980-5-17', '1980-05-17', 12.5)"})
            sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
        return h;
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Inputs over 4096 bytes are skipped.
    if (size > 4096) return 0;
    const QString text = fuzz::text(data, size);
    QString norm;
    (void)rt::accesssql::normaliseDateText(text, &norm);
    (void)rt::accesssql::mapType(text);
    (void)rt::accesssql::isMoneyType(text);
    // A text the mapper refuses (non-empty error) or maps to nothing to run stops here, before
    // SQLite.
    const rt::accesssql::Mapped m = rt::accesssql::map(text);
    if (!m.error.isEmpty() || m.noop) return 0;
    sqlite3 *db = database();
    // Whatever the input's statements write is undone at the end, so every input meets the same
    // seeded tables.
    sqlite3_exec(db, "SAVEPOINT fuzz", nullptr, nullptr, nullptr);
    int steps = 0;
    // SQLite calls the handler every 1000 instructions, and the counter is shared by all
    // statements of this input: the 201st call returns 1 and interrupts the running statement, so
    // one input runs about 200,000 instructions at most.
    sqlite3_progress_handler(db, 1000, [](void *n) { return ++*static_cast<int *>(n) > 200 ? 1 : 0; }, &steps);
    const QByteArray utf8 = m.sql.toUtf8();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        // A prepare error ends the input; so does a null statement that consumed nothing, which
        // would otherwise loop forever. Blank or comment-only text yields a null statement with
        // `next` moved on, and is skipped.
        if (sqlite3_prepare_v2(db, tail, int(end - tail), &stmt, &next) != SQLITE_OK || (!stmt && next == tail)) break;
        tail = next;
        if (!stmt) continue;
        rt::Params params;
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const char *name = sqlite3_bind_parameter_name(stmt, i);
            // ":d" and "@d" give key "d"; an unnamed "?" gives an empty key.
            const QString key = name && name[1] ? QString::fromUtf8(name + 1) : QString();
            // Odd positions get the short date text, even ones the money value of -5 units, so
            // both binding paths are reached.
            params.emplace_back(key, i % 2 ? rt::Value(QStringLiteral("1980-5-17")) : rt::Value(rt::Decimal::fromUnits(-5)));
        }
        QString error;
        // A refused bind skips stepping but still reaches the finalize below.
        if (rt::Transaction::bind(stmt, params, &error)) {
            for (int rows = 0; rows < 100 && sqlite3_step(stmt) == SQLITE_ROW; ++rows) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    // Only the runtime error is caught; any other exception escapes to the fuzzer.
                    try { (void)rt::Transaction::columnValue(stmt, c).toString(); } catch (const rt::RuntimeError &) {}
                }
            }
        }
        sqlite3_finalize(stmt);
    }
    // The handler is removed first so the rollback itself cannot be interrupted.
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_exec(db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
    return 0;
}
