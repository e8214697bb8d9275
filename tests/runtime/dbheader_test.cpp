// The first page of a database file read as SQLite reads it: for each header a table row
// builds, what the reader says (reads, writes, WAL mode, the pages it counts) is what the
// installed SQLite does with the file, and what the restore's look and its refusal of a chosen
// file make of it follows from the same facts.
#include "runtime/database_shape.h"
#include "runtime/dbheader.h"
#include "runtime/dbplace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A database of one table of a few pages, of `pageSize` bytes a page with `reserved` bytes
// kept at each page's end; "" when it was made, else SQLite's words.
std::string make_database(const QString &file, int pageSize, int reserved)
{
    sqlite3 *db = nullptr;
    std::string error;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK) {
        const std::string size = "PRAGMA page_size = " + std::to_string(pageSize);
        if (reserved) sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
        if (sqlite3_exec(db, size.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_exec(db,
                            "CREATE TABLE t (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 200) INSERT INTO t SELECT printf('%.60d', i) FROM n",
                            nullptr, nullptr, nullptr)
                   != SQLITE_OK)
            error = sqlite3_errmsg(db);
    } else {
        error = "cannot open";
    }
    sqlite3_close(db);
    return error;
}

// What the installed SQLite does with `file`: reads its schema, writes a table into it, and in
// which journal mode.
struct SQLiteSays {
    bool reads = false;
    bool writes = false;
    bool wal = false;
};

SQLiteSays what_sqlite_does(const QString &file)
{
    SQLiteSays says;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        says.reads = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_stmt *mode = nullptr;
        if (says.reads && sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK
            && sqlite3_step(mode) == SQLITE_ROW)
            says.wal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0)), "wal") == 0;
        sqlite3_finalize(mode);
        says.writes = says.reads && sqlite3_exec(db, "CREATE TABLE written (x)", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return says;
}

void put32(QByteArray &bytes, int at, quint32 value) { qToBigEndian<quint32>(value, bytes.data() + at); }

TEST(DatabaseHeader, ReadsEachFactAsTheInstalledSQLite)
{
    const struct {
        const char *what;
        int pageSize;
        int reserved;
        std::function<void(QByteArray &)> patch;   // of the whole file
        bool reads, writes, wal;
        bool counted;   // the header's page count is trusted (the file's bytes are those pages)
    } cases[] = {
        {"a database as the program writes it", 4096, 0, [](QByteArray &) {}, true, true, false, true},
        {"write version 2, read version 1", 4096, 0, [](QByteArray &f) { f[18] = 2; }, true, true, false, true},
        {"read version 2: WAL mode", 4096, 0, [](QByteArray &f) { f[19] = 2; }, true, true, true, true},
        {"both versions 2: WAL mode", 4096, 0, [](QByteArray &f) { f[18] = f[19] = 2; }, true, true, true, true},
        {"versions 0", 4096, 0, [](QByteArray &f) { f[18] = f[19] = 0; }, true, true, false, true},
        {"write version 3: read, never written", 4096, 0, [](QByteArray &f) { f[18] = 3; }, true, false, false, true},
        {"read version 3: not read", 4096, 0, [](QByteArray &f) { f[19] = 3; }, false, false, false, false},
        {"pages of 65536 bytes, written as 1", 65536, 0, [](QByteArray &) {}, true, true, false, true},
        {"pages of 512 bytes", 512, 0, [](QByteArray &) {}, true, true, false, true},
        {"480 usable bytes a page", 512, 32, [](QByteArray &) {}, true, true, false, true},
        {"479 usable bytes a page", 512, 32, [](QByteArray &f) { f[20] = 33; }, false, false, false, false},
        {"a page size of 256", 512, 0, [](QByteArray &f) { f[16] = 1, f[17] = 0; }, false, false, false, false},
        {"a page size of no power of two", 4096, 0, [](QByteArray &f) { f[16] = 0x0f, f[17] = 0xa0; }, false, false,
         false, false},
        {"another payload fraction", 4096, 0, [](QByteArray &f) { f[21] = 65; }, false, false, false, false},
        {"another mark", 4096, 0, [](QByteArray &f) { f[14] = '4'; }, false, false, false, false},
        {"the mark and no more", 4096, 0, [](QByteArray &f) { f.truncate(16); }, false, false, false, false},
        {"a counter apart from version-valid-for: pages by the file's size", 4096, 0,
         [](QByteArray &f) { put32(f, 92, qFromBigEndian<quint32>(f.constData() + 24) + 1); }, true, true, false,
         false},
        {"a page count beyond the file", 4096, 0, [](QByteArray &f) { put32(f, 28, quint32(f.size() / 4096 + 1)); },
         false, false, false, true},
        {"the last page cut short: a page all the same", 4096, 0, [](QByteArray &f) { f.chop(100); }, true, true,
         false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("db");
        ASSERT_EQ(make_database(file, c.pageSize, c.reserved), "");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        c.patch(bytes);
        ASSERT_TRUE(f.seek(0) && f.write(bytes) == bytes.size() && f.resize(bytes.size()));
        f.close();

        const SQLiteSays sqlite = what_sqlite_does(file);
        EXPECT_EQ(sqlite.reads, c.reads) << "the installed SQLite";
        EXPECT_EQ(sqlite.writes, c.writes) << "the installed SQLite";
        EXPECT_EQ(sqlite.wal, c.wal) << "the installed SQLite";

        const rt::DatabaseHeader header(bytes.left(rt::DatabaseHeader::kSize));
        const qint64 counted = header.countedBytes();
        // SQLite's count of the file's pages: a part of a page at its end is one.
        const qint64 pageSize = std::max<qint64>(header.pageSize(), 1);
        const bool countsFit = counted <= (bytes.size() + pageSize - 1) / pageSize * pageSize;
        EXPECT_EQ(header.readable() && countsFit, c.reads);
        EXPECT_EQ(header.writable() && countsFit, c.writes);
        EXPECT_EQ(header.walMode(), c.wal);
        EXPECT_EQ(counted != 0, c.counted);
        if (counted != 0 && counted <= bytes.size()) {
            EXPECT_EQ(counted, bytes.size());
        }
        // The restore's look writes into a file the way SQLite writes it ...
        EXPECT_EQ(rt::dbfile::placeOf(bytes.left(100), bytes.size(), false)
                      == rt::dbfile::Place::Database,
                  c.writes);
        // ... and takes a chosen file SQLite writes, in the rollback journal, whole.
        if (countsFit) {
            EXPECT_EQ(rt::database_header_refusal(bytes.left(100)).isEmpty(), c.writes && !c.wal);
        }
    }
}

} // namespace
