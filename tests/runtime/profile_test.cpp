#include "runtime/profile.h"
#include "support/files.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const char *const kIni =
    "; 积分系统设置\r\n"
    "[SHOW]\r\n"
    "LsCycle = 2\r\n"
    "Valid=1\r\n"
    "\r\n"
    "[sms setup]\r\n"
    "User=商户一号\r\n"
    "Empty=\r\n"
    "Url=http://x/?a=b\r\n"
    "Quoted=\" a b \"\r\n";

class Profile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(support::writeFile(file, kIni)); }
    support::Harness harness{support::Options{false, false}};
    QString file = harness.path("daru.ini");
};

TEST_F(Profile, Reads)
{
    struct Case { const char *section, *key, *expected; };
    const Case cases[] = {
        {"SHOW", "LsCycle", "2"},          // blanks around the value are not part of it
        {"show", "lscycle", "2"},          // names compare without regard to case
        {"SMS Setup", "USER", "商户一号"},  // UTF-8
        {"SMS Setup", "Empty", ""},        // an empty value is a value, not the default
        {"SMS Setup", "Url", "http://x/?a=b"},
        {"SMS Setup", "Quoted", " a b "},
        {"SHOW", "Missing", "dflt"},
        {"NOSECTION", "Valid", "dflt"},
        {"SHOW", "User", "dflt"},          // a key of another section
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(rt::ProfileString(file, QString::fromUtf8(c.section), QString::fromUtf8(c.key), "dflt"),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(rt::ProfileString(harness.path("none.ini"), "SHOW", "Valid", ""), "");
    EXPECT_EQ(rt::ProfileInt(file, "SHOW", "Valid", 7), 1);
    EXPECT_EQ(rt::ProfileInt(file, "SMS Setup", "User", 7), 7);
}

TEST_F(Profile, WritingChangesOnlyItsLineAndKeepsTheRest)
{
    ASSERT_EQ(rt::SetProfileString(file, "show", "VALID", "0"), 1);
    EXPECT_EQ(support::readFile(file), QByteArray(kIni).replace("Valid=1", "Valid=0"));
}

TEST_F(Profile, WritingAddsMissingKeysAtTheEndOfTheirSectionAndMissingSectionsAtTheEnd)
{
    ASSERT_EQ(rt::SetProfileString(file, "SHOW", "AutoPoints", "1"), 1);
    ASSERT_EQ(rt::SetProfileString(file, "BACKUP_WRING", "WringDate", "2025-06-15"), 1);
    const QByteArray expected = QByteArray(kIni)
                                    .replace("Valid=1\r\n", "Valid=1\r\nAutoPoints=1\r\n")
                                    .append("\r\n[BACKUP_WRING]\r\nWringDate=2025-06-15\r\n");
    EXPECT_EQ(support::readFile(file), expected);
    EXPECT_EQ(rt::ProfileString(file, "backup_wring", "wringdate", ""), "2025-06-15");
}

TEST_F(Profile, WritingCreatesAMissingFile)
{
    const QString fresh = harness.path("fresh.ini");
    ASSERT_EQ(rt::SetProfileString(fresh, "CARD", "TYPE", "三晶、索利克"), 1);
    EXPECT_EQ(rt::ProfileString(fresh, "CARD", "TYPE", ""), "三晶、索利克");
}

// The file comes to hold the FTP and proxy passwords: one that a write creates is readable by
// its owner alone, whatever the umask; one that exists keeps the permissions it has.
TEST_F(Profile, AFileAWriteCreatesIsReadableByItsOwnerAloneAndAnOtherKeepsItsPermissions)
{
    const auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    const mode_t umaskBefore = ::umask(022);
    const QString fresh = harness.path("fresh.ini");
    ASSERT_EQ(rt::SetProfileString(fresh, "FTP Setup", "PassWord", "x"), 1);
    EXPECT_EQ(mode(fresh), 0600u);
    ASSERT_EQ(rt::SetProfileString(fresh, "FTP Setup", "UserName", "y"), 1);
    EXPECT_EQ(mode(fresh), 0600u);
    for (const mode_t kept : {mode_t(0644), mode_t(0640), mode_t(0600)}) {
        SCOPED_TRACE(kept);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), kept), 0);
        ASSERT_EQ(rt::SetProfileString(file, "SHOW", "Valid", "0"), 1);
        EXPECT_EQ(mode(file), kept);
    }
    ::umask(umaskBefore);
    EXPECT_EQ(rt::ProfileString(fresh, "FTP Setup", "PassWord", ""), "x");
}

