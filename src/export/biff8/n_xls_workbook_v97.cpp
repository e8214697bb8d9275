/*
 * Builds the BIFF8 workbook stream, in which every text is UTF-16 and strings go through the
 * shared-string table invo_sst. Sheets are named from UTF-16LE bytes and registered by position
 * from 1, and their names are also kept in ib_sheetnames for the directory and the external
 * references. of_store_workbook closes every sheet first, then appends the global records, the SST
 * and EXTSST, the BOUNDSHEETs, SUPBOOK, EXTERNSHEET and NAMEs and the EOF, and writes the
 * "Workbook" stream. Because SUPBOOK, EXTERNSHEET and the NAMEs follow the BOUNDSHEETs,
 * of_calc_sheet_offsets adds their sizes in advance through of_get_externs_size and
 * of_get_names_size. Those two methods must stay in step with the records actually written.
 */
#include "export/biff8/n_xls_workbook_v97.h"

#include "export/biff8/n_xls_worksheet_v97.h"
#include "export/xlsbase/text_trim.h"
#include "export/xlsbase/worksheet_record.h"
#include "runtime/codepage.h"
#include "runtime/messagebox.h"

#include <optional>

using xls::Record;

namespace {

// A print range bound is either unset or a row or column number.
template <class T>
bool is_set(const std::optional<T> &v)
{
    return v.has_value();
}

} // namespace

n_xls_workbook_v97::n_xls_workbook_v97() : n_xls_workbook_file(0x0600, 8224, 65535)
{
    // The string table is made here, so ue_add_string and ue_add_unicode can be used as soon as
    // the workbook exists.
    invo_sst = std::make_unique<n_cst_sst>();
}

n_xls_workbook_v97::~n_xls_workbook_v97()
{
    invo_sst.reset();
}

quint32 n_xls_workbook_v97::ue_add_string(const QString &as_value)
{
    return invo_sst->of_add_string(as_value);
}

quint32 n_xls_workbook_v97::ue_add_unicode(const QByteArray &ab_string)
{
    return invo_sst->of_add_string(ab_string);
}

n_xls_worksheet *n_xls_workbook_v97::of_add_worksheet()
{
    return of_add_worksheet(QString());
}

n_xls_worksheet *n_xls_workbook_v97::of_add_worksheet(const QString &as_worksheetname)
{
    // invo_sub turns the name into UTF-16LE bytes, and the byte overload below does the rest.
    return of_add_worksheet(invo_sub->to_unicode(as_worksheetname));
}

n_xls_worksheet *n_xls_workbook_v97::of_add_worksheet(const QByteArray &ab_worksheetname)
{
    // Whole UTF-16 units only: a stray last byte would stand in the directory uncounted and
    // shift the stream position of every sheet after it.
    QByteArray name = ab_worksheetname.left(ab_worksheetname.size() & ~qsizetype(1));
    // The name is checked as text. A refused name ends the call after its message box, with
    // nothing registered.
    QString ls_name = rt::fromUtf16le(name);
    if (!of_accept_sheet_name(ls_name, {QStringLiteral("Worksheet名称长度必须少于31个字符!"),
                                        QStringLiteral("非法的WorkSheet名称!"), QStringLiteral("WorkSheet名称重复")}))
        return nullptr;
    // The name as the check may have changed it is turned back into bytes for the directory.
    // is_worksheetname gets invo_sub's ANSI form of it.
    name = rt::toUtf16le(ls_name);
    ls_name = invo_sub->to_ansi(name, 0, '_');
    // The sheet count is checked only after the name is accepted, so a bad name shows its own
    // message first. At max_worksheets, no sheet is added.
    if (il_worksheetindex >= max_worksheets) {
        rt::messagebox(QStringLiteral("错误"),
                       QStringLiteral("Worksheet数量不能超过%1个!").arg(max_worksheets),
                       rt::Icon::StopSign);
        return nullptr;
    }

    auto owned = std::make_unique<n_xls_worksheet_v97>();
    n_xls_worksheet_v97 *sheet = owned.get();
    of_keep_worksheet(std::move(owned));
    sheet->invo_url_format = invo_url_format;
    sheet->invo_workbook = this;
    sheet->ib_worksheetname = name;
    sheet->is_worksheetname = ls_name;

    // The index goes up first, so sheets count from 1 and the same position indexes both
    // ib_sheetnames and invo_worksheets.
    il_worksheetindex += 1;
    sheet->ii_index = quint16(il_worksheetindex);
    ib_sheetnames.at(il_worksheetindex) = name;
    invo_worksheets.at(il_worksheetindex) = sheet;
    return sheet;
}

