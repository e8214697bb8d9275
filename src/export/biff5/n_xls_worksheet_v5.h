#pragma once
// The BIFF5 worksheet: 16,384 rows and 256 columns, records up to 2,080 bytes, text cells as
// LABEL records carrying their own bytes in the workbook's code page (at most 255 bytes, cut
// between two characters), every sheet listing the workbook's sheets (EXTERNCOUNT and
// EXTERNSHEET). Everything else it shares with the BIFF8 sheet (n_xls_worksheet_common).
#include "export/xlsbase/n_xls_worksheet_common.h"
#include "export/xlsbase/xls_record.h"

#include <vector>

class n_xls_worksheet_v5 : public n_xls_worksheet_common {
public:
    n_xls_worksheet_v5();

    int of_store_bof(quint16 ai_type) override;
    // DIMENSIONS with 16-bit rows: a BIFF5 sheet's last row, 16383, still fits "row after".
    int of_store_dimensions() override;
    int of_store_window2() override;
    int of_store_header() override;
    int of_store_footer() override;
    int of_store_externs() override;
    // A BIFF5 break is its row or column alone, with no span.
    int of_store_breaks(quint16 ai_id, const std::vector<quint16> &ai_breaks, quint16 ai_span_end) override;
    // The sheet itself in the short form; another sheet by its name in the code page.
    int of_store_externsheet(const QString &as_sheetname) override;
    int of_write_text(qint64 ai_row, qint64 ai_col, const QByteArray &ab_text,
                      n_xls_format *anvo_format) override;

    // The bytes of a text in the workbook's code page, at most `max_bytes` of them.
    QByteArray of_text_bytes(const QString &as_text, qsizetype max_bytes) const;

    // Before the workbook settles its code page for good: the sheet's texts not written yet
    // (header and footer) take part in the choice.
    void of_note_texts();
    // Once the code page is settled, before the sheet closes: text cells written in 1252
    // before a later text of the workbook settled 936 are written again in 936.
    void of_rewrite_texts();

    static constexpr qsizetype il_xls_strmax = 255;   // the longest LABEL text, in bytes

private:
    int storeHeaderOrFooter(quint16 id, const QByteArray &text);
    static xls::Record label(quint16 row, quint16 col, quint32 xf, const QByteArray &bytes);

    // A LABEL written in 1252 whose text goes beyond ASCII: where it stands in the data buffer.
    struct LatinText {
        quint64 offset;
        qsizetype length;
        quint16 row, col;
        quint32 xf;
        QString text;
    };
    std::vector<LatinText> latin_texts_;
};
