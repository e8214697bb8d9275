/*
 * Builds the BIFF5 workbook stream. Every text passes through of_text_bytes, which first lets it
 * vote on the code page through of_note_text and then encodes it. of_store_workbook drives the
 * close: it lets the sheets' and formats' remaining texts vote, has each sheet re-encode its early
 * LABELs and close, and hands the settled code page to the formats. It then appends the global
 * records, works out where each sheet's records will start, and writes one BOUNDSHEET per sheet
 * before the EOF and the "Book" stream.
 */
#include "export/biff5/n_xls_workbook_v5.h"

#include "export/biff5/n_xls_worksheet_v5.h"
#include "export/xlsbase/worksheet_record.h"
#include "export/xlsbase/xls_codepage_text.h"
#include "runtime/codepage.h"

#include <QList>

using xls::Record;

n_xls_workbook_v5::n_xls_workbook_v5() : n_xls_workbook_file(0x0500, 2080, 16383) {}

n_xls_worksheet_v5 *n_xls_workbook_v5::of_get_worksheet(qint64 i) const
{
    // The static_cast holds because this class registers only n_xls_worksheet_v5 sheets in
    // invo_worksheets.
    return static_cast<n_xls_worksheet_v5 *>(invo_worksheets.value(i));
}

void n_xls_workbook_v5::of_note_text(const QString &as_text)
{
    // Once the code page is settled, nothing can change it again. A pure ASCII text has the same
    // bytes in both code pages, so it cannot decide anything either.
    if (ib_codepage_used || xls::isAscii(as_text))
        return;
    bool lacking = false;
    // Only the lacking flag is used here; the converted bytes are thrown away.
    rt::toCodePage(as_text, 1252, '?', &lacking);
    if (!lacking)
        return;
    // The switch is one-way: ib_codepage_used makes every later call return at once, so the
    // workbook never goes back to 1252.
    iui_codepage = quint16(rt::AnsiCodePage);
    ib_codepage_used = true;
}

QByteArray n_xls_workbook_v5::of_text_bytes(const QString &as_text, qsizetype max_bytes)
{
    of_note_text(as_text);
    // Of the system code page's bytes, the euro sign's single byte is read by some readers
    // only; the others refuse the whole workbook for it.
    if (iui_codepage == rt::AnsiCodePage && as_text.contains(QChar(0x20AC))) {
        QString text = as_text;
        text.replace(QChar(0x20AC), u'?');
        return xls::codePageBytes(text, iui_codepage, max_bytes);
    }
    return xls::codePageBytes(as_text, iui_codepage, max_bytes);
}

n_xls_worksheet *n_xls_workbook_v5::of_add_worksheet()
{
    return of_add_worksheet(QString());
}

n_xls_worksheet *n_xls_workbook_v5::of_add_worksheet(const QString &as_worksheetname)
{
    QString name = as_worksheetname;
    // A refused name ends the call with no sheet made and the index unchanged. An accepted name
    // may come back changed, for example a blank name given its default, and the changed name is
    // the one stored.
    if (!of_accept_sheet_name(name, {QStringLiteral("Worksheet名称必须少于31个字符!"),
                                     QStringLiteral("非法的Worksheet名称"), QStringLiteral("重复的WorkSheet名称")}))
        return nullptr;
    // The name takes part in the choice of the code page before any cell is written.
    of_text_bytes(name, 255);

    auto owned = std::make_unique<n_xls_worksheet_v5>();
    n_xls_worksheet_v5 *sheet = owned.get();
    // The workbook owns the sheet from here on; the raw pointer is kept for filling in its fields
    // and for the sheet list.
    of_keep_worksheet(std::move(owned));
    sheet->invo_url_format = invo_url_format;
    sheet->invo_workbook = this;
    sheet->is_worksheetname = name;
    sheet->ib_worksheetname = rt::toUtf16le(name);

    // The index goes up before it is used, so the first sheet is 1 and slot 0 of invo_worksheets
    // is never filled here.
    il_worksheetindex += 1;
    sheet->ii_index = int(il_worksheetindex);
    invo_worksheets.at(il_worksheetindex) = sheet;
    return sheet;
}

n_xls_format *n_xls_workbook_v5::of_add_format()
{
    return of_keep_format(std::make_unique<n_xls_format_v5>());
}



int n_xls_workbook_v5::of_create(const QString &as_filename)
{
    return of_create_file(as_filename, {QStringLiteral("没有指定文件名称!"), QStringLiteral("当前WorkBook没有关闭"),
                                        QStringLiteral("错误"), QStringLiteral("打开文件失败!")});
}

