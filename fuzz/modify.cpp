// Modify requests: a request is applied or refused with an error text, and the definition it
// leaves always reads back.
#include "fuzz_support.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/dwsyntax.h"

namespace {

// A header text, a column with a color expression that depends on the row's value, and a summary
// total, so a request can name a text, a column and a compute.
const char *const kDefinition =
    "datawindow(units=0 processing=1)\n"
    "header(height=72)\ndetail(height=68)\nsummary(height=0)\nfooter(height=0)\n"
    "table(column=(type=long name=lsh dbname=\"lsz.lsh\" key=yes)\n"
    " column=(type=decimal(2) name=fse dbname=\"lsz.fse\")\n"
    " retrieve=\"SELECT lsh, fse FROM lsz\")\n"
    "text(band=header name=lsh_t text=\"流水号\" x=0 y=0 width=100 height=60)\n"
    "column(band=detail id=1 name=lsh x=0 y=0 width=100 height=60)\n"
    "column(band=detail id=2 name=fse x=100 y=0 width=100 height=60 color=\"0~tif(fse < 0, 255, 0)\")\n"
    "compute(band=summary name=c_total x=0 y=0 width=100 height=60 expression=\"sum(fse for all)\")\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096) return 0;
    fuzz::quietBoxes();
    // A fresh grid for every input, so each request meets the same definition.
    rt::DataWindow dw;
    if (!dw.Create(QString::fromUtf8(kDefinition))) __builtin_trap();
    dw.InsertRow(0);
    // One row whose fse is negative, so the color expression and the total both have a value to
    // work on.
    dw.SetItem(1, 2, rt::Value(QStringLiteral("-1.5")));
    const QString before = dw.Describe(QStringLiteral("DataWindow.Syntax"));
    const QString answer = dw.Modify(fuzz::text(data, size));
    const QString after = dw.Describe(QStringLiteral("DataWindow.Syntax"));
    // A non-empty answer means the request was refused.
    if (!answer.isEmpty() && after != before) __builtin_trap();   // refused: left as it was
    rt::dw::Syntax back;
    // Applied or refused, the written definition must parse.
    if (!back.parse(after)) __builtin_trap();
    for (int o = 0; o < dw.objectCount(); ++o) (void)dw.objectText(o, 1);
    (void)dw.Describe(QStringLiteral("c_total.coltype"));
    return 0;
}
