/*
 * Checks support::Harness. Each one moves the test into a fresh working folder holding the
 * delivered files. On leaving scope it returns to the old folder, removes the new one, and clears
 * the message parameter and the fixed clock. Also checks that createDatabase runs scripts and
 * throws on bad SQL.
 */
#include "runtime/clock.h"
#include "runtime/message.h"
#include "runtime/profile.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TEST(Harness, GivesEachTestItsOwnWorkingFolderAndRestoresTheOldOne)
{
    const QString before = QDir::currentPath();
    QString dir;
    {
        support::Harness harness;
        dir = harness.dir();
        // The current path comes back resolved, so the folder is compared in its canonical form.
        EXPECT_EQ(QDir::currentPath(), QDir(dir).canonicalPath());
        // The delivered settings file and pictures are there when the project carries them.
        EXPECT_EQ(QFile::exists("daru.ini"), QFile::exists(POINTS_SOURCE_DIR "/resources/daru.ini"));
        EXPECT_EQ(QDir("image").exists(), QDir(POINTS_SOURCE_DIR "/resources/image").exists());
        EXPECT_EQ(QFile::exists("data/points"), QFile::exists(POINTS_SOURCE_DIR "/resources/schema.sql"));
        // This is set inside the scope so that the check after it shows the harness clearing it.
        rt::message().StringParm = "insert_ok";
    }
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_FALSE(QDir(dir).exists());
    EXPECT_EQ(rt::message().StringParm, "");
    // The real clock is back.
    EXPECT_GE(rt::today().year(), 2024);
}

TEST(Harness, CreatesADatabaseFromScripts)
{
    support::Harness harness{support::Options{false, false}};
    QFile schema("s.sql");
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.write("create table oper (id text primary key, name text);\n"
                 "insert into oper values ('9999', '系统管理员');\n");
    schema.close();
    support::createDatabase(harness.path("data/points"), {"s.sql"});
    sqlite3 *db = nullptr;
    // The relative path reaches the database because the harness made its folder the current one.
    ASSERT_EQ(sqlite3_open("data/points", &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select name from oper where id = '9999'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))), "系统管理员");
    sqlite3_finalize(st);
    sqlite3_close(db);
    QFile bad("bad.sql");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The misspelt keyword makes the script fail, which createDatabase reports by throwing.
    bad.write("create tabel x;");
    bad.close();
    EXPECT_THROW(support::createDatabase(harness.path("data/other"), {"bad.sql"}), std::runtime_error);
}

} // namespace
