#include "runtime/datawindow/dwformat.h"

#include <QStringList>

namespace rt::dw {

namespace {

QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

// Date and time pictures: y, m, d, h, n/m (minutes after an hour), s. Other characters are
// copied, so "mm月dd日" shows 06月23日.
QString formatDateTime(const EVal &v, const QString &fmt)
{
    int y = 0, mo = 0, d = 0;
    std::int64_t ms = 0;
    if (v.t == EVal::Date) {
        fromJulianDay(v.n, y, mo, d);
    } else if (v.t == EVal::DateTime) {
        std::int64_t jd = v.n / kMsPerDay;
        ms = v.n % kMsPerDay;
        fromJulianDay(jd, y, mo, d);
    } else {
        ms = v.n;
    }
    const int hh = int(ms / 3600000), mi = int(ms / 60000 % 60), ss = int(ms / 1000 % 60);
    QString out;
    bool afterHour = false;
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt[i].toLower();
        int n = 1;
        while (i + n < fmt.size() && fmt[i + n].toLower() == c) ++n;
        if (c == u'y') {
            out += n >= 4 ? QString::number(y).rightJustified(4, u'0') : two(y % 100);
        } else if (c == u'm') {
            // "mm" right after an hour, or just before seconds, means minutes.
            bool minutes = afterHour;
            if (!minutes) {
                int j = i + n;
                while (j < fmt.size() && (fmt[j] == u':' || fmt[j] == u' ')) ++j;
                minutes = j < fmt.size() && fmt[j].toLower() == u's' && j > i + n;
            }
            if (minutes) out += n >= 2 ? two(mi) : QString::number(mi);
            else if (n >= 2) out += two(mo);
            else out += QString::number(mo);
            afterHour = false;
        } else if (c == u'd') {
            out += n >= 2 ? two(d) : QString::number(d);
        } else if (c == u'h') {
            out += n >= 2 ? two(hh) : QString::number(hh);
            afterHour = true;
            i += n;
            continue;
        } else if (c == u'n') {
            out += two(mi);
        } else if (c == u's') {
            out += n >= 2 ? two(ss) : QString::number(ss);
        } else if (c == u'f') {
            out += QString::number(ms % 1000).rightJustified(3, u'0').left(n);
        } else {
            out += fmt.mid(i, n);
            if (c != u':') afterHour = false;
        }
        i += n;
    }
    return out;
}

QString expandKeywords(QString f)
{
    f.replace(QLatin1String("[shortdate]"), QLatin1String("yyyy-mm-dd"), Qt::CaseInsensitive);
    f.replace(QLatin1String("[longdate]"), QLatin1String("yyyy-mm-dd"), Qt::CaseInsensitive);
    f.replace(QLatin1String("[date]"), QLatin1String("yyyy-mm-dd"), Qt::CaseInsensitive);
    f.replace(QLatin1String("[time]"), QLatin1String("hh:mm:ss"), Qt::CaseInsensitive);
    return f;
}

// The digits of |units| (four decimals) times 10^shift, rounded to `decimals` places, halves
// away from zero: "1234.50". Worked on the magnitude in a wider integer, so the largest amount,
// and its hundredfold in a percent format, still shows.
QString magnitudeText(std::int64_t units, int shift, int decimals)
{
    using Wide = unsigned __int128;
    static constexpr Wide kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const Wide a = units < 0 ? Wide(-__int128(units)) : Wide(units);
    const int scale = Decimal::kScale - shift;   // places of `a` after the decimal point
    Wide r;                                       // the result in units of 10^-decimals
    if (decimals >= scale) {
        r = a * kPow10[decimals - scale];
    } else {
        const Wide step = kPow10[scale - decimals];
        r = (a + step / 2) / step;
    }
    QString s = QString::number(quint64(r / kPow10[decimals]));
    if (decimals > 0)
        s += u'.' + QString::number(quint64(r % kPow10[decimals])).rightJustified(decimals, u'0');
    return s;
}

QString formatNumber(Decimal value, QString fmt)
{
    // Sections: positive;negative;zero.
    const QStringList sections = fmt.split(u';');
    bool negative = value.isNegative();
    if (sections.size() >= 3 && value.isZero()) fmt = sections[2];
    else if (sections.size() >= 2 && negative) { fmt = sections[1]; negative = false; }
    else fmt = sections[0];

    // Strip quoted literals and escapes into a plain picture.
    int first = -1, last = -1;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == u'0' || c == u'#' || c == u',' || c == u'.') {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return fmt;
    QString prefix = fmt.left(first), suffix = fmt.mid(last + 1);
    const QString pic = fmt.mid(first, last - first + 1);
    auto unquote = [](QString s) { s.remove(u'"'); s.remove(u'\\'); return s; };
    prefix = unquote(prefix);
    suffix = unquote(suffix);
    const bool percent = suffix.contains(u'%') || prefix.contains(u'%');

    const int dot = pic.indexOf(u'.');
    const QString intPart = dot < 0 ? pic : pic.left(dot);
    const QString fracPart = dot < 0 ? QString() : pic.mid(dot + 1);
    int minInt = intPart.count(u'0');
    const bool thousands = intPart.contains(u',');
    int decimals = 0;
    for (QChar c : fracPart) if (c == u'0' || c == u'#') ++decimals;
    if (decimals > Decimal::kScale) decimals = Decimal::kScale;
    int optional = fracPart.count(u'#');

    QString digits = magnitudeText(value.units(), percent ? 2 : 0, decimals);
    QString ip = digits, fp;
    if (const int p = digits.indexOf(u'.'); p >= 0) { ip = digits.left(p); fp = digits.mid(p + 1); }
    while (optional > 0 && fp.endsWith(u'0')) { fp.chop(1); --optional; }
    if (ip == QLatin1String("0") && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(u'0');
    if (thousands) {
        for (int i = ip.size() - 3; i > 0; i -= 3) ip.insert(i, u',');
    }
    QString out = ip;
    if (!fp.isEmpty()) out += u'.' + fp;
    if (out.isEmpty()) out = QStringLiteral("0");
    if (negative && !value.isZero()) out.prepend(u'-');
    return prefix + out + suffix;
}

} // namespace

QString formatValue(const EVal &v, const QString &format)
{
    if (v.isNull()) return {};
    QString f = format.trimmed();
    // A format of blanks only shows the blanks: a format expression hides a no-date value so.
    if (f.isEmpty() && !format.isEmpty() && v.t != EVal::Str) return format;
    if (f.isEmpty() || f.compare(QLatin1String("[general]"), Qt::CaseInsensitive) == 0)
        return v.toQString();
    f = expandKeywords(f);
    switch (v.t) {
    case EVal::Num:
        if (f.contains(u'0') || f.contains(u'#')) return formatNumber(v.dec(), f);
        return v.toQString();
    case EVal::Date:
    case EVal::DateTime:
    case EVal::Time:
        // Blanks around a date picture are part of it ("[shortdate] " ends in one).
        return formatDateTime(v, expandKeywords(format));
    case EVal::Str: {
        // A text picture of '@' places, else the text itself.
        if (!f.contains(u'@')) return v.toQString();
        const QString s = v.toQString();
        QString out;
        int k = 0;
        for (QChar c : f) {
            if (c == u'@') { if (k < s.size()) out += s[k++]; }
            else out += c;
        }
        return out;
    }
    case EVal::Bool:
    case EVal::Null:
        break;
    }
    return v.toQString();
}

} // namespace rt::dw