// ---------------------------------------------------------------------------------------
// Stream assembly

int n_xls_workbook_v5::of_store_workbook()
{
    // A workbook with no sheets still gets one with a default name, so the stream always holds at
    // least one BOUNDSHEET.
    if (il_worksheetindex == 0)
        of_add_worksheet();
    // When no active sheet was chosen, the first sheet is selected.
    if (ii_activesheet == 0)
        of_get_worksheet(1)->ib_selected = true;
    // The texts not written yet take part in the choice of the code page before anything is
    // written in it: the sheets' headers and footers, the font names and number formats.
    for (qint64 i = 1; i <= il_worksheetindex; ++i)
        of_get_worksheet(i)->of_note_texts();
    // The dynamic_cast skips any format that is not a BIFF5 format.
    for (qint64 i = 1; i <= il_formatindex; ++i) {
        if (auto *format = dynamic_cast<n_xls_format_v5 *>(invo_formats.value(i))) {
            of_note_text(format->is_font);
            of_note_text(format->is_num_format);
        }
    }
    // Rewriting comes only after every text has voted, so no LABEL is re-encoded in a code page
    // that a later text could still overturn. It also comes before of_close, so il_datasize
    // already holds the new record lengths when the offsets are computed.
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        n_xls_worksheet_v5 *sheet = of_get_worksheet(i);
        if (sheet->ib_selected)
            ii_selected += 1;
        sheet->of_rewrite_texts();
        sheet->of_close();
    }
    // The fonts are written in the code page settled.
    for (qint64 i = 1; i <= il_formatindex; ++i)
        if (auto *format = dynamic_cast<n_xls_format_v5 *>(invo_formats.value(i)))
            format->iui_codepage = iui_codepage;
    if (auto *format = dynamic_cast<n_xls_format_v5 *>(invo_tmp_format))
        format->iui_codepage = iui_codepage;

    // The order of these calls is the order of the records in the stream. Everything appended
    // through the palette is counted in il_datasize before the sheet offsets are worked out.
    of_store_bof(0x0005);
    of_store_codepage();
    of_store_externs();
    of_store_names();
    of_store_window1();
    of_store_1904();
    of_store_all_fonts();
    of_store_all_num_formats();
    of_store_all_xfs();
    of_store_all_styles();
    of_store_palette();
    // This has to run after every global record except the BOUNDSHEETs and the EOF, because it
    // adds those sizes itself.
    of_calc_sheet_offsets();
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        n_xls_worksheet_v5 *sheet = of_get_worksheet(i);
        of_store_boundsheet(sheet->is_worksheetname, sheet->il_offset);
    }
    of_store_eof();
    return of_store_ole_file();
}

int n_xls_workbook_v5::of_calc_sheet_offsets()
{
    // Worked example: with 1,000 bytes of globals and two sheets named Sheet1 (6 bytes each), each
    // BOUNDSHEET takes 4 + 7 + 6 = 17 bytes and the EOF 4 bytes. Sheet 1 then starts at 1,038, and
    // sheet 2 at 1,038 plus sheet 1's il_datasize.
    quint32 offset = il_datasize;
    for (qint64 i = 1; i <= il_worksheetindex; ++i)
        offset += 11 + quint32(of_text_bytes(of_get_worksheet(i)->is_worksheetname, 255).size());
    offset += 4;
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        n_xls_worksheet_v5 *sheet = of_get_worksheet(i);
        sheet->il_offset = offset;
        offset += sheet->il_datasize;
    }
    return 1;
}

int n_xls_workbook_v5::of_store_ole_file()
{
    return n_xls_workbook_file::of_store_ole_file(QStringLiteral("Book"));
}

int n_xls_workbook_v5::of_store_bof(int ai_type)
{
    return of_append(xlsws::bof5(ii_biff_version, quint32(ai_type)));
}

int n_xls_workbook_v5::of_store_codepage()
{
    return of_append(Record(0x0042, 2).v(iui_codepage));
}

// ---------------------------------------------------------------------------------------
// Number formats


QByteArray n_xls_workbook_v5::of_num_format_text(const n_xls_format_cell &anvo_format)
{
    // One byte more than a record holds is enough to tell a text that does not fit.
    return of_text_bytes(anvo_format.is_num_format, 256);
}

