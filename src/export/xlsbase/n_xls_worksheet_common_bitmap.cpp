// Pictures: a 24-bit Windows bitmap anchored to cells, as an OBJ record and an IMDATA record.
#include "export/xlsbase/n_xls_worksheet_common.h"

#include "export/xlsbase/worksheet_record.h"

#include <QFile>
#include <cmath>

using xlsws::get16;
using xlsws::get32;
using xlsws::Record;
using xlsws::refuse;

namespace {
constexpr int kFileHeader = 14;   // BITMAPFILEHEADER
constexpr int kInfoHeader = 40;   // BITMAPINFOHEADER, the only layout taken
} // namespace

int n_xls_worksheet_common::of_insert_bitmap(qint64 ai_row, qint64 ai_col, const QString &as_bitmap_filename)
{
    return of_insert_bitmap(ai_row, ai_col, as_bitmap_filename, 0, 0, 1.0, 1.0);
}

int n_xls_worksheet_common::of_insert_bitmap(qint64 ai_row, qint64 ai_col, const QString &as_bitmap_filename,
                                          quint16 ai_x, quint16 ai_y)
{
    return of_insert_bitmap(ai_row, ai_col, as_bitmap_filename, ai_x, ai_y, 1.0, 1.0);
}

int n_xls_worksheet_common::of_insert_bitmap(qint64 ai_row, qint64 ai_col, const QString &as_bitmap_filename,
                                          quint16 ai_x, quint16 ai_y, double ad_scale_width,
                                          double ad_scale_height)
{
    // The anchor cell must lie on the sheet; a wrapped one would put the picture elsewhere.
    if (!inSheet(ai_row, ai_col))
        return -2;
    qint32 width = 0, height = 0, size = 0;
    QByteArray data;
    if (of_process_bitmap(as_bitmap_filename, width, height, size, data) != 1)
        return -1;
    width = qint32(std::trunc(width * ad_scale_width));
    height = qint32(std::trunc(height * ad_scale_height));
    // A picture scaled to nothing, or beyond what the anchor's 16-bit sizes carry, cannot be
    // placed: the anchor arithmetic would wrap round.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return -1;
    if (of_position_image(quint16(ai_col), quint16(ai_row), ai_x, ai_y, quint16(width), quint16(height)) != 1)
        return -1;
    Record r(0x007F, quint16(quint32(size + 8) & 0xFFFF));
    r.v(9).v(1).V(quint32(size)).bytes(data);
    of_append_data(r);
    return 1;
}

// Reads and checks the file. The picture's size comes from the bytes actually read and its
// pixels from the offset the file header names; only the common 40-byte info header with
// bottom-up rows is taken, anything else is refused with its own message.
int n_xls_worksheet_common::of_process_bitmap(const QString &as_bitmap_filename, qint32 &al_width,
                                           qint32 &al_height, qint32 &al_size, QByteArray &ab_data)
{
    const QString &name = as_bitmap_filename;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(is_texts.cannot_open + name);
        return -1;
    }
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(65536);
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
    }
    file.close();
    if (bytes.isEmpty())
        return -1;
    if (bytes.size() <= kFileHeader + kInfoHeader) {
        refuse(name + is_texts.incomplete);
        return -1;
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        refuse(name + is_texts.not_a_bitmap);
        return -1;
    }
    const quint32 pixelOffset = get32(bytes, 10);
    const quint32 headerSize = get32(bytes, 14);
    if (headerSize != kInfoHeader) {
        refuse(name + is_texts.header_not_40);
        return -1;
    }
    al_width = qint32(get32(bytes, 18));
    al_height = qint32(get32(bytes, 22));
    if (al_width > 65535) {
        refuse(name + is_texts.too_wide);
        return -1;
    }
    if (al_height > 65535) {
        refuse(name + is_texts.too_high);
        return -1;
    }
    const quint32 planes = get16(bytes, 26);
    const quint32 bitsPerPixel = get16(bytes, 28);
    if (bitsPerPixel != 24) {
        refuse(name + is_texts.not_24bit);
        return -1;
    }
    if (planes != 1) {
        refuse(name + is_texts.not_planar);
        return -1;
    }
    if (get32(bytes, 30) != 0) {
        refuse(name + is_texts.compressed);
        return -1;
    }
    if (al_height < 0) {
        refuse(name + is_texts.top_down);
        return -1;
    }
    if (al_width <= 0 || al_height == 0) {
        refuse(name + is_texts.not_a_bitmap);
        return -1;
    }
    // The pixel rows, each padded to 4 bytes, must all be there behind the named offset.
    const qint64 rowBytes = (qint64(al_width) * 3 + 3) / 4 * 4;
    if (pixelOffset < quint32(kFileHeader + kInfoHeader) || pixelOffset >= quint32(bytes.size())
        || qint64(bytes.size()) - pixelOffset < rowBytes * al_height) {
        refuse(name + is_texts.incomplete);
        return -1;
    }
    const QByteArray pixels = bytes.mid(int(pixelOffset));
    ab_data = QByteArray();
    ab_data.reserve(12 + pixels.size());
    char header[12];
    xlsws::put32(header, 12);
    xlsws::put16(header + 4, quint32(al_width));
    xlsws::put16(header + 6, quint32(al_height));
    xlsws::put16(header + 8, 1);
    xlsws::put16(header + 10, 24);
    ab_data.append(header, 12);
    ab_data.append(pixels);
    al_size = qint32(ab_data.size());
    return 1;
}

