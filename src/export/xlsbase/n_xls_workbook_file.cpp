// The workbook file both versions write: the compound file, the globals record buffer and the
// globals records whose bytes are the same in BIFF5 and BIFF8.
#include "export/xlsbase/n_xls_workbook_file.h"

#include "export/xlsbase/n_xls_worksheet_common.h"
#include "export/xlsbase/text_trim.h"
#include "export/xlsbase/worksheet_record.h"
#include "runtime/codepage.h"
#include "runtime/messagebox.h"

using xls::Record;

namespace {

// The 56 colours of the default palette (both versions), palette indexes 8 to 63, as 0xRRGGBB.
constexpr std::array<quint32, 56> default_palette{
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

} // namespace

namespace {

// An empty text passes this test; callers check for emptiness themselves.
bool all_digits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

namespace {

void refuse(const QString &title, const QString &text)
{
    rt::messagebox(title, text, rt::Icon::StopSign, rt::Buttons::Ok);
}

} // namespace

// ii_biff_version belongs to the base class, so it is set in the body and not in the initializer
// list.
n_xls_workbook_file::n_xls_workbook_file(quint16 version, quint16 limit, quint32 lastRow)
    : iui_limit(limit), il_last_row(lastRow)
{
    ii_biff_version = version;
}

n_xls_worksheet_common *n_xls_workbook_file::of_get_worksheet(qint64 i) const
{
    // Every sheet this workbook holds is taken to be an n_xls_worksheet_common.
    return static_cast<n_xls_worksheet_common *>(invo_worksheets.value(i));
}

int n_xls_workbook_file::of_set_codepage(quint16 aui_codepage)
{
    iui_codepage = aui_codepage;
    return 1;
}

int n_xls_workbook_file::of_set_palette_xl97()
{
    for (int k = 0; k < 56; ++k) {
        // Worked case: 0x993366 splits into 0x99, 0x33 and 0x66 for palette index 8 + k; the
        // fourth byte is 0.
        ii_palette[0][k] = qint16((default_palette[k] >> 16) & 0xFF);
        ii_palette[1][k] = qint16((default_palette[k] >> 8) & 0xFF);
        ii_palette[2][k] = qint16(default_palette[k] & 0xFF);
        ii_palette[3][k] = 0;
    }
    return 1;
}

int n_xls_workbook_file::of_append(const xls::Record &record)
{
    return of_append(record.data());
}

int n_xls_workbook_file::of_append(const QByteArray &ablb_data)
{
    QByteArray data = ablb_data;
    // A record longer than iui_limit is split with CONTINUE records. il_datasize counts the bytes
    // after splitting, so it matches what of_store_ole_file expects to write.
    if (quint32(data.size()) > iui_limit)
        data = of_add_continue(data);
    il_datasize += quint32(data.size());
    invo_data.of_append(data);
    return 1;
}

int n_xls_workbook_file::of_append(const QByteArray &ablb_header, const QByteArray &ablb_data)
{
    // Header and body are joined before the length check, so the limit applies to the whole
    // record.
    return of_append(ablb_header + ablb_data);
}

int n_xls_workbook_file::of_append(const QByteArray &ablb_header, const QByteArray &ablb_data,
                                  const QByteArray &ablb_add_data)
{
    return of_append(ablb_header + ablb_data + ablb_add_data);
}

QByteArray n_xls_workbook_file::of_add_continue(const QByteArray &ablb_data)
{
    return xls::withContinues(ablb_data, iui_limit);
}

int n_xls_workbook_file::of_store_eof()
{
    return of_append(Record(0x000A, 0));
}

std::unique_ptr<rt::OleStream> n_xls_workbook_file::of_new_stream()
{
    return std::make_unique<rt::OleStream>();
}

int n_xls_workbook_file::of_store_window1()
{
    // The 1-based sheet numbers become 0-based, and 0 (none) maps to the first sheet: active sheet
    // 3 is written as 2.
    const quint32 active = ii_activesheet > 0 ? ii_activesheet - 1 : 0;
    const quint32 first = ii_firstsheet > 0 ? ii_firstsheet - 1 : 0;
    return of_append(Record(0x003D, 18).v(0).v(0).v(0x25BC).v(0x1572).v(0x0038).v(active).v(first)
                         .v(quint32(ii_selected)).v(600));
}

int n_xls_workbook_file::of_store_1904()
{
    return of_append(Record(0x0022, 2).v(ib_1904 ? 1 : 0));
}

int n_xls_workbook_file::of_store_all_fonts()
{
    // The five copies of the default font fill the first five font slots, so fonts that match the
    // default key get index 0.
    const QByteArray default_font = invo_tmp_format->of_get_font();
    for (int i = 0; i < 5; ++i)
        of_append(default_font);

    QList<QString> keys{invo_tmp_format->of_get_font_key()};
    for (qint64 i = 1; i <= il_formatindex; ++i) {
        auto *format = static_cast<n_xls_format_cell *>(invo_formats.value(i));
        const QString key = format->of_get_font_key();
        // Worked case: the default key is entry 1, so p is 1 and the font index is 0. The first
        // new key makes p 2 and index 6, the next one 7. Formats with equal keys share one FONT
        // record.
        qsizetype p = keys.indexOf(key) + 1;
        if (p == 0) {
            keys.append(key);
            p = keys.size();
            of_append(format->of_get_font());
        }
        // Font index 4 does not exist in the file format: the further fonts begin at 6.
        format->ii_font_index = p == 1 ? 0 : quint16(p + 4);
    }
    return 1;
}

int n_xls_workbook_file::of_store_all_xfs()
{
    // The 15 style XFs fill indexes 0 to 14, and the cell XFs follow in slot order, so slot i
    // lands at 14 + i. This is the index of_reg_format handed out, 15 for the default format.
    // of_get_xf also writes its colour corrections back into each format.
    const QByteArray style = invo_tmp_format->of_get_xf(QStringLiteral("style"));
    for (int i = 0; i < 15; ++i)
        of_append(style);
    for (qint64 i = 1; i <= il_formatindex; ++i) {
        auto *format = static_cast<n_xls_format_cell *>(invo_formats.value(i));
        of_append(format->of_get_xf(QStringLiteral("cell")));
    }
    return 1;
}

int n_xls_workbook_file::of_store_all_styles()
{
    return of_store_style();
}

int n_xls_workbook_file::of_store_style()
{
    return of_append(Record(0x0293, 4).v(0x8000).C(0).C(0xFF));
}

int n_xls_workbook_file::of_store_palette()
{
    // The record holds a count of 56, then four bytes per colour (red, green, blue, 0) for palette
    // indexes 8 to 63 in order.
    Record r(0x0092, 2 + 56 * 4);
    r.v(56);
    for (int k = 0; k < 56; ++k)
        for (int c = 0; c < 4; ++c)
            r.C(quint32(ii_palette[size_t(c)][size_t(k)]));
    return of_append(r);
}

bool n_xls_workbook_file::of_is_number(const QString &as_str)
{
    // Blanks are trimmed first, so " 42 " counts as a number, while "", "-1" and "4.2" do not.
    const QString s = xls_trim_blanks(as_str);
    return !s.isEmpty() && all_digits(s);
}

bool n_xls_workbook_file::of_is_zero_started_number(const QString &as_str)
{
    // "007" qualifies; "0" is too short and "0x1" has a non-digit.
    const QString s = xls_trim_blanks(as_str);
    if (s.size() < 2 || s.at(0) != QLatin1Char('0'))
        return false;
    return all_digits(QStringView(s).mid(1));
}


namespace {

// Passes writes on to the workbook stream and notes any write that did not arrive whole, so
// that a file with a hole is never reported as written.
class CountingStream : public rt::OleStream {
public:
    explicit CountingStream(rt::OleStream &target) : target_(target) {}
    qint64 write(const QByteArray &data) override
    {
        // Only whole writes are counted. A short write sets failed and adds nothing, so written
        // can only equal expected when every write arrived in full.
        const qint64 n = target_.write(data);
        if (n != data.size())
            failed = true;
        else
            written += quint64(n);
        return n;
    }
    bool failed = false;
    quint64 written = 0;

private:
    rt::OleStream &target_;
};

} // namespace

int n_xls_workbook_file::of_store_ole_file(const QString &as_stream)
{
    std::unique_ptr<rt::OleStream> lstr_book = of_new_stream();
    // With no storage (never created, or given up after an earlier store) nothing can be written.
    if (!istg_doc || lstr_book->open(*istg_doc, as_stream) < 0) {
        // Nothing reaches the target: giving up the storage leaves the old file as it was.
        istg_doc.reset();
        return -1;
    }

    CountingStream out(*lstr_book);
    // The expected length is the globals bytes plus each sheet's il_datasize.
    quint64 expected = il_datasize;
    bool ok = invo_data.of_write(out) >= 0;
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        n_xls_worksheet_common *sheet = of_get_worksheet(i);
        expected += sheet->il_datasize;
        // A failing sheet does not stop the loop; every sheet is still written before the result
        // is judged.
        if (sheet->of_write_data(out) < 0)
            ok = false;
    }
    // A stream shorter or longer than its directory says would point every sheet at the
    // wrong place.
    ok = ok && !out.failed && out.written == expected;
    // The stream is closed even after a failure, and a failed close also counts as a failure.
    ok = lstr_book->close() >= 0 && ok;
    if (!ok) {
        istg_doc.reset();
        return -1;
    }
    // The storage object is dropped in every case, so a later of_close finds none and answers -1.
    const int closed = istg_doc->close();
    istg_doc.reset();
    return closed < 0 ? -1 : 1;
}

int n_xls_workbook_file::of_set_custom_color(int ai_index, int ai_red, int ai_green, int ai_blue)
{
    // Only the user-definable indexes 8 to 63 are accepted; success returns the index itself.
    if (ai_index < 8 || ai_index > 63) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("颜色 index") + QString::number(ai_index)
                                                  + QStringLiteral(" 超出范围 : 8 <= index <= 63"));
        return -1;
    }
    // The first component outside 0..255 refuses the call, and the palette stays as it was.
    for (int c : {ai_red, ai_green, ai_blue}) {
        if (c < 0 || c > 255) {
            rt::messagebox(QStringLiteral("错误"),
                           QStringLiteral("颜色组成超出范围: 0 <= color <= 255"));
            return -1;
        }
    }
    const int k = ai_index - 8;
    ii_palette[0][k] = qint16(ai_red);
    ii_palette[1][k] = qint16(ai_green);
    ii_palette[2][k] = qint16(ai_blue);
    ii_palette[3][k] = 0;
    return ai_index;
}

