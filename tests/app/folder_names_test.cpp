// The working folder may have any name a folder may have: the start looks at data/points of
// that folder, and the connection opens that file and no other; the settings are that
// folder's daru.ini, and the program comes back to that folder after a copy.
#include "app_fixture.h"

#include "core/settings.h"
#include "runtime/profile.h"
#include "settings/w_backup.h"
#include "settings/w_setup.h"
#include "support/files.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Each folder name, most with another shop's database where a connection that read the connect
// string otherwise would go (the name cut at its first semicolon or quote, or each backslash
// taken for a slash): the start must neither refuse the folder's sound file nor work on that
// other one.
TEST(FolderNames, TheStartLooksAtAndOpensTheWorkingFoldersOwnDatabase)
{
    const struct {
        const char *folder;
        const char *elsewhere;   // the other shop's database, beside the folder; nullptr: none
    } cases[] = {
        {"o'brien", "o"},
        {"shop;1", "shop"},
        {"a\\b", "a/b/data/points"},
        {"x;DBQ=y'", "x"},
        {"mine;it's", nullptr},
        {"shop 1", nullptr},
        {"a#b?c%41&mode=ro", nullptr},
        {"积分店", nullptr},
    };
    for (const auto &c : cases) {
        const QString folder = QString::fromUtf8(c.folder);
        SCOPED_TRACE(c.folder);
        support::Harness harness;
        const QString here = harness.path(folder);
        ASSERT_NO_FATAL_FAILURE(apptest::copy_working_folder(harness.dir(), here));
        ASSERT_NO_FATAL_FAILURE(apptest::prepare_database(here + "/data/points", "update xtcs set name = '本店'"));
        QByteArray other;
        const QString otherFile = c.elsewhere ? harness.path(QString::fromUtf8(c.elsewhere)) : QString();
        if (c.elsewhere) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(otherFile).path()));
            ASSERT_TRUE(QFile::copy(harness.database(), otherFile));
            ASSERT_NO_FATAL_FAILURE(apptest::prepare_database(otherFile, "update xtcs set name = '别家店'"));
            other = support::readFile(otherFile);
        }
        ASSERT_TRUE(QDir::setCurrent(here));

        harness.start([] {
            the_application().create();
            the_application().open(QString());
        });

        EXPECT_TRUE(harness.boxes().empty());
        EXPECT_TRUE(harness.is_open(QStringLiteral("w_login")));
        EXPECT_EQ(g_dbname.toStdString(), (QDir::currentPath() + QStringLiteral("/data/points")).toStdString());
        // The file the start looked at is the file the connection opens: one name for both.
        EXPECT_EQ(rt::sqlca().databaseFile().toStdString(), g_dbname.toStdString());
        QString shop;
        rt::sqlca().select_into(QStringLiteral("select name from xtcs"), {}, {&shop});
        EXPECT_EQ(rt::sqlca().sqlcode, 0) << rt::sqlca().sqlerrtext.toStdString();
        EXPECT_EQ(shop.trimmed().toStdString(), "本店");
        apptest::drop_connection();
        if (c.elsewhere) {
            EXPECT_TRUE(support::readFile(otherFile) == other) << "the other shop's database was written";
        }
    }
}

// On this system a backslash is an ordinary character of a folder's name. In a working folder
// whose name holds backslashes the program reads and writes its own daru.ini, and a backup from
// the settings hub leaves it in its own folder; the folder with a slash for each backslash,
// which holds a daru.ini and pictures of its own, stays byte for byte as it was.
TEST(FolderNames, ABackslashInTheWorkingFoldersNameIsNoSeparator)
{
    const struct {
        const char *folder;
        const char *slashed;   // the folder's name with a slash for each backslash
    } cases[] = {
        {"a\\b", "a/b"},
        {"\\lead", "lead"},
        {"trail\\", "trail"},
        {"x\\\\y", "x/y"},
        {"a\\b\\c", "a/b/c"},
        {"积分\\店", "积分/店"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        support::Harness harness;
        const QString here = harness.path(QString::fromUtf8(c.folder));
        ASSERT_NO_FATAL_FAILURE(apptest::copy_working_folder(harness.dir(), here));
        ASSERT_TRUE(support::writeFile(here + "/daru.ini", "[SHOW]\r\nLsCycle=7\r\n"));
        const QString slashed = harness.path(QString::fromUtf8(c.slashed));
        support::copyTree(harness.dir() + "/image", slashed + "/image");
        ASSERT_TRUE(support::writeFile(slashed + "/daru.ini", "[SHOW]\r\nLsCycle=3\r\n"));
        const auto planted = support::treeFiles(slashed);
        const QString backups = harness.path("bak");
        ASSERT_TRUE(QDir().mkpath(backups));
        ASSERT_TRUE(QDir::setCurrent(here));
        const QString working = QDir::currentPath();

        harness.start([] {
            the_application().create();
            the_application().open(QString());
        });
        ASSERT_TRUE(harness.is_open(QStringLiteral("w_login")));
        EXPECT_EQ(read_setting(ini::LsCycle).toStdString(), "7");

        w_setup &hub = harness.open<w_setup>();
        hub.cb_8.click();
        auto *backup = dynamic_cast<w_backup *>(harness.window(QStringLiteral("w_backup")));
        ASSERT_TRUE(backup);
        harness.answer_dialog(backups);
        harness.answer_next(QStringLiteral("备份数据库"), rt::Ok);
        backup->cb_1.click();

        ASSERT_FALSE(harness.boxes().empty());
        EXPECT_EQ(harness.boxes().back().text.toStdString(), "备份数据库文件成功!");
        // The folder the operator chose is remembered in the working folder's own daru.ini.
        const rt::IniFile own = rt::IniFile::fromText(QString::fromUtf8(support::readFile(here + "/daru.ini")));
        EXPECT_EQ(own.value(QStringLiteral("BACKUP_WRING"), QStringLiteral("DIRECTORY")).toStdString(),
                  backups.toStdString());
        EXPECT_EQ(QDir::currentPath().toStdString(), working.toStdString());
        EXPECT_EQ(support::treeChanges(planted, support::treeFiles(slashed)), "");
        apptest::drop_connection();
    }
}

} // namespace