int n_xls_worksheet_common::of_position_image(quint16 ai_col_start, quint16 ai_row_start, quint16 ai_x1,
                                           quint16 ai_y1, quint16 ai_width, quint16 ai_height)
{
    if (ai_x1 >= of_size_col(ai_col_start))
        ai_x1 = 0;
    if (ai_y1 >= of_size_row(ai_row_start))
        ai_y1 = 0;
    quint16 w = quint16(ai_width + ai_x1 - 1);
    quint16 h = quint16(ai_height + ai_y1 - 1);
    // The walk passes columns and rows of size 0. A picture whose corner would fall beyond
    // the sheet's last column or row is refused rather than anchored round onto its top.
    quint32 colEnd = ai_col_start, rowEnd = ai_row_start;
    while (colEnd < il_xls_colmax && w >= of_size_col(quint16(colEnd))) {
        w = quint16(w - of_size_col(quint16(colEnd)));
        ++colEnd;
    }
    while (rowEnd < il_xls_rowmax && h >= of_size_row(quint16(rowEnd))) {
        h = quint16(h - of_size_row(quint16(rowEnd)));
        ++rowEnd;
    }
    if (colEnd >= il_xls_colmax || rowEnd >= il_xls_rowmax)
        return -1;
    if (of_size_col(ai_col_start) == 0 || of_size_col(quint16(colEnd)) == 0 || of_size_row(ai_row_start) == 0
        || of_size_row(quint16(rowEnd)) == 0)
        return -1;
    const double x1 = std::trunc(double(ai_x1) / of_size_col(ai_col_start) * 1024);
    const double y1 = std::trunc(double(ai_y1) / of_size_row(ai_row_start) * 256);
    const double x2 = std::trunc(double(w) / of_size_col(quint16(colEnd)) * 1024);
    const double y2 = std::trunc(double(h) / of_size_row(quint16(rowEnd)) * 256);
    return of_store_obj_picture(ai_col_start, quint16(x1), ai_row_start, quint16(y1), quint16(colEnd),
                                quint16(x2), quint16(rowEnd), quint16(y2));
}

int n_xls_worksheet_common::of_store_obj_picture(quint16 ai_col_start, quint16 ai_x1, quint16 ai_row_start,
                                              quint16 ai_y1, quint16 ai_col_end, quint16 ai_x2,
                                              quint16 ai_row_end, quint16 ai_y2)
{
    Record r(0x005D, 60);
    r.V(1).v(8).v(1).v(0x0614);
    r.v(ai_col_start).v(ai_x1).v(ai_row_start).v(ai_y1).v(ai_col_end).v(ai_x2).v(ai_row_end).v(ai_y2);
    r.v(0).V(0).v(0);                       // macro formula length, reserved
    r.C(9).C(9).C(0).C(0).C(8).C(0xFF).C(1).C(0);
    r.v(0).V(9).v(0).v(0).v(0).v(1).V(0);   // frame, bitmap format, formula, picture flags
    of_append_data(r);
    return 1;
}
