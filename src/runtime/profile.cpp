#include "runtime/profile.h"
#include "runtime/codepage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace rt {

QString nativePath(const QString &scriptPath)
{
    QString p = scriptPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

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

} // namespace

IniFile IniFile::fromText(const QString &textIn)
{
    IniFile f;
    QString text = textIn;
    if (text.startsWith(QChar(0xFEFF))) {
        f.bom_ = true;
        text.remove(0, 1);
    }
    if (text.contains(QLatin1String("\r\n"))) f.eol_ = QStringLiteral("\r\n");
    else if (text.contains(QLatin1Char('\n'))) f.eol_ = QStringLiteral("\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    f.finalEol_ = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (!text.isEmpty() || textIn.contains(QLatin1Char('\n'))) f.lines_ = text.split(QLatin1Char('\n'));
    f.ok_ = true;
    return f;
}

IniFile IniFile::load(const QString &path)
{
    QFile file(nativePath(path));
    if (!file.open(QIODevice::ReadOnly)) return IniFile();
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return fromText(text);
    // Not UTF-8: a daru.ini kept in the legacy code page. Its lines are read one by one (no
    // byte of a GB18030 character is a line end), so each keeps its own bytes for the write.
    QStringList lines;
    QHash<QString, QByteArray> raw;
    for (const QByteArray &line : bytes.split('\n')) {
        const bool cr = line.endsWith('\r');
        const QByteArray body = cr ? line.chopped(1) : line;
        const QString t = fromCodePage(body, kLegacyCodePage);
        raw.insert(t, body);
        lines << t + (cr ? QStringLiteral("\r") : QString());
    }
    IniFile f = fromText(lines.join(u'\n'));
    f.legacy_ = true;
    f.legacyLines_ = std::move(raw);
    return f;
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
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(QString());
        lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.append(key + QLatin1Char('=') + value);
        return true;
    }
    const int k = findKey(h, key);
    if (k >= 0) {
        // Keep the key as the file spells it.
        const QString &line = lines_[k];
        lines_[k] = line.left(line.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
        return true;
    }
    // After the last non-blank line of the section, so a blank line before the next section stays.
    int at = sectionEnd(h);
    while (at - 1 > h && lines_[at - 1].trimmed().isEmpty()) --at;
    lines_.insert(at, key + QLatin1Char('=') + value);
    return true;
}

QString IniFile::text() const
{
    QString t;
    if (bom_) t += QChar(0xFEFF);
    t += lines_.join(eol_);
    if (!lines_.isEmpty() && finalEol_) t += eol_;
    return t;
}

QByteArray IniFile::bytes() const
{
    if (!legacy_) return text().toUtf8();
    QByteArray out;
    const QByteArray eol = eol_.toLatin1();
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (i > 0) out += eol;
        const auto kept = legacyLines_.constFind(lines_[i]);
        out += kept != legacyLines_.constEnd() ? *kept : toCodePage(lines_[i], kLegacyCodePage);
    }
    if (!lines_.isEmpty() && finalEol_) out += eol;
    return out;
}

bool IniFile::save(const QString &path) const
{
    QSaveFile file(nativePath(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = this->bytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
    if (!ini.ok() && QFile::exists(nativePath(file))) return -1; // there but unreadable: keep it
    if (!ini.setValue(section, key, value)) return -1;
    return ini.save(file) ? 1 : -1;
}

} // namespace rt
