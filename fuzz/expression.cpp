// Filter, sort, Find and computed-field expressions and Evaluate/Describe requests, as typed
// text reaches them: each gives a value, NULL or a refusal, in bounded time and memory.
#include "fuzz_support.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/dwformat.h"

namespace {

// Seven table columns of every kind the grid reads (long, char, decimal, datetime, date, time, and
// a long with a code table), plus a summary total and a detail compute built on that total.
const char *const kDefinition =
    "datawindow(units=0 processing=1)\n"
    "header(height=72)\ndetail(height=68)\nsummary(height=0)\nfooter(height=0)\n"
    "table(column=(type=long name=lsh dbname=\"lsz.lsh\" key=yes)\n"
    " column=(type=char(10) name=czy dbname=\"lsz.czy\")\n"
    " column=(type=decimal(2) name=fse dbname=\"lsz.fse\")\n"
    " column=(type=datetime name=rq dbname=\"lsz.rq\")\n"
    " column=(type=date name=day dbname=\"lsz.day\")\n"
    " column=(type=time name=at dbname=\"lsz.at\")\n"
    " column=(type=long name=tsncode dbname=\"lsz.tsncode\" values=\"增加\t1/使用\t2/\")\n"
    " retrieve=\"SELECT lsh, czy, fse, rq, day, at, tsncode FROM lsz\")\n"
    "column(band=detail id=1 name=lsh x=0 y=0 width=100 height=60)\n"
    "column(band=detail id=2 name=czy x=100 y=0 width=100 height=60)\n"
    "column(band=detail id=3 name=fse x=200 y=0 width=100 height=60 format=\"0.00\")\n"
    "column(band=detail id=7 name=tsncode x=300 y=0 width=100 height=60)\n"
    "compute(band=summary name=c_total x=0 y=0 width=100 height=60 expression=\"sum(fse for all)\")\n"
    "compute(band=detail name=c_twice x=0 y=0 width=100 height=60 expression=\"c_total * 2 + fse\")\n";

// Built once on the heap, never freed, and shared by every input, so state an input leaves (such
// as a sort order) carries into the next.
rt::DataWindow &grid()
{
    static rt::DataWindow *dw = [] {
        auto *d = new rt::DataWindow;
        if (!d->Create(QString::fromUtf8(kDefinition))) __builtin_trap();
        // Three rows at the edges: a quote and Chinese text, the largest and smallest money
        // values, the first and last dates, and nulls where an entry is nullptr.
        const char *rows[][7] = {
            {"1", "O'Brien", "12.5", "2012-06-23 10:00:00", "2012-06-23", "10:00:00", "1"},
            {"2", "张三", "-922337203685477.5807", "2012-06-24 00:00:00", "9999-12-31", "23:59:59", "2"},
            {"3", nullptr, "922337203685477.5807", "0001-01-01 00:00:00", "0001-01-01", "00:00:00", nullptr},
        };
        for (const auto &r : rows) {
            // The row number InsertRow returns is the one filled; table column c + 1 takes the
            // c-th text.
            const long row = d->InsertRow(0);
            for (int c = 0; c < 7; ++c)
                if (r[c]) d->SetItem(row, c + 1, rt::Value(QString::fromUtf8(r[c])));
        }
        return d;
    }();
    return *dw;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096) return 0;
    fuzz::quietBoxes();
    rt::DataWindow &dw = grid();
    const QString text = fuzz::text(data, size);
    // Rows 0 and 4 lie outside the three rows, so out-of-range row numbers are exercised too.
    for (long row = 0; row <= 4; ++row) (void)dw.evaluate(text, row);
    (void)dw.Describe(QStringLiteral("Evaluate('") + text + QStringLiteral("', 2)"));
    (void)dw.Describe(text);
    (void)dw.Find(text, 1, dw.RowCount());
    // A filter that is accepted is applied and then cleared again, so the next input sees all
    // rows; an accepted sort is left in place.
    if (dw.SetFilter(text) == 1) {
        dw.Filter();
        dw.SetFilter(QString());
        dw.Filter();
    }
    if (dw.SetSort(text) == 1) dw.Sort();
    // The text as a display format: every value shows, the extremes of the range included.
    for (std::int64_t units : {rt::Decimal::kMaxUnits, -rt::Decimal::kMaxUnits, std::int64_t(INT64_MIN),
                               std::int64_t(0), std::int64_t(-1), std::int64_t(125000)})
        (void)rt::dw::formatValue(rt::dw::EVal::units(units), text);
    return 0;
}
