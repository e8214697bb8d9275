#pragma once
// What the BIFF8 (n_xls_workbook_v97) and BIFF5 (n_xls_workbook_v5) workbooks share beyond the
// abstract workbook: the compound file, the globals record buffer with its CONTINUE splitting,
// the palette, and the globals records whose bytes and order rules are the same in both
// versions (WINDOW1, 1904, the FONT and XF sets, STYLE, PALETTE, EOF). The version's workbook
// supplies the rest and the stream's name.
#include "export/xlsbase/n_xls_data.h"
#include "export/xlsbase/n_xls_format_cell.h"
#include "export/xlsbase/n_xls_workbook.h"
#include "export/xlsbase/xls_record.h"
#include "runtime/compoundfile.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

class n_xls_worksheet_common;

class n_xls_workbook_file : public n_xls_workbook {
public:
    // `version`: the BOF version word; `limit`: the longest globals record before CONTINUE.
    // `lastRow`: the version's last row, the end of the rows title columns repeat over.
    n_xls_workbook_file(quint16 version, quint16 limit, quint32 lastRow);

    // Writes the whole file once: 1 when it stands complete on disk, -1 when it could not be
    // written (the file that was at the target stays as it was); 1 and nothing written when
    // no file was ever opened.
    int of_close() override;
    virtual int of_store_workbook() = 0;

    // The boxes of a refused of_create, in the version's words.
    struct create_texts {
        QString no_name, still_open, open_title, open_failed;
    };
    // Registers the default and hyperlink formats (once, XF 15 and 16), then opens the file
    // and loads the default palette: 1, or -1 after a box.
    int of_create_file(const QString &as_filename, const create_texts &texts);

    // The boxes of a refused sheet name, in the version's words.
    struct name_texts {
        QString too_long, forbidden, duplicate;
    };
    // The sheet-name rules both versions keep, in this order: at most 31 characters; none of
    // : * ? / \ [ ]; an empty or all-blank name becomes is_sheetname + the sheet's number;
    // no two sheets with the same name (case counts). False after the refusal's box; true
    // with `name` as the sheet will carry it.
    bool of_accept_sheet_name(QString &name, const name_texts &texts);

    // Stored in iui_codepage. Returns 1.
    int of_set_codepage(quint16 aui_codepage) override;
    // Sets palette colour 8-63 (the custom colours; 0-7 are fixed): the index when stored,
    // -1 after a box when the index or a component is out of range.
    int of_set_custom_color(int ai_index, int ai_red, int ai_green, int ai_blue) override;
    // Resets the 56 palette colours to the default palette. Returns 1.
    int of_set_palette_xl97() override;

    // Globals buffer: a record longer than iui_limit goes in as CONTINUE records.
    int of_append(const QByteArray &ablb_data);
    int of_append(const xls::Record &record);
    int of_append(const QByteArray &ablb_header, const QByteArray &ablb_data);
    int of_append(const QByteArray &ablb_header, const QByteArray &ablb_data,
                  const QByteArray &ablb_add_data);
    QByteArray of_add_continue(const QByteArray &ablb_data);

    int of_store_window1();
    int of_store_1904();
    // Five copies of the default font, then one FONT per new font key; every registered
    // format learns its font index (0 for the default's font, then 6, 7, ...).
    int of_store_all_fonts();
    // Fifteen style XFs of the default format, then one cell XF per registered format.
    int of_store_all_xfs();
    // One FORMAT per distinct number-format text, numbered from 164 in order of first use;
    // every format with a text learns its index. A text the version refuses leaves its
    // formats on the general format (0).
    int of_store_all_num_formats();
    // The number-format text of a format as the version writes it; empty for none.
    virtual QByteArray of_num_format_text(const n_xls_format_cell &anvo_format) = 0;
    // One FORMAT record: 1, or -1 when the version refuses the text.
    virtual int of_store_num_format(const QByteArray &ab_format, quint16 ai_index) = 0;
    int of_store_all_styles();
    int of_store_style();
    int of_store_palette();
    int of_store_eof();
    static bool of_is_number(const QString &as_str);
    static bool of_is_zero_started_number(const QString &as_str);

    // Defined names: the print area (built-in name 6) and print titles (7) of every sheet.
    int of_store_names();
    virtual int of_store_name_short(quint16 ai_index, int ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                                    int ai_colmin, int ai_colmax) = 0;
    virtual int of_store_name_long(quint16 ai_index, int ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                                   int ai_colmin, int ai_colmax) = 0;

    // Writes the globals and every sheet into the stream `as_stream` and closes the file:
    // 1 when it stands complete on disk, -1 otherwise (the old file at the target stays).
    int of_store_ole_file(const QString &as_stream);

    // The sheet at 1-based position i.
    n_xls_worksheet_common *of_get_worksheet(qint64 i) const;

    std::unique_ptr<rt::OleStorage> istg_doc;
    bool ib_fileclosed = true;            // true until an of_create opened a file
    QString is_sheetname = QStringLiteral("Sheet");
    qint16 ii_selected = 0;
    // Colour k (1-56, palette index k + 7): ii_palette[0..3][k - 1] = red, green, blue, 0.
    std::array<std::array<qint16, 56>, 4> ii_palette{};
    quint16 iui_codepage = 1252;
    quint32 il_datasize = 0;              // bytes of globals appended so far
    const quint16 iui_limit;              // longest record written without CONTINUE
    const quint32 il_last_row;
    bool ib_1904 = false;
    n_xls_format_cell *invo_tmp_format = nullptr;  // the default format, XF 15
    n_xls_format_cell *invo_url_format = nullptr;  // the hyperlink format, XF 16
    n_xls_data invo_data;

protected:
    // The stream the workbook is written into; a test can hand in one that fails.
    virtual std::unique_ptr<rt::OleStream> of_new_stream();
};
