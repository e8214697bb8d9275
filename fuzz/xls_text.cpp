// The spreadsheet writer's texts: cell texts (as text and as UTF-16 bytes, odd lengths and lone
// surrogates included), a sheet name, a number format and a header, into a whole workbook file.
#include "fuzz_support.h"
#include "export/biff8/n_xls_workbook_v97.h"
#include "export/biff8/n_xls_worksheet_v97.h"
#include "export/xlsbase/n_xls_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 100000) return 0;
    fuzz::quietBoxes();
    const QByteArray input = fuzz::bytes(data, size);
    const QList<QByteArray> parts = input.split('\n');
    const QString path = fuzz::scratchFile("book.xls", QByteArray());
    n_xls_workbook_v97 wb;
    if (wb.of_create(path) != 1) return 0;
    auto *sheet = static_cast<n_xls_worksheet_v97 *>(wb.of_add_worksheet(parts.value(0).left(80)));
    if (!sheet) sheet = static_cast<n_xls_worksheet_v97 *>(wb.of_add_worksheet());
    n_xls_format *format = wb.of_add_format();
    format->of_set_num_format(QString::fromUtf8(parts.value(1)));
    sheet->of_set_header(QString::fromUtf8(parts.value(2)), 0.5);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        sheet->of_write(i, 0, QString::fromUtf8(parts[i]));
        sheet->of_write(i, 1, parts[i]);                       // the bytes as UTF-16LE
        sheet->of_write(i, 2, QString::fromUtf8(parts[i]), format);
    }
    sheet->of_merge_write(parts.size(), 0, parts.size() + 1, 2, input, format);
    wb.of_close();
    return 0;
}