// All print areas first, in sheet order, then all print titles: a sheet has at most one of
// each. Title columns alone repeat over every row of the sheet.
int n_xls_workbook_file::of_store_names()
{
    // An unset bound next to a set one takes the set one's value, so the range is that line.
    const auto bound = [](const auto &v, const auto &partner) -> quint32 {
        // Worked case: title rows with rowmin 3 and no rowmax give the range 3..3; with neither
        // bound set the value is 0.
        return v ? quint32(*v) : (partner ? quint32(*partner) : 0);
    };
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        const n_xls_worksheet_common *sh = of_get_worksheet(i);
        // The sheet's 0-based position goes into the name. A print area is written only when its
        // first row is set.
        if (sh->ii_print_rowmin)
            of_store_name_short(quint16(i - 1), 6, *sh->ii_print_rowmin,
                                quint16(bound(sh->ii_print_rowmax, sh->ii_print_rowmin)),
                                int(bound(sh->ii_print_colmin, sh->ii_print_colmax)),
                                int(bound(sh->ii_print_colmax, sh->ii_print_colmin)));
    }
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        const n_xls_worksheet_common *sh = of_get_worksheet(i);
        const quint16 p = quint16(i - 1);
        const quint32 rowmin = bound(sh->ii_title_rowmin, sh->ii_title_rowmax);
        const quint32 rowmax = bound(sh->ii_title_rowmax, sh->ii_title_rowmin);
        const quint32 colmin = bound(sh->ii_title_colmin, sh->ii_title_colmax);
        const quint32 colmax = bound(sh->ii_title_colmax, sh->ii_title_colmin);
        // Only the min bounds choose the form, so a title with just a max bound set gets no name.
        // Rows alone span columns 0..255, and columns alone span rows 0..il_last_row.
        if (sh->ii_title_rowmin && sh->ii_title_colmin)
            of_store_name_long(p, 7, quint16(rowmin), quint16(rowmax), int(colmin), int(colmax));
        else if (sh->ii_title_rowmin)
            of_store_name_short(p, 7, quint16(rowmin), quint16(rowmax), 0, 255);
        else if (sh->ii_title_colmin)
            of_store_name_short(p, 7, 0, quint16(il_last_row), int(colmin), int(colmax));
    }
    return 1;
}

