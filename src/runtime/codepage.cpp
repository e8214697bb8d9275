#include "runtime/codepage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace rt {

namespace {

// One iconv conversion descriptor for the length of a call.
class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Iconv() { if (ok()) iconv_close(cd_); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool ok() const { return cd_ != iconv_t(-1); }
    iconv_t get() const { return cd_; }
private:
    iconv_t cd_;
};

} // namespace

QByteArray codePageName(int codepage)
{
    switch (codepage) {
    case 0:
    case 936: return "CP936";
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 54936: return "GB18030";
    default: break;
    }
    if (codepage <= 0) return {};
    return "CP" + QByteArray::number(codepage);
}

QByteArray toUtf16le(const QString &text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    const char16_t *u = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[2 * i] = char(u[i] & 0xFF);
        out[2 * i + 1] = char(u[i] >> 8);
    }
    return out;
}

QString fromUtf16le(const QByteArray &bytes)
{
    const qsizetype units = bytes.size() / 2;   // a last odd byte is ignored
    QString out(units, Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < units; ++i)
        d[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    return out;
}

QByteArray toCodePage(const QString &text, int codepage, char defaultChar, bool *usedDefault)
{
    if (usedDefault) *usedDefault = false;
    QByteArray out("", 0);
    const QByteArray name = codePageName(codepage);
    if (name.isEmpty() || text.isEmpty()) return out;
    Iconv cd(name.constData(), "UTF-16LE");
    if (!cd.ok()) return out;

    QByteArray in = toUtf16le(text);
    char *inp = in.data();
    size_t inLeft = size_t(in.size());
    QByteArray buf(4096, Qt::Uninitialized);
    while (inLeft > 0) {
        char *outp = buf.data();
        size_t outLeft = size_t(buf.size());
        const size_t rc = iconv(cd.get(), &inp, &inLeft, &outp, &outLeft);
        out.append(buf.constData(), buf.size() - qsizetype(outLeft));
        if (rc != size_t(-1)) break;
        if (errno == E2BIG) continue;
        // A character the code page lacks (EILSEQ), or a lone surrogate at the end (EINVAL):
        // one replacement per character, a surrogate pair being one character.
        const char16_t unit = char16_t(uchar(inp[0]) | (uchar(inp[1]) << 8));
        size_t skip = 2;
        if (QChar::isHighSurrogate(unit) && inLeft >= 4) {
            const char16_t next = char16_t(uchar(inp[2]) | (uchar(inp[3]) << 8));
            if (QChar::isLowSurrogate(next)) skip = 4;
        }
        // In UTF-16 the replacement is a whole unit, so the units after it keep their place.
        out.append(defaultChar);
        if (codepage == 1200) out.append('\0');
        if (usedDefault) *usedDefault = true;
        inp += skip;
        inLeft -= skip;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state the code page keeps.
    char *outp = buf.data();
    size_t outLeft = size_t(buf.size());
    iconv(cd.get(), nullptr, nullptr, &outp, &outLeft);
    out.append(buf.constData(), buf.size() - qsizetype(outLeft));
    return out;
}

QString fromCodePage(const QByteArray &bytes, int codepage)
{
    const QByteArray name = codePageName(codepage);
    if (name.isEmpty() || bytes.isEmpty()) return QStringLiteral("");
    Iconv cd("UTF-16LE", name.constData());
    if (!cd.ok()) return QStringLiteral("");

    QByteArray in = bytes;
    char *inp = in.data();
    size_t inLeft = size_t(in.size());
    QByteArray utf16;
    QByteArray buf(8192, Qt::Uninitialized);
    const char replacement[2] = {char(0xFD), char(0xFF)};
    while (inLeft > 0) {
        char *outp = buf.data();
        size_t outLeft = size_t(buf.size());
        const size_t rc = iconv(cd.get(), &inp, &inLeft, &outp, &outLeft);
        utf16.append(buf.constData(), buf.size() - qsizetype(outLeft));
        if (rc != size_t(-1)) break;
        if (errno == E2BIG) continue;
        // An undefined byte is skipped; in UTF-16 a whole unit (a lone surrogate), or the odd
        // last byte, so the units after it keep their place.
        const size_t skip = codepage == 1200 ? std::min<size_t>(2, inLeft) : 1;
        utf16.append(replacement, 2);
        inp += skip;
        inLeft -= skip;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return fromUtf16le(utf16);
}

} // namespace rt