// A backslash is an ordinary character of a folder's name: the settings of a folder "a\b" are
// its own file, read, written and made there, and the file of a/b stays as it is.
TEST_F(Profile, TheFilesNameIsTakenAsItStandsBackslashesIncluded)
{
    ASSERT_TRUE(QDir().mkpath(harness.path("a\\b")) && QDir().mkpath(harness.path("a/b")));
    const QString own = harness.path("a\\b/daru.ini"), other = harness.path("a/b/daru.ini");
    ASSERT_TRUE(support::writeFile(own, "[SHOW]\r\nLsCycle=7\r\n"));
    ASSERT_TRUE(support::writeFile(other, "[SHOW]\r\nLsCycle=3\r\n"));
    EXPECT_EQ(rt::ProfileString(own, "SHOW", "LsCycle", "").toStdString(), "7");
    ASSERT_EQ(rt::SetProfileString(own, "SHOW", "Valid", "1"), 1);
    EXPECT_EQ(support::readFile(own).toStdString(), "[SHOW]\r\nLsCycle=7\r\nValid=1\r\n");
    ASSERT_TRUE(QFile::remove(own));
    ASSERT_EQ(rt::SetProfileString(own, "SHOW", "Valid", "0"), 1);
    EXPECT_EQ(support::readFile(own).toStdString(), "[SHOW]\r\nValid=0\r\n");
    EXPECT_EQ(support::readFile(other).toStdString(), "[SHOW]\r\nLsCycle=3\r\n");
}

TEST_F(Profile, ALineBreakInAValueCannotAddKeysOrSections)
{
    ASSERT_EQ(rt::SetProfileString(file, "SHOW", "Valid", "1\r\n[CARD]\nTYPE=x"), 1);
    EXPECT_EQ(rt::ProfileString(file, "CARD", "TYPE", "none"), "none");
    EXPECT_EQ(rt::ProfileString(file, "SHOW", "Valid", ""), "1 [CARD] TYPE=x");
    EXPECT_EQ(rt::SetProfileString(file, "SHOW", "a=b", "v"), -1);
    EXPECT_EQ(rt::SetProfileString(file, "", "k", "v"), -1);
}

TEST_F(Profile, AWriteThatCannotBeDoneFailsAndCreatesNothing)
{
    EXPECT_EQ(rt::SetProfileString(harness.path("nofolder/daru.ini"), "SHOW", "Valid", "0"), -1);
    EXPECT_FALSE(QDir(harness.path("nofolder")).exists());
    // A folder where the file should be: it stays as it is.
    QDir().mkpath(harness.path("dir.ini"));
    EXPECT_EQ(rt::SetProfileString(harness.path("dir.ini"), "SHOW", "Valid", "0"), -1);
    EXPECT_TRUE(QDir(harness.path("dir.ini")).exists());
}

TEST(IniFile, KeepsLineEndsAndAByteOrderMark)
{
    rt::IniFile lf = rt::IniFile::fromText("[A]\nk=1\n");
    lf.setValue("A", "j", "2");
    EXPECT_EQ(lf.text(), "[A]\nk=1\nj=2\n");
    rt::IniFile bom = rt::IniFile::fromText(QString(QChar(0xFEFF)) + "[A]\r\nk=1");
    EXPECT_EQ(bom.value("a", "K"), "1");
    bom.setValue("A", "k", "3");
    EXPECT_EQ(bom.text(), QString(QChar(0xFEFF)) + "[A]\r\nk=3");
}

TEST(IniFile, FirstOfTwoSameSectionsWins)
{
    rt::IniFile f = rt::IniFile::fromText("[A]\nk=1\n[a]\nk=2\n;k=3\n");
    EXPECT_EQ(f.value("A", "k"), "1");
    EXPECT_TRUE(f.value("A", ";k").isNull());
}

} // namespace

