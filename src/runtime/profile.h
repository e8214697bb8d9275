#pragma once
// Settings files (daru.ini): ProfileString / SetProfileString.
//
// - Files are UTF-8 text. A file that is not valid UTF-8 is read as GB18030 (the shop's
//   legacy code page, which covers GBK); it is written back in GB18030. In either form every
//   line that did not change is written back byte for byte as it was, its line end included.
// - Section and key names compare case-insensitively; names and values
//   are read without surrounding blanks (and a value in quotes without its quotes); lines
//   beginning with ";" are comments.
// - A missing file, section or key reads as the default.
// - Writing changes only the one line of the key (or adds the key at the end of its section,
//   or the section at the end of the file) and keeps every other line as it was: comments,
//   blank lines, order and line ends. The file is replaced in one step (a temporary file
//   renamed over it), so a failed write never leaves half a file.
// - The file's name is used as it stands, a backslash in it included: a settings file's path
//   is built from the working folder, whose name may hold one (nativePath in picture.h says
//   where a backslash is a separator).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace rt {

QString ProfileString(const QString &file, const QString &section, const QString &key,
                      const QString &defaultValue);
int ProfileInt(const QString &file, const QString &section, const QString &key, int defaultValue);
// 1 on success, -1 when the file cannot be written or a name cannot be stored.
int SetProfileString(const QString &file, const QString &section, const QString &key,
                     const QString &value);

// One settings file held in memory, for the functions above and for tests.
class IniFile {
public:
    // Reads `text` as the file's content.
    static IniFile fromText(const QString &text);
    // Reads the file; a missing or unreadable file gives an empty one (ok() false).
    static IniFile load(const QString &path);

    bool ok() const { return ok_; }
    // The value, or a null QString when the section or key is missing.
    QString value(const QString &section, const QString &key) const;
    // Sets a value; false when the section or key name cannot be written (empty, or holding a
    // line break, "]" in a section or "=" in a key).
    bool setValue(const QString &section, const QString &key, const QString &value);
    QString text() const;
    bool save(const QString &path) const;

private:
    int findSection(const QString &section) const;   // index of the header line, -1
    int findKey(int header, const QString &key) const; // index of the key line, -1
    int sectionEnd(int header) const;                  // index after the last line of the section

    QByteArray bytes() const;
    QByteArray endOf(qsizetype line) const;
    static IniFile fromBytes(const QByteArray &bytes);
    QString decode(const QByteArray &line) const;
    QByteArray encode(const QString &line) const;
    void insertLine(int at, const QString &text);

    QStringList lines_;
    // Per line: the bytes it was read with (none for a line set or added since), written back
    // as they were, and the line end that followed it (empty for a last line without one and
    // for added lines, which take eol_).
    QList<std::optional<QByteArray>> raw_;
    QList<QByteArray> ends_;
    bool legacy_ = false;   // the file is in the legacy code page
    QByteArray bom_;        // the byte-order mark the file began with
    QByteArray eol_ = "\r\n";
    bool finalEol_ = true;
    bool ok_ = false;
};

} // namespace rt