int n_xls_workbook_v97::of_create(const QString &as_filename)
{
    return of_create_file(as_filename, {QStringLiteral("没有指定文件名称"), QStringLiteral("当前WorkBook不能关闭"),
                                        QStringLiteral("错误97"), QStringLiteral("不能打开文件")});
}

n_xls_worksheet_v97 *n_xls_workbook_v97::of_get_worksheet(qint64 i) const
{
    return static_cast<n_xls_worksheet_v97 *>(invo_worksheets.value(i));
}

n_xls_format *n_xls_workbook_v97::of_add_format()
{
    return of_keep_format(std::make_unique<n_xls_format_v97>());
}

// ---------------------------------------------------------------------------------------
// Stream assembly

int n_xls_workbook_v97::of_store_workbook()
{
    if (il_worksheetindex == 0)
        of_add_worksheet();
    if (ii_activesheet == 0)
        of_get_worksheet(1)->ib_selected = true;
    // Every sheet closes before any global record is written, so each one's il_datasize is final
    // when the offsets are computed.
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        n_xls_worksheet_v97 *sheet = of_get_worksheet(i);
        if (sheet->ib_selected)
            ii_selected += 1;
        sheet->of_close();
    }

    // The order of these calls is the order of the records in the stream. Everything appended
    // through EXTSST is counted in il_datasize before the offsets are computed.
    of_store_bof(0x0005);
    of_store_codepage();
    of_store_window1();
    of_store_1904();
    of_store_all_fonts();
    of_store_all_num_formats();
    of_store_all_xfs();
    of_store_all_styles();
    of_store_palette();
    // il_datasize here is the byte count of everything appended before the SST.
    of_store_sst(il_datasize);
    of_store_extsst();
    of_calc_sheet_offsets();
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        n_xls_worksheet_v97 *sheet = of_get_worksheet(i);
        // BOUNDSHEET takes the UTF-16 name bytes, not is_worksheetname.
        of_store_boundsheet(sheet->ib_worksheetname, sheet->il_offset);
    }
    of_store_externs();
    of_store_names();
    of_store_eof();
    return of_store_ole_file();
}

