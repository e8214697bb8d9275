// Code-page conversion both ways, UTF-16 byte strings with lone surrogates and odd lengths
// included: every conversion ends inside its input and gives replacements for what it lacks.
#include "fuzz_support.h"
#include "export/xlsbase/n_cst_unicode.h"
#include "runtime/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 8192) return 0;
    static const int pages[] = {0, 936, 65001, 1200, 20127, 28591, 54936, 950, 1252, 437};
    const int page = pages[data[0] % std::size(pages)];
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    (void)rt::fromCodePage(rest, page);
    bool used = false;
    const QString units = rt::fromUtf16le(rest);
    const QByteArray out = rt::toCodePage(units, page, '?', &used);
    // In UTF-16 every unit, a lone surrogate's replacement included, keeps two bytes.
    if (page == 1200 && out.size() != 2 * units.size()) __builtin_trap();
    if (rt::toUtf16le(units) != rest.left(rest.size() & ~qsizetype(1))) __builtin_trap();
    n_cst_unicode u;
    (void)u.of_unicode2ansi(rest, page, '_');
    (void)u.of_ansi2unicode(units, page);
    return 0;
}
