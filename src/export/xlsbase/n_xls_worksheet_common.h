#pragma once
// The worksheet the BIFF8 (n_xls_worksheet_v97) and BIFF5 (n_xls_worksheet_v5) sheets share:
// one sheet of an .xls workbook while the workbook is being written. The two versions differ
// in their row limit, their record limit, the text cell, the frame records (BOF, DIMENSIONS,
// WINDOW2), the header and footer texts and the external sheet list; those are the virtual
// operations the version's sheet supplies.
//
// Cells, rows, merged ranges and pictures become records at once and wait in the sheet's data
// buffer; every other setting waits in a field until the workbook stores itself and calls
// of_close, which assembles the sheet's substream (BOF to EOF) in the header buffer and the
// data buffer. of_write_data then copies both buffers into the workbook stream.
//
// Rows and columns are taken as wide integers everywhere a caller hands them in: a row at or
// beyond the version's row limit, a column of 256 or more or a negative one is refused (-2)
// and never wrapped onto the top of the sheet.
#include "export/xlsbase/n_xls_colinfo.h"
#include "export/xlsbase/n_xls_data.h"
#include "export/xlsbase/n_xls_panes.h"
#include "export/xlsbase/n_xls_selection.h"
#include "export/xlsbase/n_xls_worksheet.h"
#include "export/xlsbase/xls_record.h"
#include "runtime/compoundfile.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class n_xls_format;
class n_xls_workbook;

class n_xls_worksheet_common : public n_xls_worksheet {
public:
    using n_xls_worksheet::of_merge_write;
    using n_xls_worksheet::of_set_footer;
    using n_xls_worksheet::of_set_header;
    using n_xls_worksheet::of_write;
    // `rowmax`: rows the version's sheet holds; `limit`: its longest record before CONTINUE.
    n_xls_worksheet_common(quint32 rowmax, quint16 limit);
    ~n_xls_worksheet_common() override;

