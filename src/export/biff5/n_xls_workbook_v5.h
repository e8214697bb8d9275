#pragma once
// The BIFF5 workbook: the root of one .xls export in the older file version. It opens the
// compound file, owns the sheets and formats, and on close has every sheet assemble its
// records, builds the workbook-globals records and writes the stream "Book".
//
// Every text of a BIFF5 file is 8-bit, in the one code page the CODEPAGE record declares: 1252
// when every text of the workbook fits it (accented Latin letters arrive intact), else the
// system's own 936, which holds every Chinese text (what 936 lacks is written as "?"). The
// workbook starts in 1252; the first text that 1252 lacks settles 936 for the file. Cells are
// written as they come, so a sheet's texts beyond ASCII written before that are written again
// in 936 when the workbook is stored; the declared code page always matches the bytes written.
// Counts are of bytes.
//
// Sheet positions count from 1 inside the writer (ii_index, ii_activesheet, ii_firstsheet);
// every record that holds a sheet position counts from 0.
#include "export/biff5/n_xls_format_v5.h"
#include "export/xlsbase/n_xls_workbook_file.h"

#include <QByteArray>
#include <QString>

class n_xls_worksheet_v5;

class n_xls_workbook_v5 : public n_xls_workbook_file {
public:
    n_xls_workbook_v5();

    using n_xls_workbook::of_add_worksheet;
    using n_xls_workbook_file::of_append;

    // A new sheet, or nullptr after a message box when the name is refused (longer than 31
    // characters, holding one of : * ? / \ [ ], or already used). An empty or all-blank name
    // becomes "Sheet" + the sheet's number.
    n_xls_worksheet *of_add_worksheet() override;
    n_xls_worksheet *of_add_worksheet(const QString &as_worksheetname) override;

    // Registers the default and hyperlink formats, then opens the file: 1, or -1 after a box.
    int of_create(const QString &as_filename) override;
    // A new, unregistered BIFF5 format, owned by the workbook.
    n_xls_format *of_add_format() override;

    // The bytes of a text in the workbook's code page as it stands once the text has taken
    // part in the choice (see the class comment), at most `max_bytes` of them, cut between two
    // characters.
    QByteArray of_text_bytes(const QString &as_text, qsizetype max_bytes);
    // The text takes part in the choice of the code page: a text 1252 lacks settles 936.
    void of_note_text(const QString &as_text);

    int of_store_workbook() override;
    int of_calc_sheet_offsets();
    int of_store_ole_file();
    int of_store_bof(int ai_type);
    int of_store_codepage();
    // The text in the code page; FORMAT refuses a text of more than 255 bytes (-1, nothing
    // written) and the cells of its formats show the general format.
    QByteArray of_num_format_text(const n_xls_format_cell &anvo_format) override;
    int of_store_num_format(const QByteArray &ab_format, quint16 ai_index) override;
    int of_store_externs();
    int of_store_externcount(int ai_cxals);
    int of_store_externsheet(const QString &as_sheetname);
    int of_store_boundsheet(const QString &as_sheetname, quint32 al_offset);
    int of_store_name_short(quint16 ai_index, int ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                            int ai_colmin, int ai_colmax) override;
    int of_store_name_long(quint16 ai_index, int ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                           int ai_colmin, int ai_colmax) override;

    n_xls_worksheet_v5 *of_get_worksheet(qint64 i) const;

    bool ib_codepage_used = false;   // a text 1252 lacks settled iui_codepage
};
