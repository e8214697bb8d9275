// The FTP settings: shown as stored, written exactly as typed, or left alone.
#include "settings_fixture.h"

#include "core/globals.h"
#include "core/settings.h"
#include "settings/w_setftp.h"

#include <QLineEdit>

namespace {

using settingstest::Settings;

// Every helper lists the four FTP values in one order (server, user, password, folder), so
// stored() and shown() compare position by position with a typed list.
class FtpSettings : public Settings {
protected:
    QStringList stored() const
    {
        return {read_setting(ini::FtpServerName), read_setting(ini::FtpUserName), read_setting(ini::FtpPassword),
                read_setting(ini::FtpDestDir)};
    }
    // sle_1 to sle_4 map onto the same order as stored(): sle_3 is the password field.
    static QStringList shown(w_setftp &w) { return {w.sle_1.Text(), w.sle_2.Text(), w.sle_3.Text(), w.sle_4.Text()}; }
};

TEST_F(FtpSettings, TheTextsAreStoredAsTypedBlanksIncludedAndShownAgain)
{
    w_setftp &w = open_window<w_setftp>("w_setftp");
    EXPECT_EQ(w.Title(), "ftp远程备份设置");
    EXPECT_EQ(shown(w), (QStringList{"", "", "", ""}));
    EXPECT_EQ(static_cast<QLineEdit *>(w.sle_3.widget())->echoMode(), QLineEdit::Password);
    // Leading and trailing blanks and the quotes are kept on purpose, so the test shows nothing is
    // trimmed or unquoted on the way to the file and back.
    const QStringList typed{" 192.168.1.20 ", "shop", "  pass word ", "\"/backup\""};
    w.sle_1.type(typed[0]);
    w.sle_2.type(typed[1]);
    w.sle_3.type(typed[2]);
    w.sle_4.type(typed[3]);
    // The answer is queued before the click because the box is shown while p_2's click is handled.
    harness.answer_next("提示", rt::Ok);
    w.p_2.click();
    EXPECT_EQ(box_texts(), QStringList{"提示 / FTP服务器信息设置成功!"});
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(stored(), typed);
    EXPECT_EQ(shown(open_window<w_setftp>("w_setftp")), typed);
}

TEST_F(FtpSettings, FirstUseSavesFourEmptyKeys)
{
    w_setftp &w = open_window<w_setftp>("w_setftp");
    harness.answer_next("提示", rt::Ok);
    w.p_2.click();
    // "<missing>" as the default separates a key never written from one written empty: each of the
    // four keys must read "".
    for (const IniKey &key : {ini::FtpServerName, ini::FtpUserName, ini::FtpPassword, ini::FtpDestDir})
        EXPECT_EQ(rt::ProfileString(ini_file, key.section, key.key, "<missing>"), "") << key.key;
}

TEST_F(FtpSettings, LeavingKeepsTheStoredValues)
{
    write_setting(ini::FtpServerName, "ftp.shop");
    w_setftp &w = open_window<w_setftp>("w_setftp");
    EXPECT_EQ(w.sle_1.Text(), "ftp.shop");
    // The typed text is dropped: p_1 closes without writing and without a box.
    w.sle_1.type("other");
    w.p_1.click();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(read_setting(ini::FtpServerName), "ftp.shop");
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(FtpSettings, AFileThatCannotBeWrittenIsReportedAndTheWindowCloses)
{
    // The ini path lies in a folder that does not exist, so the write fails.
    ini_file = harness.path("no such folder/daru.ini");
    w_setftp &w = open_window<w_setftp>("w_setftp");
    w.sle_1.type("ftp.shop");
    harness.answer_next("错误", rt::Ok);
    w.p_2.click();
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].text, "FTP服务器信息设置失败!");
    EXPECT_EQ(harness.boxes()[0].icon, rt::Icon::StopSign);
    EXPECT_FALSE(w.isOpen());
}

} // namespace
