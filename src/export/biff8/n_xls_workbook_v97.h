#pragma once
// The BIFF8 workbook: the root of one .xls export. It opens the compound file, owns the sheets,
// the formats, the shared string table and the palette, and on close has every sheet assemble
// its records, builds the workbook-globals records and writes the stream "Workbook".
//
// Sheet positions count from 1 inside the writer (ii_index, ii_activesheet, ii_firstsheet);
// every record that holds a sheet position counts from 0.
#include "export/biff8/n_xls_format_v97.h"
#include "export/xlsbase/n_cst_sst.h"
#include "export/xlsbase/n_xls_data.h"
#include "export/xlsbase/n_xls_workbook_file.h"
#include "export/xlsbase/xls_record.h"
#include "runtime/compoundfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <memory>

class n_xls_worksheet_v97;

class n_xls_workbook_v97 : public n_xls_workbook_file {
public:
    n_xls_workbook_v97();
    ~n_xls_workbook_v97() override;

    using n_xls_workbook::of_add_worksheet;
    using n_xls_workbook_file::of_append;

    // Shared strings: the 0-based index of the text in the shared string table.
    quint32 ue_add_string(const QString &as_value) override;
    quint32 ue_add_unicode(const QByteArray &ab_string) override;

    // A new sheet, or nullptr after a message box when the name is refused (longer than 31
    // units, holding one of : * ? / \ [ ], or already used) or the workbook is full.
    // An empty or all-blank name becomes "Sheet" + the sheet's number.
    n_xls_worksheet *of_add_worksheet() override;
    n_xls_worksheet *of_add_worksheet(const QByteArray &ab_worksheetname) override;
    n_xls_worksheet *of_add_worksheet(const QString &as_worksheetname) override;

    // Registers the default and hyperlink formats, then opens the file: 1, or -1 after a box.
    int of_create(const QString &as_filename) override;
    // A new, unregistered BIFF8 format, owned by the workbook.
    n_xls_format *of_add_format() override;

    // Stream assembly and framing.
    int of_store_workbook() override;
    int of_calc_sheet_offsets();
    // Writes the stream "Workbook" and closes the file (see n_xls_workbook_file).
    int of_store_ole_file();

    // Header records.
    int of_store_bof(int ai_type);
    int of_store_codepage();

    // Fonts, number formats, XFs, styles and palette.
    QByteArray of_num_format_text(const n_xls_format_cell &anvo_format) override;
    int of_store_num_format(const QByteArray &ab_format, quint16 ai_index) override;

    // Sheet directory, shared strings and external references.
    int of_store_sst(quint32 al_offset);
    int of_store_extsst();
    int of_store_boundsheet(const QByteArray &ab_sheetname, quint32 al_offset);
    int of_store_externs();
    int of_store_supbook();
    int of_store_externsheet();
    int of_store_externcount(int ai_cxals);
    int of_get_externs_size() const;

    // Defined names: print areas and print titles.
    int of_store_name_short(quint16 ai_index, int ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                            int ai_colmin, int ai_colmax) override;
    int of_store_name_long(quint16 ai_index, int ai_type, quint16 ai_rowmin, quint16 ai_rowmax,
                           int ai_colmin, int ai_colmax) override;
    int of_get_names_size() const;

    // The sheet at 1-based position i, as the BIFF8 sheet it is.
    n_xls_worksheet_v97 *of_get_worksheet(qint64 i) const;

    // The most sheets a workbook holds: the external references of more would not fit one
    // record, and the sheets' stream positions are counted on that.
    static constexpr int max_worksheets = 1369;

    xls_array<QByteArray> ib_sheetnames;  // UTF-16LE name of sheet i
    std::unique_ptr<n_cst_sst> invo_sst;
};
