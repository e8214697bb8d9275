#pragma once
// The text operations the report services stand on, with 1-based positions: search, parts,
// replacement, blank trims, the number test and whole-number conversions.
#include <QString>
#include <QtGlobal>
#include <algorithm>

namespace dwr {

// First position at or after `start` where `target` occurs (letter case significant); 0 when it
// does not, when the start lies beyond the end, or for an empty target, so no search loop built
// on it can stall.
inline qint32 pos(const QString &s, const QString &target, qint32 start = 1)
{
    if (target.isEmpty() || start > s.size()) return 0;
    const qsizetype i = s.indexOf(target, std::max<qint32>(start, 1) - 1);
    return i < 0 ? 0 : qint32(i + 1);
}

inline QString left(const QString &s, qint32 n) { return n <= 0 ? QString() : s.left(n); }
inline QString right(const QString &s, qint32 n) { return n <= 0 ? QString() : s.right(n); }
// From `start` to the end.
inline QString mid(const QString &s, qint32 start)
{
    if (start < 1) start = 1;
    return start > s.size() ? QString() : s.mid(start - 1);
}
// `n` characters from `start`; none for n below 1.
inline QString mid(const QString &s, qint32 start, qint32 n)
{
    return n < 1 ? QString() : mid(s, start).left(n);
}
inline QString replace(const QString &s, qint32 start, qint32 n, const QString &with)
{
    QString r = s;
    return r.replace(start - 1, n, with);
}

// Trims remove the blank (U+0020) only.
inline QString trim_left_blanks(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && s.at(b) == u' ') ++b;
    return s.mid(b);
}
inline QString trim_right_blanks(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s.at(e - 1) == u' ') --e;
    return s.left(e);
}
inline QString trim_blanks(const QString &s) { return trim_right_blanks(trim_left_blanks(s)); }

// A number: optional blanks, an optional sign, digits with at most one decimal point (at least
// one digit), optional blanks. The empty text is not a number.
inline bool is_number(const QString &s)
{
    const QString t = s.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9') digits = true;
        else if (t[i] == u'.' && !point) point = true;
        else return false;
    }
    return digits;
}
// Whole numbers of a number text, the fraction cut off; 0 for text that is not a number.
inline qint64 to_whole(const QString &s)
{
    if (!is_number(s)) return 0;
    const QString t = s.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    const QString whole = dot < 0 ? t : t.left(dot);
    if (whole == u"+" || whole == u"-" || whole.isEmpty()) return 0;
    bool ok = false;
    const qint64 v = whole.toLongLong(&ok);
    return ok ? v : 0;
}
inline qint16 to_int16(const QString &s) { return qint16(to_whole(s)); }
inline qint32 to_long(const QString &s) { return qint32(to_whole(s)); }

} // namespace dwr