int n_xls_workbook_v97::of_calc_sheet_offsets()
{
    // Each BOUNDSHEET takes 12 bytes plus its name bytes. Example: with 2,000 bytes so far, two
    // 12-byte names, no NAMEs and an upper bound of 2 in ib_sheetnames, sheet 1 starts at 2,000 +
    // 24 + 24 + 26 + 4 = 2,078.
    quint32 offset = il_datasize;
    for (qint64 i = 1; i <= il_worksheetindex; ++i)
        offset += 12 + quint32(of_get_worksheet(i)->ib_worksheetname.size());
    offset += quint32(of_get_externs_size());
    offset += quint32(of_get_names_size());
    offset += 4;
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        n_xls_worksheet_v97 *sheet = of_get_worksheet(i);
        sheet->il_offset = offset;
        offset += sheet->il_datasize;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Header records

int n_xls_workbook_v97::of_store_ole_file()
{
    return n_xls_workbook_file::of_store_ole_file(QStringLiteral("Workbook"));
}

int n_xls_workbook_v97::of_store_bof(int ai_type)
{
    return of_append(xlsws::bof(ii_biff_version, quint32(ai_type)));
}

int n_xls_workbook_v97::of_store_codepage()
{
    // Every text of the file is UTF-16, whatever code page the workbook was given.
    return of_append(Record(0x0042, 2).v(1200));
}

// ---------------------------------------------------------------------------------------
// Fonts, number formats, XFs, styles, palette

QByteArray n_xls_workbook_v97::of_num_format_text(const n_xls_format_cell &anvo_format)
{
    // These are the format's own UTF-16LE bytes, neither encoded nor cut; of_store_num_format
    // deals with the length.
    return anvo_format.ib_num_format;
}

int n_xls_workbook_v97::of_store_num_format(const QByteArray &ab_format, quint16 ai_index)
{
    // An odd last byte is dropped so the count matches the bytes that follow.
    const quint32 cch = quint32(ab_format.size() / 2);
    // The body is a 2-byte index, a 2-byte count and a 1-byte flag set to 1, then two bytes per
    // character.
    Record r(0x041E, quint16(5 + 2 * cch));
    r.v(ai_index).v(cch).C(1).bytes(ab_format.left(qsizetype(2 * cch)));
    // A text too long for one record goes on in CONTINUE records at whole characters, cut
    // here: of_append would cut it anywhere.
    if (quint32(r.size()) <= iui_limit)
        return of_append(r);
    // The text starts 9 bytes into the record (the 4-byte header plus 5 body bytes). The helper
    // splits from there, so that no record goes past iui_limit.
    const QByteArray records = xls::withTextContinues(r.data(), 9, iui_limit);
    // Because of_append is bypassed, il_datasize has to be raised here; otherwise every sheet
    // offset after it would come out short.
    il_datasize += quint32(records.size());
    invo_data.of_append(records);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Shared strings, sheet directory, external references

int n_xls_workbook_v97::of_store_sst(quint32 al_offset)
{
    // Straight into the record buffer: a journal's table runs to megabytes.
    il_datasize += quint32(invo_sst->of_put_sst(al_offset, [this](const char *data, qsizetype size) {
        // Each chunk goes straight into invo_data, and il_datasize is raised once by the total
        // that of_put_sst returns.
        invo_data.of_append(data, size);
    }));
    return 1;
}

int n_xls_workbook_v97::of_store_extsst()
{
    // EXTSST follows the SST directly. Since of_append is not used, its size is added to
    // il_datasize here.
    const QByteArray extsst = invo_sst->of_get_extsst();
    il_datasize += quint32(extsst.size());
    invo_data.of_append(extsst);
    return 1;
}

int n_xls_workbook_v97::of_store_boundsheet(const QByteArray &ab_sheetname, quint32 al_offset)
{
    // The name's length is counted in characters from its byte count, leaving any odd byte out.
    const quint32 cch = quint32(ab_sheetname.size() / 2);
    // The body is a 4-byte offset, 2-byte flags, the count byte and a flag byte of 1 (8 bytes),
    // then the name.
    Record r(0x0085, quint16(cch * 2 + 8));
    r.V(al_offset).v(0).C(cch).C(1).bytes(ab_sheetname.left(qsizetype(2 * cch)));
    return of_append(r);
}

int n_xls_workbook_v97::of_store_externs()
{
    // SUPBOOK (8 bytes) and EXTERNSHEET (6 per sheet plus 6) together give the 6n + 14 of
    // of_get_externs_size.
    of_store_supbook();
    of_store_externsheet();
    return 1;
}

int n_xls_workbook_v97::of_store_supbook()
{
    return of_append(Record(0x01AE, 4).v(quint32(ib_sheetnames.upperBound())).v(0x0401));
}

int n_xls_workbook_v97::of_store_externsheet()
{
    const qint64 n = ib_sheetnames.upperBound();
    Record r(0x0017, quint16(n * 6 + 2));
    // The body is the 2-byte count, then one 6-byte entry per sheet.
    r.v(quint32(n));
    // The entries run from the last sheet to the first; the names count on that order.
    for (qint64 sheet = n - 1; sheet >= 0; --sheet)
        r.v(0).v(quint32(sheet)).v(quint32(sheet));
    return of_append(r);
}

int n_xls_workbook_v97::of_store_externcount(int ai_cxals)
{
    return of_append(Record(0x0016, 2).v(quint32(ai_cxals)));
}

int n_xls_workbook_v97::of_get_externs_size() const
{
    return int(ib_sheetnames.upperBound() * 6 + 14);
}

// ---------------------------------------------------------------------------------------
// Defined names

namespace {

// A NAME record for built-in name `type`, local to sheet `index`, up to its formula, which
// the caller adds: `body_length` is the record's body length, `formula_length` the formula's.
Record name_head(int body_length, int formula_length, quint16 index, int type)
{
    Record r(0x0018, quint16(body_length));
    // Ten bytes of 16-bit and 8-bit fields, then six single bytes ending in the type: 16 bytes in
    // all.
    r.v(0x0020).C(0).C(1).v(quint32(formula_length)).v(index).v(quint32(index) + 1);
    r.C(0).C(0).C(0).C(0).C(0).C(quint32(type));
    return r;
}

Record &area3d(Record &r, quint32 extern_index, quint32 rowmin, quint32 rowmax, quint32 colmin, quint32 colmax)
{
    // The area is 11 bytes: the token, the extern index and four 16-bit bounds.
    return r.C(0x3B).v(extern_index).v(rowmin).v(rowmax).v(colmin).v(colmax);
}

} // namespace

int n_xls_workbook_v97::of_store_name_short(quint16 ai_index, int ai_type, quint16 ai_rowmin,
                                            quint16 ai_rowmax, int ai_colmin, int ai_colmax)
{
    // Entry k was written for sheet n-1-k, so sheet ai_index sits at entry n-1-ai_index. With
    // three sheets, sheet 0 is entry 2.
    const quint32 e = quint32(ib_sheetnames.upperBound() - 1 - ai_index);
    // The 16 fixed bytes plus the 11-byte area give 27, and the formula is that 11.
    Record r = name_head(27, 11, ai_index, ai_type);
    area3d(r, e, ai_rowmin, ai_rowmax, quint32(ai_colmin), quint32(ai_colmax));
    return of_append(r);
}

int n_xls_workbook_v97::of_store_name_long(quint16 ai_index, int ai_type, quint16 ai_rowmin,
                                           quint16 ai_rowmax, int ai_colmin, int ai_colmax)
{
    const quint32 e = quint32(ib_sheetnames.upperBound() - 1 - ai_index);
    // The opening token and its 16-bit 23 take 3 bytes. The 23 counts two 11-byte areas and the
    // closing byte, so the formula is 3 + 23 = 26 bytes and the body 16 + 26 = 42.
    Record r = name_head(42, 26, ai_index, ai_type);
    // The title columns over all rows, then the title rows over all columns, joined.
    r.C(0x29).v(23);
    // Rows 0 to 0xFFFF cover every row.
    area3d(r, e, 0, 0xFFFF, quint32(ai_colmin), quint32(ai_colmax));
    // Columns 0 to 0xFF cover every column.
    area3d(r, e, ai_rowmin, ai_rowmax, 0, 0x00FF);
    r.C(0x10);
    return of_append(r);
}

int n_xls_workbook_v97::of_get_names_size() const
{
    // This total must match the NAME records stored for print areas and titles, or the sheet
    // offsets shift. A print area is a 27-byte short record plus its 4-byte header, 31 bytes.
    // Titles on both axes take one 42 + 4 = 46-byte long record, and titles on one axis take a
    // short one.
    int size = 0;
    for (qint64 i = 1; i <= il_worksheetindex; ++i)
        if (is_set(of_get_worksheet(i)->ii_print_rowmin))
            size += 31;
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        const n_xls_worksheet_v97 *sh = of_get_worksheet(i);
        // A sheet with a print area and titles on both axes counts 31 + 46 = 77 bytes.
        if (is_set(sh->ii_title_rowmin) && is_set(sh->ii_title_colmin))
            size += 46;
        else if (is_set(sh->ii_title_rowmin) || is_set(sh->ii_title_colmin))
            size += 31;
    }
    return size;
}