int n_xls_workbook_v5::of_store_num_format(const QByteArray &ab_format, quint16 ai_index)
{
    // An over-long format reaches this point as the 256 bytes that of_num_format_text asks for.
    if (ab_format.size() > 255)
        return -1;
    // The body is a 2-byte index and a 1-byte count, then the format bytes.
    return of_append(Record(0x041E, quint16(3 + ab_format.size())).v(ai_index).C(quint32(ab_format.size())).bytes(ab_format));
}

// ---------------------------------------------------------------------------------------
// Sheet directory and external references

int n_xls_workbook_v5::of_store_externs()
{
    // Every sheet, this workbook's own included, gets an EXTERNSHEET entry after the count, in
    // sheet order.
    of_store_externcount(int(il_worksheetindex));
    for (qint64 i = 1; i <= il_worksheetindex; ++i)
        of_store_externsheet(of_get_worksheet(i)->is_worksheetname);
    return 1;
}

int n_xls_workbook_v5::of_store_externcount(int ai_cxals)
{
    return of_append(Record(0x0016, 2).v(quint32(ai_cxals)));
}

int n_xls_workbook_v5::of_store_externsheet(const QString &as_sheetname)
{
    const QByteArray name = of_text_bytes(as_sheetname, 255);
    // The body is the count byte and a fixed byte, then the name: 2 + name bytes.
    return of_append(Record(0x0017, quint16(2 + name.size())).C(quint32(name.size())).C(3).bytes(name));
}

int n_xls_workbook_v5::of_store_boundsheet(const QString &as_sheetname, quint32 al_offset)
{
    const QByteArray name = of_text_bytes(as_sheetname, 255);
    // The body is a 4-byte stream offset, 2 bytes of flags written as 0 and the count byte, then
    // the name: 7 + name bytes.
    return of_append(Record(0x0085, quint16(7 + name.size())).V(al_offset).v(0).C(quint32(name.size())).bytes(name));
}

// ---------------------------------------------------------------------------------------
// Defined names: print areas and print titles


namespace {

// A NAME record for built-in name `type` of sheet `index`, up to its formula.
Record name_head(int body_length, int formula_length, quint16 index, int type)
{
    Record r(0x0018, quint16(body_length));
    // The fixed part is five 16-bit or 8-bit fields (10 bytes) and five single bytes ending in the
    // built-in type, 15 bytes in all. The formula follows.
    r.v(0x0020).C(0).C(1).v(quint32(formula_length)).v(quint32(index) + 1).v(quint32(index) + 1);
    r.C(0).C(0).C(0).C(0).C(quint32(type));
    return r;
}

// ptgArea3d of one sheet's area.
Record &area3d(Record &r, quint16 index, quint32 reserved, quint32 rowmin, quint32 rowmax,
               quint32 colmin, quint32 colmax)
{
    r.C(0x3B).v(0xFFFFu - index).v(0).v(0).v(0x1087).v(reserved).v(index).v(index);
    // The area is 21 bytes: the token byte, seven 16-bit values, two 16-bit rows and two 8-bit
    // columns.
    return r.v(rowmin).v(rowmax).C(colmin).C(colmax);
}

} // namespace

int n_xls_workbook_v5::of_store_name_short(quint16 ai_index, int ai_type, quint16 ai_rowmin,
                                           quint16 ai_rowmax, int ai_colmin, int ai_colmax)
{
    // The 15 fixed bytes plus the 21-byte area give the body of 36; 0x15 is that 21.
    Record r = name_head(36, 0x15, ai_index, ai_type);
    area3d(r, ai_index, 0x8005, ai_rowmin, ai_rowmax, quint32(ai_colmin), quint32(ai_colmax));
    return of_append(r);
}

int n_xls_workbook_v5::of_store_name_long(quint16 ai_index, int ai_type, quint16 ai_rowmin,
                                          quint16 ai_rowmax, int ai_colmin, int ai_colmax)
{
    // The title columns over all rows, then the title rows over all columns, joined.
    Record r = name_head(61, 0x2E, ai_index, ai_type);
    // The opening token and its 16-bit length take 3 bytes. 0x2B = 43 counts the two 21-byte areas
    // and the closing byte, so 3 + 43 = 46 = 0x2E, and 15 + 46 = 61.
    r.C(0x29).v(0x2B);
    // Rows 0 to 0x3FFF cover every row of a 16,384-row sheet.
    area3d(r, ai_index, 0x8008, 0, 0x3FFF, quint32(ai_colmin), quint32(ai_colmax));
    // Columns 0 to 0xFF cover all 256 columns.
    area3d(r, ai_index, 0x8008, ai_rowmin, ai_rowmax, 0, 0xFF);
    r.C(0x10);
    return of_append(r);
}
