// The working folder may have any name a folder may have: the start looks at data/points of
// that folder, and the connection opens that file and no other.
#include "app_fixture.h"

#include "support/files.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Copies the harness's working folder (daru.ini, image/, data/) into `to`.
void copy_working_folder(const QString &from, const QString &to)
{
    support::copyTree(from + QStringLiteral("/image"), to + QStringLiteral("/image"));
    support::copyTree(from + QStringLiteral("/data"), to + QStringLiteral("/data"));
    ASSERT_TRUE(QFile::copy(from + QStringLiteral("/daru.ini"), to + QStringLiteral("/daru.ini")));
    ASSERT_TRUE(QFileInfo::exists(to + QStringLiteral("/data/points")));
}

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
        ASSERT_NO_FATAL_FAILURE(copy_working_folder(harness.dir(), here));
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

} // namespace
