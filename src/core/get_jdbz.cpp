/*
 * Maps the one-letter work state of the business day to its display text by a linear search of a
 * fixed table.
 */
#include "core/get_jdbz.h"

QString get_jdbz(const QString &xt_jdbz)
{
    static const struct { const char16_t *state; const char16_t *text; } states[] = {
        {u"p", u"营业中..."}, {u"0", u"准备中..."}, {u"o", u"工作结束"},
        {u"j", u"结账中..."}, {u"f", u"备份中..."},
    };
    for (const auto &s : states) {
        if (xt_jdbz == QStringView(s.state)) return QString::fromUtf16(s.text);
    }
    return QStringLiteral("状态错！");
}
