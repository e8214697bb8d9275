/*
 * Bitwise AND and OR are worked on texts of binary digits: each number becomes a digit text, the
 * two texts are fitted to one width by of_bintofixlen, combined character by character, and read
 * back by of_bintodec.
 */
#include "calendar/bits.h"

#include <cmath>

QString of_dectobin(long al_num)
{
    QString text;
    long n = al_num;
    // The do-while always writes at least one low digit before n itself is prepended, so 0 and 1
    // come out two characters long; 5 writes 1, then 0, leaving n = 1, giving "101".
    do {
        const long h = n / 2;
        text.prepend(QString::number(n - 2 * h));
        n = h;
    } while (n >= 2);
    text.prepend(QString::number(n));
    return text;
}

QString of_bintofixlen(const QString &as_num, long al_len)
{
    const long len = as_num.size();
    if (al_len <= 0) return QStringLiteral("");
    if (len < al_len) return QString(al_len - len, u'0') + as_num;
    if (len > al_len) return as_num.right(al_len);
    return as_num;
}

QString of_dectobin_fixlen(long al_num, long al_len)
{
    return of_bintofixlen(of_dectobin(al_num), al_len);
}

long of_bintodec(const QString &as_num)
{
    const long n = as_num.size();
    long sum = 0;
    for (long i = 1; i <= n; ++i) {
        const QChar c = as_num.at(i - 1);
        const long d = (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
        // Each digit weighs 2 to the power of the places after it: "101" gives 4 + 0 + 1 = 5.
        const long w = long(std::pow(2.0, double(n - i)));
        sum += d * w;
    }
    return sum;
}

namespace {

// Both numbers as digit texts of one width: the shorter width for AND (the longer number's
// high digits cannot be 1 in both), the longer width for OR.
long combine(long first, long last, bool both)
{
    const QString a = of_dectobin(first);
    const QString b = of_dectobin(last);
    // For 6 AND 3, "110" and "11" are both fitted to width 2 as "10" and "11", giving "10", which
    // is 2. For OR they are fitted to width 3 as "110" and "011", giving "111", which is 7.
    const long w = both ? (b.size() < a.size() ? b.size() : a.size())
                        : (b.size() > a.size() ? b.size() : a.size());
    const QString fa = of_bintofixlen(a, w);
    const QString fb = of_bintofixlen(b, w);
    QString result;
    result.reserve(w);
    for (long i = 0; i < w; ++i) {
        const bool x = fa.at(i) == u'1';
        const bool y = fb.at(i) == u'1';
        result.append((both ? (x && y) : (x || y)) ? u'1' : u'0');
    }
    return of_bintodec(result);
}

} // namespace

long of_bitand(long al_first, long al_last) { return combine(al_first, al_last, true); }

long of_bitor(long al_first, long al_last) { return combine(al_first, al_last, false); }