    // ---- cells (results: 1 written, -2 outside the sheet) ----------------------------------
    // A null date, time or date-time (not valid) is a blank cell that keeps the format; so is
    // a number without a value (the std::optional form of the abstract sheet).
    int of_write(qint64 ai_row, qint64 ai_col, double adb_num) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QString &as_str) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QByteArray &ab_unicode_str) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QTime &at_time) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QDateTime &adt_datetime) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QDate &ad_date) override;
    int of_write(qint64 ai_row, qint64 ai_col) override;
    int of_write(qint64 ai_row, qint64 ai_col, double adb_num, n_xls_format *anvo_format) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QString &as_str, n_xls_format *anvo_format) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QByteArray &ab_unicode_str,
                 n_xls_format *anvo_format) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QTime &at_time, n_xls_format *anvo_format) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QDateTime &adt_datetime,
                 n_xls_format *anvo_format) override;
    int of_write(qint64 ai_row, qint64 ai_col, const QDate &ad_date, n_xls_format *anvo_format) override;
    int of_write(qint64 ai_row, qint64 ai_col, n_xls_format *anvo_format) override;

    // ---- rows and columns (1 done, -2 a row or column beyond the sheet) ---------------------
    int of_set_row_height(qint32 al_row, qint32 al_height) override;
    int of_set_row_format(qint32 al_row, n_xls_format *anvo_format) override;
    int of_set_row_hidden(qint32 al_row, bool ab_hidden) override;
    int of_set_column_width(qint32 al_col, qint32 al_width) override;
    int of_set_column_format(qint32 al_col, n_xls_format *anvo_format) override;
    int of_set_column_hidden(qint32 al_col, bool ab_hidden) override;

    // ---- merged ranges (1 done, -1 a one-cell range, -2 outside the sheet) -----------------
    int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col,
                       double adb_num, n_xls_format *anvo_format) override;
    int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col,
                       const QByteArray &ab_unicode_str, n_xls_format *anvo_format) override;
    int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col,
                       const QString &as_str, n_xls_format *anvo_format) override;
    int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col,
                       const QTime &at_time, n_xls_format *anvo_format) override;
    int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col,
                       const QDateTime &adt_datetime, n_xls_format *anvo_format) override;
    int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col,
                       const QDate &ad_date, n_xls_format *anvo_format) override;
    int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col,
                       n_xls_format *anvo_format) override;

    // ---- name, selection, activation --------------------------------------------------------
    QString of_get_name() override;
    QByteArray of_get_name_unicode() override;
    int of_select() override;
    int of_activate() override;
    int of_set_first_sheet() override;
    int of_protect(const QString &as_password) override;
    int of_set_column(qint64 ai_firstcol, qint64 ai_lastcol, double ad_width, n_xls_format *anvo_format,
                      bool ab_hidden) override;
    // The same with settings that may be absent (no value): an absent width, format or
    // hidden state leaves that setting unsaid for the range.
    int of_set_column(qint64 ai_firstcol, qint64 ai_lastcol, std::optional<double> ad_width,
                      n_xls_format *anvo_format, std::optional<bool> ab_hidden);
    int of_set_selection(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                         qint64 ai_last_col) override;
    int of_set_selection(qint64 ai_row, qint64 ai_col) override;
    int of_thaw_panes(double ad_y, double ad_x, qint64 ai_rowtop, qint64 ai_colleft) override;
    int of_freeze_panes(qint64 ai_row, qint64 ai_col, qint64 ai_rowtop, qint64 ai_colleft) override;
    // The same with the top row and left column left unset: PANE then takes their defaults.
    int of_thaw_panes(double ad_y, double ad_x, std::optional<qint64> ai_rowtop,
                      std::optional<qint64> ai_colleft);
    int of_freeze_panes(qint64 ai_row, qint64 ai_col, std::optional<qint64> ai_rowtop,
                        std::optional<qint64> ai_colleft);

    // ---- page setup -------------------------------------------------------------------------
    int of_set_portrait() override;
    int of_set_landscape() override;
    int of_set_paper(qint64 ai_paper_size) override;
    int of_set_paper() override;
    int of_set_header(const QString &as_header, double ad_margin_head) override;
    int of_set_footer(const QString &as_footer, double ad_margin_foot) override;
    // Results: 1 stored; -1 refused (255 characters or more, or bytes that are no whole
    // number of UTF-16 units).
    int of_set_header(const QByteArray &ab_header, double ad_margin_head) override;
    int of_set_footer(const QByteArray &ab_footer, double ad_margin_foot) override;
    // Without a margin: the header or footer margin becomes 0.5.
    int of_set_header(const QString &as_header);
    int of_set_footer(const QString &as_footer);
    int of_set_header(const QByteArray &ab_header);
    int of_set_footer(const QByteArray &ab_footer);
    int of_center_horizontally() override;
    int of_center_horizontally(bool ab_option) override;
    int of_center_vertically() override;
    int of_center_vertically(bool ab_option) override;
    int of_set_margins(double ad_margin) override;
    int of_set_margins_lr(double ad_margin) override;
    int of_set_margins_tb(double ad_margin) override;
    int of_set_margin_left(double ad_margin) override;
    int of_set_margin_right(double ad_margin) override;
    int of_set_margin_top(double ad_margin) override;
    int of_set_margin_bottom(double ad_margin) override;
    int of_repeat_rows(qint64 ai_first_row, qint64 ai_last_row) override;
    int of_repeat_columns(qint64 ai_first_col, qint64 ai_last_col) override;
    int of_print_area(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                      qint64 ai_last_col) override;
    int of_hide_gridlines(qint64 ai_option) override;
    int of_print_row_col_headers(bool ab_print_headers) override;
    int of_fit_to_pages(qint64 ai_width, qint64 ai_height) override;
    int of_add_h_pagebreak(qint64 ai_hbreak) override;
    int of_add_v_pagebreak(qint64 ai_vbreak) override;
    int of_set_zoom(qint64 ai_scale) override;
    int of_set_print_scale(qint64 ai_scale) override;
    int of_set_row_height(qint32 al_row, double ad_height) override;
    int of_set_column_width(qint32 al_col, double ad_width) override;

    // ---- pictures (1 placed, -1 refused, -2 anchor cell outside the sheet) -----------------
    int of_insert_bitmap(qint64 ai_row, qint64 ai_col, const QString &as_bitmap_filename, quint16 ai_x,
                         quint16 ai_y, double ad_scale_width, double ad_scale_height) override;
    int of_insert_bitmap(qint64 ai_row, qint64 ai_col, const QString &as_bitmap_filename) override;
    int of_insert_bitmap(qint64 ai_row, qint64 ai_col, const QString &as_bitmap_filename, quint16 ai_x,
                         quint16 ai_y) override;

    // ---- the sheet's own operations ---------------------------------------------------------
    int of_sort_pagebreaks(std::vector<quint16> &ai_page_breaks);
    int of_check_dimensions(qint64 al_row, qint64 al_col);
    virtual int of_store_dimensions() = 0;
    virtual int of_store_window2() = 0;
    // The sheet window's option flags, the same in both workbook versions.
    quint32 of_window2_flags() const;
    int of_store_defcol();
    int of_store_selection(const n_xls_selection &anvo_selection);
    int of_store_externcount(quint16 ai_count);
    virtual int of_store_externsheet(const QString &as_sheetname);
    int of_store_panes(const n_xls_panes &anvo_panes);
    int of_store_setup();
    virtual int of_store_header() = 0;
    virtual int of_store_footer() = 0;
    int of_store_hcenter();
    int of_store_vcenter();
    int of_store_margin_bottom();
    int of_store_print_headers();
    int of_store_print_gridlines();
    int of_store_gridset();
    int of_store_wsbool();
    int of_store_hbreak();
    // One page-break record (HORIZONTALPAGEBREAKS 0x001B or VERTICALPAGEBREAKS 0x001A) of
    // the sorted, distinct, non-zero breaks.
    virtual int of_store_breaks(quint16 ai_id, const std::vector<quint16> &ai_breaks, quint16 ai_span_end);
    int of_store_protect();
    int of_store_password();
    int of_size_col(quint16 ai_col) const;
    int of_size_row(quint16 ai_row) const;
    virtual int of_store_bof(quint16 ai_type) = 0;
    // The list of the workbook's sheets some versions carry in every sheet; none by default.
    virtual int of_store_externs() { return 1; }
    // A text cell, UTF-16LE: 1 written, -2 outside the sheet.
    virtual int of_write_text(qint64 ai_row, qint64 ai_col, const QByteArray &ab_text,
                              n_xls_format *anvo_format) = 0;
    bool of_is_row(qint64 row) const { return row >= 0 && row < qint64(il_xls_rowmax); }
    int of_store_eof();
    // 1, or -1 when the stream did not take every byte.
    int of_write_data(rt::OleStream &astr_book);
    QByteArray of_get_data();
    quint32 of_encode_password(const QString &as_password) const;
    int of_store_obj_picture(quint16 ai_col_start, quint16 ai_x1, quint16 ai_row_start, quint16 ai_y1,
                             quint16 ai_col_end, quint16 ai_x2, quint16 ai_row_end, quint16 ai_y2);
    int of_store_zoom();
    int of_store_margin_right();
    int of_store_margin_top();
    int of_store_colinfo(const n_xls_colinfo &anvo_colinfo);
    int of_xf(quint16 ai_row, quint16 ai_col, n_xls_format *anvo_format);
    int of_set_row(qint64 ai_row, std::optional<double> ad_height, n_xls_format *anvo_format,
                   std::optional<bool> ab_hidden);
    int of_position_image(quint16 ai_col_start, quint16 ai_row_start, quint16 ai_x1, quint16 ai_y1,
                          quint16 ai_width, quint16 ai_height);
    QByteArray of_add_continue(const QByteArray &ab_data) const;
    int of_append_data(const QByteArray &ab_data);
    int of_append_header(const QByteArray &ab_data);
    int of_append_data(const xls::Record &record);
    int of_append_header(const xls::Record &record);
    quint16 of_get_excel_height(double ad_value) const;
    quint16 of_get_excel_width(double ad_value) const;
    int of_merge_cells(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col);
    int of_store_margin_left();
    int of_close();
    int of_store_vbreak();
    int of_process_bitmap(const QString &as_bitmap_filename, qint32 &al_width, qint32 &al_height,
                          qint32 &al_size, QByteArray &ab_data);

    // ---- fields the workbook sets and reads -------------------------------------------------
    n_xls_workbook *invo_workbook = nullptr;
    n_xls_format *invo_url_format = nullptr;
    QByteArray ib_worksheetname;   // UTF-16LE, as the workbook received it
    int ii_index = 0;              // position in the workbook, counted from 1
    bool ib_selected = false;
    quint32 il_offset = 0;         // stream offset of the sheet's BOF, set by the workbook
    quint32 il_datasize = 0;       // bytes in both buffers; the substream's size once closed
    std::optional<quint16> ii_print_rowmin, ii_print_rowmax;
    std::optional<qint16> ii_print_colmin, ii_print_colmax;
    std::optional<quint16> ii_title_rowmin, ii_title_rowmax;
    std::optional<qint16> ii_title_colmin, ii_title_colmax;

    // ---- limits -----------------------------------------------------------------------------
    const quint32 il_xls_rowmax;
    static constexpr quint32 il_xls_colmax = 256;
    const quint16 ii_limit;

    // ---- settings (read by the record writers at close) -------------------------------------
    quint32 il_dim_rowmin = il_xls_rowmax + 1;
    quint32 il_dim_colmin = il_xls_colmax + 1;
    quint32 il_dim_rowmax = 0;
    quint32 il_dim_colmax = 0;
    bool ib_dim_changed = false;

    qint16 ii_active_pane = 3;
    bool ib_frozen = false;
    bool ib_screen_gridlines = true;
    qint16 ii_zoom = 100;
    std::unique_ptr<n_xls_selection> invo_selection;
    std::unique_ptr<n_xls_panes> invo_panes;
    // PANE's top row and left column, when the panes setter left them unset.
    bool ib_rowtop_set = false;
    bool ib_colleft_set = false;

    quint16 ii_paper_size = 0;
    qint16 ii_orientation = 1;
    qint16 ii_print_scale = 100;
    bool ib_fit_page = false;
    quint16 ii_fit_width = 0;
    quint16 ii_fit_height = 0;
    quint16 ii_hcenter = 0;
    quint16 ii_vcenter = 0;
    bool ib_print_headers = false;
    bool ib_print_gridlines = true;

    QByteArray ib_header, ib_footer;
    // The texts of the sheet's refusal boxes, in the version's words (a bitmap's texts follow
    // its file name, but for cannot_open, which comes before it).
    struct refusal_texts {
        QString header = QStringLiteral("头注区必须少于255个字符!");
        QString footer = QStringLiteral("脚注区必须少于255个字符!");
        QString zoom = QStringLiteral("缩放比例范围是: 10-400");
        QString print_scale = QStringLiteral("打印缩放比例范围:10-400");
        QString cannot_open = QStringLiteral("不能打开文件");
        QString incomplete = QStringLiteral(" 不包含完整的数据!");
        QString not_a_bitmap = QStringLiteral(" 是不合法的位图");
        QString header_not_40 = QStringLiteral(" 的位图信息头不是40字节，不能被处理");
        QString too_wide = QStringLiteral(": 最大图像宽度是65535");
        QString too_high = QStringLiteral(": 最大图像高度是65535");
        QString not_24bit = QStringLiteral(" 不是24bit的真彩位图");
        QString not_planar = QStringLiteral(":仅仅提供平面位图");
        QString compressed = QStringLiteral(": 是压缩位图，不能被处理");
        QString top_down = QStringLiteral(" 是自上而下存放的位图，不能被处理");
    } is_texts;
    double id_margin_head = 0.5;
    double id_margin_foot = 0.5;
    double id_margin_left = 0.75;
    double id_margin_right = 0.75;
    double id_margin_top = 1.0;
    double id_margin_bottom = 1.0;

    std::vector<quint16> ii_hbreaks, ii_vbreaks;

    bool ib_protect = false;
    QString is_password;

    std::unique_ptr<n_xls_data> invo_header;
    std::unique_ptr<n_xls_data> invo_data;
    QByteArray ib_data;
    bool ib_data_taken = false;