int n_xls_workbook_file::of_close()
{
    // Repeated calls after a completed store answer 1.
    if (ib_fileclosed)
        return 1;
    // Stored already, or given up after a failed store: nothing more goes into the file.
    if (!istg_doc || !istg_doc->isOpen())
        return -1;
    // The storage stays open until the store; of_store_workbook writes the file and gives its
    // result.
    return of_store_workbook();
}

int n_xls_workbook_file::of_create_file(const QString &as_filename, const create_texts &texts)
{
    int result = 1;

    // The default and hyperlink formats are made once: a refused second call must not put
    // fresh, unregistered formats in their place under sheets that already hold them.
    if (!invo_tmp_format) {
        // On the first call these are the first two registrations, so the default format gets XF
        // 15 and the hyperlink format (blue, underlined) gets XF 16.
        invo_tmp_format = static_cast<n_xls_format_cell *>(of_add_format());
        of_reg_format(invo_tmp_format);

        invo_url_format = static_cast<n_xls_format_cell *>(of_add_format());
        invo_url_format->of_set_color(QStringLiteral("blue"));
        invo_url_format->of_set_underline(1);
        of_reg_format(invo_url_format);
    }

    // The checks run in order, and the first failure shows its box and skips everything after it.
    if (as_filename.isEmpty()) {
        refuse(QStringLiteral("错误"), texts.no_name);
        result = -1;
    }
    // ib_fileclosed false means an earlier create opened a file that has not been closed.
    if (result == 1 && !ib_fileclosed) {
        refuse(QStringLiteral("错误"), texts.still_open);
        result = -1;
    }
    if (result == 1) {
        istg_doc = std::make_unique<rt::OleStorage>();
        if (istg_doc->open(as_filename) < 0) {
            refuse(texts.open_title, QStringLiteral("文件不能共享\r\n") + texts.open_failed);
            istg_doc.reset();
            result = -1;
        } else {
            // The file counts as open only once the storage opened.
            ib_fileclosed = false;
        }
    }
    // The palette is reset to the defaults here, so custom colours must be set after
    // of_create_file or they are lost.
    if (result == 1)
        result = of_set_palette_xl97();
    return result;
}

