#pragma once
// A run of the application in a working folder of its own: the harness lays out daru.ini,
// image/ and the delivered database; start() raises the application's open event.
#include "core/globals.h"
#include "app/mossgate.h"
#include "runtime/transaction.h"
#include "support/files.h"
#include "support/harness.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

namespace apptest {

// Runs statements on the database file before the application starts.
inline void prepare_database(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Copies the working folder `from` (daru.ini, image/, data/) into `to`.
inline void copy_working_folder(const QString &from, const QString &to)
{
    support::copyTree(from + QStringLiteral("/image"), to + QStringLiteral("/image"));
    support::copyTree(from + QStringLiteral("/data"), to + QStringLiteral("/data"));
    ASSERT_TRUE(QFile::copy(from + QStringLiteral("/daru.ini"), to + QStringLiteral("/daru.ini")));
    ASSERT_TRUE(QFileInfo::exists(to + QStringLiteral("/data/points")));
}

// Drops the connection a test left so that the next test connects to its own folder.
inline void drop_connection()
{
    rt::Transaction &sqlca = rt::sqlca();
    if (sqlca.isConnected()) {
        sqlca.rollback();
        sqlca.disconnect();
    }
    sqlca.database.clear();
    sqlca.dbparm.clear();
}

class AppRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        drop_connection();
        reset_globals();
    }
    void TearDown() override
    {
        drop_connection();
    }

    // The application's start: create and open events under the runtime's run-end rule.
    void start()
    {
        harness.start([] {
            the_application().create();
            the_application().open(QStringLiteral("ignored --options"));
        });
    }

    QString committed(const char *sql) const { return support::committedValue(harness.database(), sql); }

    // Connects sqlca to `file` (the delivered database when none is named) without starting
    // the application.
    void connect_to(const QString &file = QString())
    {
        rt::sqlca().database = file.isEmpty() ? harness.database() : file;
        rt::sqlca().connect();
        ASSERT_EQ(rt::sqlca().sqlcode, 0) << rt::sqlca().sqlerrtext.toStdString();
    }

    support::Harness harness;
};

} // namespace apptest
