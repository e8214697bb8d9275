// Definition texts, as a damaged or foreign definition file brings them: a text is read or
// refused with an error, and what is read writes back as a text that reads the same.
#include "fuzz_support.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/dwsyntax.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384) return 0;
    fuzz::quietBoxes();
    const QString text = fuzz::text(data, size);
    rt::dw::Syntax syntax;
    QString error;
    if (syntax.parse(text, &error)) {
        const QString written = syntax.toText();
        rt::dw::Syntax back;
        if (!back.parse(written, &error) || back.toText() != written) __builtin_trap();
    } else if (error.isEmpty()) {
        __builtin_trap();
    }
    rt::DataWindow dw;
    if (dw.Create(text)) {
        // What the grid writes creates the same grid again.
        const QString written = dw.Describe(QStringLiteral("DataWindow.Syntax"));
        rt::DataWindow copy;
        if (!copy.Create(written) || copy.objectCount() != dw.objectCount()
            || copy.Describe(QStringLiteral("DataWindow.Syntax")) != written)
            __builtin_trap();
        for (int o = 0; o < dw.objectCount(); ++o)
            if (copy.objectText(o, 1) != dw.objectText(o, 1)) __builtin_trap();
        dw.InsertRow(0);
        for (int o = 0; o < dw.objectCount(); ++o) (void)dw.objectText(o, 1);
    }
    return 0;
}
