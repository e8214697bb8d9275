#include "runtime/profile.h"
#include "runtime/codepage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

// The code page of settings files that are not UTF-8: GB18030, which holds all of GBK.
constexpr int kLegacyCodePage = 54936;

// "[name]" -> name, or a null string for a line that is no section header.
QString headerName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return {};
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return {};
    return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';'));
}

// key of a "key=value" line, or a null string.
QString keyOf(const QString &line)
{
    if (isComment(line)) return {};
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return {};
    return line.left(eq).trimmed();
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// UTF-8 bytes as text, a byte-order mark kept as the character it is (the file's own mark is
// taken off before, one at the start of a line is part of that line).
QString fromUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

IniFile IniFile::fromText(const QString &text)
{
    return fromBytes(text.toUtf8());
}

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return IniFile();
    return fromBytes(file.readAll());
}

// The file is read line by line (no byte of a UTF-8 or GB18030 character is a line end), each
// line keeping its own bytes and line end for the write.
IniFile IniFile::fromBytes(const QByteArray &all)
{
    IniFile f;
    f.ok_ = true;
    // Valid UTF-8 reads back as the same bytes; anything else (a broken or cut-off character
    // included) is a daru.ini kept in the legacy code page.
    f.legacy_ = fromUtf8(all).toUtf8() != all;
    const QByteArray bom = f.legacy_ ? QByteArray("\x84\x31\x95\x33") : QByteArray("\xEF\xBB\xBF");
    const qsizetype start = all.startsWith(bom) ? bom.size() : 0;
    f.bom_ = all.left(start);
    bool crlf = false, lf = false;
    for (qsizetype at = start; at < all.size();) {
        qsizetype stop = all.indexOf('\n', at);
        qsizetype next = stop < 0 ? all.size() : stop + 1;
        if (stop < 0) stop = all.size();
        else if (stop > at && all[stop - 1] == '\r') --stop;
        const QByteArray body = all.mid(at, stop - at);
        const QByteArray end = all.mid(stop, next - stop);
        if (end.size() == 2) crlf = true;
        else if (!end.isEmpty()) lf = true;
        f.lines_.append(f.decode(body));
        f.raw_.append(body);
        f.ends_.append(end);
        at = next;
    }
    f.eol_ = crlf || !lf ? QByteArray("\r\n") : QByteArray("\n");
    f.finalEol_ = f.ends_.isEmpty() || !f.ends_.last().isEmpty();
    return f;
}

QString IniFile::decode(const QByteArray &line) const
{
    return legacy_ ? fromCodePage(line, kLegacyCodePage) : fromUtf8(line);
}

QByteArray IniFile::encode(const QString &line) const
{
    return legacy_ ? toCodePage(line, kLegacyCodePage) : line.toUtf8();
}

void IniFile::insertLine(int at, const QString &text)
{
    lines_.insert(at, text);
    raw_.insert(at, std::nullopt);
    ends_.insert(at, QByteArray());
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < lines_.size(); ++i) {
        const QString h = headerName(lines_[i]);
        if (!h.isNull() && sameName(h, section)) return i;
    }
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < lines_.size() && headerName(lines_[i]).isNull()) ++i;
    return i;
}

int IniFile::findKey(int header, const QString &key) const
{
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const QString k = keyOf(lines_[i]);
        if (!k.isNull() && sameName(k, key)) return i;
    }
    return -1;
}

QString IniFile::value(const QString &section, const QString &key) const
{
    const int h = findSection(section.trimmed());
    if (h < 0) return {};
    const int k = findKey(h, key.trimmed());
    if (k < 0) return {};
    const QString &line = lines_[k];
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // A value written in quotes reads without them.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    if (v.isNull()) v = QLatin1String("");
    return v;
}

bool IniFile::setValue(const QString &sectionIn, const QString &keyIn, const QString &valueIn)
{
    const QString section = sectionIn.trimmed();
    const QString key = keyIn.trimmed();
    auto hasBreak = [](const QString &s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); };
    if (section.isEmpty() || key.isEmpty() || hasBreak(section) || hasBreak(key)
        || section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('='))
        || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')))
        return false;
    // A line break in a value would split it into lines the next read takes for keys or
    // sections of their own; it is stored as a blank instead.
    QString value = valueIn;
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));

    const int h = findSection(section);
    if (h < 0) {
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) insertLine(lines_.size(), QString());
        insertLine(lines_.size(), QLatin1Char('[') + section + QLatin1Char(']'));
        insertLine(lines_.size(), key + QLatin1Char('=') + value);
        return true;
    }
    const int k = findKey(h, key);
    if (k >= 0) {
        // Keep the key as the file spells it.
        const QString &line = lines_[k];
        const QString set = line.left(line.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
        if (set != line) {   // a line set to what it holds stays as it was read
            lines_[k] = set;
            raw_[k].reset();
        }
        return true;
    }
    // After the last non-blank line of the section, so a blank line before the next section stays.
    int at = sectionEnd(h);
    while (at - 1 > h && lines_[at - 1].trimmed().isEmpty()) --at;
    insertLine(at, key + QLatin1Char('=') + value);
    return true;
}

// The line end written after line `i`: its own, an added line's eol_, none after a last line
// that had none.
QByteArray IniFile::endOf(qsizetype i) const
{
    if (i + 1 == lines_.size() && !finalEol_) return {};
    return ends_[i].isEmpty() ? eol_ : ends_[i];
}

QString IniFile::text() const
{
    QString t;
    if (!bom_.isEmpty()) t += QChar(0xFEFF);
    for (qsizetype i = 0; i < lines_.size(); ++i) t += lines_[i] + QString::fromLatin1(endOf(i));
    return t;
}

QByteArray IniFile::bytes() const
{
    QByteArray out = bom_;
    for (qsizetype i = 0; i < lines_.size(); ++i) out += (raw_[i] ? *raw_[i] : encode(lines_[i])) + endOf(i);
    return out;
}

bool IniFile::save(const QString &path) const
{
    // A settings file comes to hold passwords (FTP, proxy): one made here is readable by its
    // owner alone, whatever the umask. It is made empty with those permissions first, which
    // the replacing write keeps, as it keeps those of a file that was there.
    const int made = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const bool created = made >= 0;
    if (created) {
        const bool owned = ::fchmod(made, S_IRUSR | S_IWUSR) == 0;
        ::close(made);
        if (!owned) {
            QFile::remove(path);
            return false;
        }
    }
    QSaveFile file(path);
    const QByteArray bytes = this->bytes();
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok && file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        ok = false;
    }
    if (ok) ok = file.commit();
    if (!ok && created) QFile::remove(path);
    return ok;
}

QString ProfileString(const QString &file, const QString &section, const QString &key,
                      const QString &defaultValue)
{
    const QString v = IniFile::load(file).value(section, key);
    return v.isNull() ? defaultValue : v;
}

int ProfileInt(const QString &file, const QString &section, const QString &key, int defaultValue)
{
    const QString v = IniFile::load(file).value(section, key);
    if (v.isNull()) return defaultValue;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : defaultValue;
}

int SetProfileString(const QString &file, const QString &section, const QString &key,
                     const QString &value)
{
    IniFile ini = IniFile::load(file);
    if (!ini.ok() && QFile::exists(file)) return -1; // there but unreadable: keep it
    if (!ini.setValue(section, key, value)) return -1;
    return ini.save(file) ? 1 : -1;
}

} // namespace rt