// A daru.ini kept in the shop's legacy code page (GBK) by the program it replaces.
TEST(LegacyProfile, ReadsGbkAndWritesBackInItKeepingUnchangedLinesByteForByte)
{
    support::Harness harness{support::Options{false, false}};
    const QString file = harness.path("daru.ini");
    const QByteArray comment("; \xBB\xFD\xB7\xD6 \x81\x20 broken\r\n");   // "积分", then a byte pair GBK lacks
    const QByteArray shop("[SHOP]\r\n");
    const QByteArray name("Name=\xB4\xF3\xC8\xF3\xB7\xA2\xB3\xAC\xCA\xD0\r\n");   // 大润发超市
    ASSERT_TRUE(support::writeFile(file, comment + shop + name + "Code=12\r\n"));

    EXPECT_EQ(rt::ProfileString(file, "SHOP", "Name", ""), QStringLiteral("大润发超市"));
    EXPECT_EQ(rt::ProfileInt(file, "SHOP", "Code", 0), 12);

    ASSERT_EQ(rt::SetProfileString(file, "SHOP", "Code", "13"), 1);
    EXPECT_EQ(support::readFile(file), comment + shop + name + "Code=13\r\n");
    ASSERT_EQ(rt::SetProfileString(file, "SHOP", "Owner", QStringLiteral("积分")), 1);
    ASSERT_EQ(rt::SetProfileString(file, "SHOP", "Name", QStringLiteral("新店名")), 1);
    EXPECT_EQ(support::readFile(file),
              comment + shop + QByteArray("Name=\xD0\xC2\xB5\xEA\xC3\xFB\r\n") + "Code=13\r\n" + "Owner=\xBB\xFD\xB7\xD6\r\n");
    EXPECT_EQ(rt::ProfileString(file, "SHOP", "Name", ""), QStringLiteral("新店名"));
}

// Whatever a file holds, a write changes the one line of its key and leaves every other line's
// bytes, its line end included, as they were: lines of bytes GB18030 does not define (two of
// them reading as the same text), a last line ending in a lone CR, a file cut off in the middle
// of a character, line ends of both kinds in one file; a byte-order mark stays the file's own at
// its start and a character of the line elsewhere.
TEST(LegacyProfile, UnchangedLinesKeepTheirBytesWhateverTheyHold)
{
    support::Harness harness{support::Options{false, false}};
    const QString file = harness.path("daru.ini");
    struct Case { QByteArray before; const char16_t *key; const char *value; QByteArray after; };
    const Case cases[] = {
        {"[A]\r\nk=1\r\nz=\x81\r", u"k", "2", "[A]\r\nk=2\r\nz=\x81\r"},
        {"[A]\r\nk=1\r\nz=\x81\r", u"z", "3", "[A]\r\nk=1\r\nz=3"},
        {"[A]\r\n;\x81\r\n;\x82\r\nk=1\r\n", u"k", "2", "[A]\r\n;\x81\r\n;\x82\r\nk=2\r\n"},
        {"[A]\nk=1\nn=\xE5\xA4", u"k", "2", "[A]\nk=2\nn=\xE5\xA4"},
        {"[A]\r\nk=1\nz=2\r\n", u"k", "3", "[A]\r\nk=3\nz=2\r\n"},
        {"[A]\r\nk=1\r\nz=\x81\r", u"k", "1", "[A]\r\nk=1\r\nz=\x81\r"},
        {"\xEF\xBB\xBF[A]\r\nk=1\r\n", u"k", "2", "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
        {"[A]\n", u"\uFEFFk", "1", "[A]\n\xEF\xBB\xBFk=1\n"},   // a key beginning with the mark's character
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        ASSERT_TRUE(support::writeFile(file, c.before));
        const QString key = QStringView(c.key).toString();
        ASSERT_EQ(rt::SetProfileString(file, "A", key, c.value), 1);
        EXPECT_EQ(support::readFile(file), c.after);
        EXPECT_EQ(rt::ProfileString(file, "A", key, ""), QString::fromLatin1(c.value));
    }
}
