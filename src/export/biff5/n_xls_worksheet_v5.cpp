// The BIFF5 sheet's own records: BOF, DIMENSIONS, WINDOW2, HEADER and FOOTER and LABEL in the
// workbook's code page, and the list of the workbook's sheets.
#include "export/biff5/n_xls_worksheet_v5.h"

#include "export/biff5/n_xls_workbook_v5.h"
#include "export/xlsbase/worksheet_record.h"
#include "export/xlsbase/xls_codepage_text.h"
#include "runtime/codepage.h"

using xlsws::Record;

// The base gets the sheet's row count and record size limit. The texts are the messages the shared
// sheet code shows when it refuses a header, footer, zoom, scale or bitmap.
n_xls_worksheet_v5::n_xls_worksheet_v5() : n_xls_worksheet_common(16384, 2080)
{
    is_texts.header = QStringLiteral("头注字符必须少于255个字符");
    is_texts.footer = QStringLiteral("脚注字符少于255个字符!");
    is_texts.zoom = QStringLiteral("缩放比例范围是从 : 10-400");
    is_texts.print_scale = QStringLiteral("打印缩放比例是从 : 10-400");
    is_texts.incomplete = QStringLiteral(" 不包含完整信息");
    is_texts.not_a_bitmap = QStringLiteral(" 不能显示一个非法位图!");
    // A bitmap this sheet cannot place for other reasons is refused as not a bitmap it shows.
    is_texts.header_not_40 = is_texts.not_a_bitmap;
    is_texts.top_down = is_texts.not_a_bitmap;
    is_texts.too_wide = QStringLiteral(":最大图像宽度是65535");
    is_texts.too_high = QStringLiteral(":最大图像高度是65535");
    is_texts.not_24bit = QStringLiteral(" 不是24bit真彩位图BITMAP");
    is_texts.not_planar = QStringLiteral(": 仅仅提供平面位图");
    is_texts.compressed = QStringLiteral(": 不提供压缩的位图");
}

QByteArray n_xls_worksheet_v5::of_text_bytes(const QString &as_text, qsizetype max_bytes) const
{
    // Inside a BIFF5 workbook, this call also lets the text vote on the code page. A sheet outside
    // one has no choice to make and falls back to 1252.
    if (auto *book = dynamic_cast<n_xls_workbook_v5 *>(invo_workbook))
        return book->of_text_bytes(as_text, max_bytes);
    return xls::codePageBytes(as_text, 1252, max_bytes);
}

int n_xls_worksheet_v5::of_store_bof(quint16 ai_type)
{
    // Without a workbook, the version written defaults to 0x0500.
    const quint32 version = invo_workbook ? invo_workbook->ii_biff_version : 0x0500;
    of_append_header(xlsws::bof5(version, ai_type));
    return 1;
}

int n_xls_worksheet_v5::of_store_dimensions()
{
    Record r(0x0000, 10);
    // The maxima are stored as the row and column after the last one, so rows 2 to 9 are written
    // as 2 and 10. When no cell was written, rows 0 to 0 and columns 0 to 256 are written instead.
    if (ib_dim_changed)
        r.v(il_dim_rowmin).v(il_dim_rowmax + 1).v(il_dim_colmin).v(il_dim_colmax + 1);
    else
        r.v(0).v(0).v(0).v(256);
    // A final zero fills out the 10 bytes.
    r.v(0);
    of_append_header(r);
    return 1;
}

int n_xls_worksheet_v5::of_store_window2()
{
    const quint32 flags = of_window2_flags();
    // The flags come from the shared sheet code, and the remaining 8 bytes of the 10 are zero.
    of_append_data(Record(0x023E, 10).v(flags).v(0).v(0).V(0));
    return 1;
}

// HEADER and FOOTER: the count of bytes, then the text in the code page.
int n_xls_worksheet_v5::storeHeaderOrFooter(quint16 id, const QByteArray &text)
{
    // The header is held as UTF-16LE bytes, so it goes back through QString to be re-encoded in
    // the code page. It is cut at 255 bytes so its length fits the count byte.
    const QByteArray bytes = of_text_bytes(rt::fromUtf16le(text), 255);
    of_append_data(Record(id, quint16(1 + bytes.size())).C(quint32(bytes.size())).bytes(bytes));
    return 1;
}

int n_xls_worksheet_v5::of_store_header()
{
    return storeHeaderOrFooter(0x0014, ib_header);
}

