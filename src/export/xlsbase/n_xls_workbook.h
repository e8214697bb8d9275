#pragma once
// The abstract workbook. The BIFF8 (n_xls_workbook_v97) and BIFF5 (n_xls_workbook_v5)
// workbooks derive from it. It holds the state both share (sheets, registered formats,
// counters, active and first sheet, BIFF version) and the format registry, which gives every
// distinct format key one XF index: 0..14 are the writers' fixed style XFs, 15 the default
// format (the first registered), 16 the URL format, then 17, 18 ... in order of first
// registration.
//
// Operations that only the derived workbooks carry out answer with stubs (0, 1 for the two
// ue_ events, nullptr for a sheet or format). The workbook owns the sheets and formats handed
// to of_keep_worksheet / of_keep_format; they go with it.
// A derived class that overrides one overload of a name hides the others: add
// `using n_xls_workbook::of_add_worksheet;` (and so on) to keep them callable.
#include "export/xlsbase/n_cst_hash.h"
#include "export/xlsbase/n_xls_format.h"
#include "export/xlsbase/n_xls_subroutines_v97.h"
#include "export/xlsbase/n_xls_worksheet.h"
#include "export/xlsbase/xls_array.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class n_xls_workbook {
public:
    n_xls_workbook();
    virtual ~n_xls_workbook();
    n_xls_workbook(const n_xls_workbook &) = delete;
    n_xls_workbook &operator=(const n_xls_workbook &) = delete;

    qint32 il_formatindex = 0;        // registered formats, at invo_formats 1..il_formatindex
    qint32 il_worksheetindex = 0;     // sheets, at invo_worksheets 1..il_worksheetindex
    qint16 ii_activesheet = 0;        // 1-based; 0 none
    qint16 ii_firstsheet = 0;         // 1-based; 0 none
    quint16 ii_biff_version = 0x0500; // the BIFF8 workbook sets 0x0600
    quint16 ii_xf_index = 14;         // the last XF index handed out
    xls_array<n_xls_worksheet *> invo_worksheets;
    xls_array<n_xls_format *> invo_formats;
    std::unique_ptr<n_cst_hash_long> invo_xfs;
    std::unique_ptr<n_xls_subroutines_v97> invo_sub;

    virtual quint32 ue_add_string(const QString &as_value);
    virtual quint32 ue_add_unicode(const QByteArray &ab_string);
    virtual n_xls_worksheet *of_add_worksheet();
    // Converts the UTF-16 name with to_ansi and calls the text form.
    virtual n_xls_worksheet *of_add_worksheet(const QByteArray &ab_worksheetname);
    virtual n_xls_worksheet *of_add_worksheet(const QString &as_worksheetname);
    virtual n_xls_format *of_addformat();
    virtual n_xls_worksheet *of_addworksheet();
    virtual n_xls_worksheet *of_addworksheet(const QByteArray &ab_worksheetname);
    virtual n_xls_worksheet *of_addworksheet(const QString &as_worksheetname);
    // Stores the workbook. Derived bodies return 1 on success and a negative number when any
    // part of the file could not be written; the caller must look at it.
    virtual int of_close();
    virtual int of_create(const QString &as_filename);
    // XF index of a format without registering it: its cached index, the index of its key, or
    // 15. A null format is the runtime's null-object error (rt::RuntimeError).
    virtual qint32 of_get_xf(n_xls_format *anvo_format);
    // Registers a format (see the class comment) and returns its XF index. A null format is
    // the runtime's null-object error.
    virtual qint32 of_reg_format(n_xls_format *anvo_format);
    virtual int of_set_codepage(quint16 aui_codepage);
    virtual int of_set_custom_color(int ai_index, int ai_red, int ai_green, int ai_blue);
    virtual int of_set_palette_xl97();
    // The temporary folder is not used.
    virtual int of_set_temp_dir(const QString &as_tempdir);
    virtual n_xls_format *of_add_format();

    n_xls_worksheet *of_addworksheet(const char *as_worksheetname)
    { return of_addworksheet(QString::fromUtf8(as_worksheetname)); }
    n_xls_worksheet *of_add_worksheet(const char *as_worksheetname)
    { return of_add_worksheet(QString::fromUtf8(as_worksheetname)); }

protected:
    // Ownership of what the derived workbook creates: kept until the workbook is destroyed.
    n_xls_worksheet *of_keep_worksheet(std::unique_ptr<n_xls_worksheet> anvo_sheet);
    n_xls_format *of_keep_format(std::unique_ptr<n_xls_format> anvo_format);

private:
    std::vector<std::unique_ptr<n_xls_worksheet>> owned_sheets_;
    std::vector<std::unique_ptr<n_xls_format>> owned_formats_;
};
