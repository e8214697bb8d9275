// The spreadsheet writer's bitmaps: a picture file of any content is placed or refused.
#include "fuzz_support.h"
#include "export/biff8/n_xls_worksheet_v97.h"
#include "runtime/compoundfile.h"

namespace {

class Sink : public rt::OleStream {
public:
    qint64 write(const QByteArray &data) override { total += data.size(); return data.size(); }
    qint64 total = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 1 << 20) return 0;
    fuzz::quietBoxes();
    // The first four bytes place and scale the picture; the rest is the file.
    const quint16 x = data[0], y = data[1];
    const double sw = 0.25 + data[2] / 32.0, sh = 0.25 + data[3] / 32.0;
    const QString path = fuzz::scratchFile("picture.bmp", fuzz::bytes(data + 4, size - 4));
    n_xls_worksheet_v97 sheet;
    sheet.of_insert_bitmap(2, 1, path, x, y, sw, sh);
    Sink out;
    sheet.of_write_data(out);
    return 0;
}