int n_xls_worksheet_v5::of_store_footer()
{
    return storeHeaderOrFooter(0x0015, ib_footer);
}

int n_xls_worksheet_v5::of_store_breaks(quint16 ai_id, const std::vector<quint16> &ai_breaks, quint16)
{
    // The span argument is ignored. The body is the count, then one 16-bit row or column per
    // break: 2 + 2n bytes.
    const quint16 n = quint16(ai_breaks.size());
    Record r(ai_id, quint16(2 + 2 * n));
    r.v(n);
    for (quint16 at : ai_breaks)
        r.v(at);
    of_append_header(r);
    return 1;
}

int n_xls_worksheet_v5::of_store_externs()
{
    const auto *book = dynamic_cast<n_xls_workbook_v5 *>(invo_workbook);
    // Outside a BIFF5 workbook, the sheet lists only itself.
    const qint64 count = book ? book->il_worksheetindex : 1;
    of_store_externcount(quint16(count));
    if (!book)
        return of_store_externsheet(is_worksheetname);
    for (qint64 i = 1; i <= count; ++i)
        of_store_externsheet(book->of_get_worksheet(i)->is_worksheetname);
    return 1;
}

int n_xls_worksheet_v5::of_store_externsheet(const QString &as_sheetname)
{
    if (as_sheetname == is_worksheetname) {
        // The sheet's own entry is two fixed bytes and carries no name.
        of_append_header(Record(0x0017, 2).C(1).C(2));
        return 1;
    }
    const QByteArray name = of_text_bytes(as_sheetname, 255);
    of_append_header(Record(0x0017, quint16(2 + name.size())).C(quint32(name.size())).C(3).bytes(name));
    return 1;
}

// LABEL: row, column, XF, the count of bytes, then the text in the code page (a Chinese
// character takes two bytes in 936).
Record n_xls_worksheet_v5::label(quint16 row, quint16 col, quint32 xf, const QByteArray &bytes)
{
    // The body is row, column, XF and byte count at 2 bytes each, then the text: 8 + its bytes.
    return Record(0x0204, quint16(8 + bytes.size())).v(row).v(col).v(xf).v(quint32(bytes.size())).bytes(bytes);
}

int n_xls_worksheet_v5::of_write_text(qint64 ai_row, qint64 ai_col, const QByteArray &ab_text,
                                      n_xls_format *anvo_format)
{
    quint32 xf;
    // A cell that placeCell refuses is not written, and the call returns -2.
    if (placeCell(ai_row, ai_col, anvo_format, xf) != 1)
        return -2;
    const QString text = rt::fromUtf16le(ab_text);
    // The text is cut at 255 bytes, the most a LABEL's count allows.
    const QByteArray bytes = of_text_bytes(text, il_xls_strmax);
    const Record record = label(quint16(ai_row), quint16(ai_col), xf, bytes);
    // Written in 1252 while a later text may still settle 936: kept to be written again then.
    // ASCII reads the same in both.
    auto *book = dynamic_cast<n_xls_workbook_v5 *>(invo_workbook);
    if (book && !book->ib_codepage_used && !xls::isAscii(text))
        latin_texts_.push_back({invo_data->of_size(), record.size(), quint16(ai_row), quint16(ai_col), xf, text});
    appendCell(record);
    return 1;
}

void n_xls_worksheet_v5::of_note_texts()
{
    if (auto *book = dynamic_cast<n_xls_workbook_v5 *>(invo_workbook)) {
        book->of_note_text(rt::fromUtf16le(ib_header));
        book->of_note_text(rt::fromUtf16le(ib_footer));
    }
}

void n_xls_worksheet_v5::of_rewrite_texts()
{
    auto *book = dynamic_cast<n_xls_workbook_v5 *>(invo_workbook);
    // While the workbook stays in 1252 there is nothing to rewrite, because the bytes already
    // written are in the right code page.
    if (book && book->ib_codepage_used) {
        for (const LatinText &t : latin_texts_) {
            const Record record = label(t.row, t.col, t.xf, book->of_text_bytes(t.text, il_xls_strmax));
            invo_data->of_replace(t.offset, t.length, QByteArray(record.constData(), record.size()));
            // il_datasize follows the length change: replacing a 14-byte record with a 16-byte one
            // adds 2.
            il_datasize = quint32(il_datasize - t.length + record.size());
        }
    }
    // The list is cleared in both cases, so a second call changes nothing.
    latin_texts_.clear();
}