bool n_xls_workbook_file::of_accept_sheet_name(QString &name, const name_texts &texts)
{
    // The length is counted in UTF-16 code units.
    if (name.size() > 31) {
        refuse(QStringLiteral("错误"), texts.too_long);
        return false;
    }
    // The characters the spreadsheet application forbids in a sheet name, brackets included.
    static const QString forbidden = QStringLiteral(":*?/\\[]");
    for (QChar c : name) {
        if (forbidden.contains(c)) {
            refuse(QStringLiteral("错误"), texts.forbidden);
            return false;
        }
    }
    // A blank name is replaced in the caller's variable: with two sheets it becomes is_sheetname
    // followed by "3". That generated name is then checked for duplicates too.
    if (xls_trim_blanks(name).isEmpty())
        name = is_sheetname + QString::number(il_worksheetindex + 1);
    // Names are compared as exact UTF-16LE bytes, so names differing only in letter case both
    // pass.
    const QByteArray utf16 = rt::toUtf16le(name);
    for (qint64 i = 1; i <= il_worksheetindex; ++i) {
        if (of_get_worksheet(i)->ib_worksheetname == utf16) {
            refuse(QStringLiteral("错误"), texts.duplicate);
            return false;
        }
    }
    return true;
}

int n_xls_workbook_file::of_store_all_num_formats()
{
    QList<QByteArray> texts;
    QList<n_xls_format_cell *> formats;
    for (qint64 i = 1; i <= il_formatindex; ++i) {
        auto *format = static_cast<n_xls_format_cell *>(invo_formats.value(i));
        const QByteArray text = of_num_format_text(*format);
        // A format with no custom text keeps the ii_num_format it already had.
        if (text.isEmpty())
            continue;
        qsizetype p = texts.indexOf(text) + 1;
        if (p == 0) {
            texts.append(text);
            p = texts.size();
        }
        // The first distinct text gets 164, the second 165, and formats with equal texts share the
        // index.
        format->ii_num_format = qint16(163 + p);
        formats.append(format);
    }
    for (qsizetype p = 1; p <= texts.size(); ++p) {
        // Any result other than 1 counts as a failed record.
        if (of_store_num_format(texts.at(p - 1), quint16(163 + p)) == 1)
            continue;
        // No record carries the index: its formats fall back to the general format.
        for (n_xls_format_cell *format : formats)
            if (format->ii_num_format == 163 + p)
                format->ii_num_format = 0;
    }
    // Failures only fall back to the general format, so the result is always 1.
    return 1;
}
