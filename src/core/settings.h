#pragma once
// The keys of the working folder's settings file daru.ini, each named once with its section.
// Windows read and write settings through these, never through a literal section name:
//
//   if (read_setting(ini::PrintFlag) == "1") ...
//   write_setting(ini::LsCycle, "5");
//
// A key missing from the file reads as its default (the empty text unless noted).
#include <QString>

struct IniKey {
    const char *section;
    const char *key;
    const char *fallback = "";
};

namespace ini {
// [SHOW]: the journal period of main, the card issue's validity, the points conversion.
inline constexpr IniKey LsCycle{"SHOW", "LsCycle"};
inline constexpr IniKey Valid{"SHOW", "Valid"};
inline constexpr IniKey ValidYear{"SHOW", "Valid_Year"};
inline constexpr IniKey ValidMonth{"SHOW", "Valid_Month"};
inline constexpr IniKey AutoPoints{"SHOW", "AutoPoints"};
inline constexpr IniKey AutoPointsID{"SHOW", "AutoPointsID"};
// [PRINT]: whether a posting prints its receipt.
inline constexpr IniKey PrintFlag{"PRINT", "PRINT_FLAG"};
// [CARD]: the card reader and the card-making parameters.
inline constexpr IniKey CardShopCode{"CARD", "SHOP_CODE"};
inline constexpr IniKey CardBatchNo{"CARD", "BATCH_NO"};
inline constexpr IniKey CardValDate{"CARD", "VAL_DATE"};
inline constexpr IniKey CardType{"CARD", "TYPE"};
inline constexpr IniKey CardSerial{"CARD", "SERIAL"};
inline constexpr IniKey CardBaudrate{"CARD", "BAUDRATE"};
inline constexpr IniKey CardTrack{"CARD", "TRACK"};
// [BACKUP_WRING]: the exit reminder and the folder backups go to.
inline constexpr IniKey BackupChecked{"BACKUP_WRING", "Checked"};
inline constexpr IniKey BackupWringDate{"BACKUP_WRING", "WringDate"};
inline constexpr IniKey BackupDirectory{"BACKUP_WRING", "DIRECTORY"};
// [SMS Setup]: the SMS gateway and the proxy in front of it.
inline constexpr IniKey SmsServer{"SMS Setup", "SMS_SERVER"};
inline constexpr IniKey SmsPort{"SMS Setup", "SMS_PORT"};
inline constexpr IniKey SmsUser{"SMS Setup", "SMS_USER"};
// The gateway password, only ever stored enciphered (set_dbpwd); nothing reads it back.
inline constexpr IniKey SmsPwd{"SMS Setup", "SMS_PWD"};
inline constexpr IniKey SmsInUse{"SMS Setup", "InUse"};
inline constexpr IniKey SmsMode{"SMS Setup", "MODE"};
inline constexpr IniKey SmsProxyAddr{"SMS Setup", "IPADDR"};
inline constexpr IniKey SmsProxyPort{"SMS Setup", "Port"};
inline constexpr IniKey SmsProxyUser{"SMS Setup", "UserName"};
inline constexpr IniKey SmsProxyPassword{"SMS Setup", "PassWord"};
// [FTP Setup]: where the day's backup is uploaded.
inline constexpr IniKey FtpServerName{"FTP Setup", "FTP ServerName"};
inline constexpr IniKey FtpUserName{"FTP Setup", "UserName"};
inline constexpr IniKey FtpPassword{"FTP Setup", "PassWord"};
inline constexpr IniKey FtpDestDir{"FTP Setup", "DestDir"};
// [SETUP]: what the settings hub offers.
inline constexpr IniKey SetupFlag{"SETUP", "FLAG"};
inline constexpr IniKey SetupCshFlag{"SETUP", "CSH_FLAG"};
} // namespace ini

// The key's value in ini_file, or its default.
QString read_setting(const IniKey &key);
// Writes the value as given, so that read_setting gives it back exactly (blanks around it and
// quotes included); 1 on success, -1 when the file cannot be written.
int write_setting(const IniKey &key, const QString &value);