protected:
    // Row and column settings are looked up by key in constant time: the journal export
    // touches tens of thousands of rows and asks for a row's format with every cell.
    struct RowSetting {
        std::optional<double> height;
        std::optional<bool> hidden;
        n_xls_format *format = nullptr;
    };
    struct ColSetting {
        std::optional<double> width;    // absent: the column has the default width
        std::optional<bool> hidden;
        n_xls_format *format = nullptr;
    };
    // Indexed by the row or column number itself: the sheet's rows and columns are few enough
    // to give each a slot, and a slot is found without any search.
    template <class T>
    class Slots {
    public:
        const T *find(quint32 key) const { return key < m_set.size() && m_set[key] ? &m_items[key] : nullptr; }
        T &at(quint32 key, quint32 limit)
        {
            // Room for every row or column the sheet holds is taken at once: only the part
            // used is ever touched, and the slots are never copied as the sheet grows.
            if (m_items.capacity() < limit)
                m_items.reserve(limit);
            if (key >= m_set.size()) {
                m_items.resize(key + 1);
                m_set.resize(key + 1, false);
            }
            m_set[key] = true;
            return m_items[key];
        }

    private:
        std::vector<T> m_items;
        std::vector<bool> m_set;
    };
    Slots<RowSetting> m_rows;
    Slots<ColSetting> m_cols;
    int m_rowFormats = 0;               // rows with a remembered format
    int m_colFormats = 0;               // columns with a remembered format
    QByteArray m_text;                  // the UTF-16 bytes of the text cell being written

public:
    // One holder per of_set_column call, in call order. At assembly every column they name
    // gets one COLINFO with all its settings (columnSettings); a column without a width is
    // written with the default width of 8.43 characters.
    std::vector<std::unique_ptr<n_xls_colinfo>> invo_colinfo;

protected:
    bool inSheet(qint64 row, qint64 col) const;
    std::vector<n_xls_colinfo> columnSettings() const;
    QString lineFeeds(const QString &text) const;
    void registerOnly(n_xls_format *format);
    int placeCell(qint64 row, qint64 col, n_xls_format *format, quint32 &xf);
    void appendCell(const xls::Record &rec);
    int writeNumber(qint64 row, qint64 col, double value, n_xls_format *format);
    int writeBlank(qint64 row, qint64 col, n_xls_format *format);

    int mergeWith(qint64 r1, qint64 c1, qint64 r2, qint64 c2, n_xls_format *format,
                  const std::function<void(quint16, quint16)> &writeFirst);
    int setHeaderOrFooter(const QByteArray &text, std::optional<double> margin, QByteArray &textField,
                          double &marginField, const QString &refusal);
    int storeMargin(quint16 id, double margin);
    int storeShort(quint16 id, quint16 value, bool toHeader);
};
