// Working folders whose names the program cannot use: one whose name is no UTF-8 text (named in
// another code page), and one so deep that SQLite opens no database in it. The start refuses
// each with a box that says why, and reads or writes nothing in that folder or any other.
#include "app_fixture.h"

#include "runtime/dbcheck.h"
#include "support/files.h"
#include "support/program.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <unistd.h>

namespace {

// Lays out a working folder at `to` (daru.ini, image/, data/points) as the harness made its own,
// its shop named `shop` (as the harness named it when none is given).
void lay_out_working_folder(const support::Harness &harness, const QString &to, const char *shop = nullptr)
{
    ASSERT_NO_FATAL_FAILURE(apptest::copy_working_folder(harness.dir(), to));
    if (shop) {
        ASSERT_NO_FATAL_FAILURE(apptest::prepare_database(
            to + QStringLiteral("/data/points"), QStringLiteral("update xtcs set name = '%1'").arg(QString::fromUtf8(shop))));
    }
}

// A folder was unpacked from an archive made elsewhere: its name, 积分店, is in the legacy code
// page (GB18030), no UTF-8 text. Read as text, each of those bytes would become the replacement
// character, and a folder of that name stands beside it, another shop's. The start refuses the
// folder in a box that names it, its bad bytes shown as \xNN, and neither folder is read from or
// written to: no other shop's database is opened, and no standing database is called missing.
TEST(UnusableFolders, AFolderNamedInAnotherCodePageIsRefusedAndNoOtherFolderIsTouched)
{
    support::Harness harness;
    apptest::drop_connection();
    reset_globals();
    const QString staging = harness.path(QStringLiteral("staging"));
    ASSERT_NO_FATAL_FAILURE(lay_out_working_folder(harness, staging, "本店"));
    const auto own = support::treeFiles(staging);
    const QByteArray legacy = QFile::encodeName(harness.dir()) + "/\xBB\xFD\xB7\xD6\xB5\xEA";
    ASSERT_EQ(::rename(QFile::encodeName(staging).constData(), legacy.constData()), 0);
    const QString readAsText = QFile::decodeName(legacy);
    ASSERT_NE(QFile::encodeName(readAsText), legacy);
    ASSERT_NO_FATAL_FAILURE(lay_out_working_folder(harness, readAsText, "别家店"));
    const auto others = support::treeFiles(readAsText);
    ASSERT_EQ(::chdir(legacy.constData()), 0);

    harness.answer_next(QStringLiteral("数据库连接失败"), rt::Ok);
    harness.start([] {
        the_application().create();
        the_application().open(QString());
    });

    ASSERT_TRUE(QDir::setCurrent(harness.dir()));
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].text.toStdString(),
              ("请与管理员联系。错误号:-1\r\n错误原因:工作文件夹的名称不是UTF-8文本，程序无法用这个名称找到其中的文件: "
               + harness.dir() + "/\\xBB\\xFD\\xB7\\xD6\\xB5\\xEA\r\n请将文件夹改用UTF-8文本的名称后再启动程序。")
                  .toStdString());
    EXPECT_TRUE(harness.opened().empty());
    EXPECT_TRUE(harness.run_ended());
    EXPECT_FALSE(rt::sqlca().isConnected());
    EXPECT_EQ(support::treeChanges(others, support::treeFiles(readAsText)), "") << "in the other shop's folder";
    ASSERT_EQ(::rename(legacy.constData(), QFile::encodeName(staging).constData()), 0);
    EXPECT_EQ(support::treeChanges(own, support::treeFiles(staging)), "") << "in the working folder";
    apptest::drop_connection();
}

// A working folder so deep that the path of data/points is one byte longer than SQLite opens: the
// start says the path is too long, never that the file cannot be read now or is no database; one
// byte less, and it logs in.
TEST(UnusableFolders, ADatabasePathLongerThanSqliteOpensIsToldAsTooLong)
{
    support::Harness harness;
    const int longest = rt::longestDatabasePath();
    ASSERT_GT(longest, 0);
    const QString base = QFileInfo(harness.dir()).canonicalFilePath();
    for (const int length : {longest, longest + 1}) {
        SCOPED_TRACE(length);
        apptest::drop_connection();
        reset_globals();
        const QString here =
            support::folderWithPathOfLength(base + QStringLiteral("/deep%1").arg(length), QStringLiteral("/data/points"), length);
        ASSERT_EQ(QFile::encodeName(here + QStringLiteral("/data/points")).size(), length);
        ASSERT_NO_FATAL_FAILURE(lay_out_working_folder(harness, here));
        const auto before = support::treeFiles(here + QStringLiteral("/data"));
        ASSERT_TRUE(QDir::setCurrent(here));
        const QString shown = support::what_the_start_shows(harness);
        ASSERT_TRUE(QDir::setCurrent(harness.dir()));
        if (length == longest) {
            EXPECT_EQ(shown.toStdString(), "");
        } else {
            EXPECT_EQ(shown.toStdString(),
                      QStringLiteral("数据库连接失败 / 请与管理员联系。错误号:-1\r\n错误原因:数据库文件的路径太长(%1 字节，最长 "
                                     "%2 字节)，无法打开: %3/data/points")
                          .arg(length)
                          .arg(longest)
                          .arg(here)
                          .toStdString());
            EXPECT_EQ(support::treeChanges(before, support::treeFiles(here + QStringLiteral("/data"))), "");
        }
    }
    apptest::drop_connection();
}

} // namespace
