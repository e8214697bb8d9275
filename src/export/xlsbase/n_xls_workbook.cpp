/*
 * Builds the XF registry and the packing object, answers the version-specific operations with
 * stubs, and maps formats to XF indexes. of_get_xf only reads the registry, while of_reg_format
 * writes it, filling invo_formats slots in step with ii_xf_index. Both check for a null format
 * first, through requireFormat, and throw before they touch it. Sheets and formats built by a
 * derived workbook are kept in the owned lists, and the raw pointers handed out stay valid until
 * the workbook is destroyed.
 */
#include "export/xlsbase/n_xls_workbook.h"

#include "runtime/runtimeerror.h"

namespace {

void requireFormat(const n_xls_format *anvo_format)
{
    if (!anvo_format)
        throw rt::RuntimeError(rt::RuntimeError::NullObject,
                               QStringLiteral("Null object reference: the cell format"));
}

} // namespace

n_xls_workbook::n_xls_workbook()
    : invo_xfs(), invo_sub(std::make_unique<n_xls_subroutines_v97>())
{
    invo_xfs = std::make_unique<n_cst_hash_long>();
}

// Sheets and formats go before the packing object, which they do not use on the way out.
n_xls_workbook::~n_xls_workbook()
{
    owned_sheets_.clear();
    owned_formats_.clear();
}

quint32 n_xls_workbook::ue_add_string(const QString &) { return 1; }
quint32 n_xls_workbook::ue_add_unicode(const QByteArray &) { return 1; }
n_xls_worksheet *n_xls_workbook::of_add_worksheet() { return nullptr; }

n_xls_worksheet *n_xls_workbook::of_add_worksheet(const QByteArray &ab_worksheetname)
{
    // The name goes through to_ansi without a code page, so invo_sub's conversion chooses the
    // characters the text form receives.
    return of_add_worksheet(invo_sub->to_ansi(ab_worksheetname));
}

n_xls_worksheet *n_xls_workbook::of_add_worksheet(const QString &) { return nullptr; }
// The unseparated spellings forward to the underscore forms, so a derived override of
// of_add_format or of_add_worksheet serves both spellings.
n_xls_format *n_xls_workbook::of_addformat() { return of_add_format(); }
n_xls_worksheet *n_xls_workbook::of_addworksheet() { return of_add_worksheet(); }
n_xls_worksheet *n_xls_workbook::of_addworksheet(const QByteArray &ab_worksheetname) { return of_add_worksheet(ab_worksheetname); }
n_xls_worksheet *n_xls_workbook::of_addworksheet(const QString &as_worksheetname) { return of_add_worksheet(as_worksheetname); }
int n_xls_workbook::of_close() { return 0; }
int n_xls_workbook::of_create(const QString &) { return 0; }

qint32 n_xls_workbook::of_get_xf(n_xls_format *anvo_format)
{
    requireFormat(anvo_format);
    // An index of 0 means the format was never registered itself; it may still share a registered
    // key.
    if (anvo_format->ii_xf_index >= 1) return anvo_format->ii_xf_index;
    const QString key = anvo_format->of_get_format_key();
    // A key that is present but has no value also falls back to the default XF 15.
    if (invo_xfs->of_key_exists(key)) return invo_xfs->of_get_value(key).value_or(15);
    return 15;   // the default format
}

qint32 n_xls_workbook::of_reg_format(n_xls_format *anvo_format)
{
    requireFormat(anvo_format);
    // Worked case: the first registration moves ii_xf_index from 14 to 15 and il_formatindex from
    // 0 to 1; the next one gets 16 in slot 2.
    if (anvo_format->ii_xf_index > 0) return anvo_format->ii_xf_index;
    const QString key = anvo_format->of_get_format_key();
    // A second format with an equal key gets the first one's index but keeps ii_xf_index 0 and
    // gets no slot, so its index is found through the key each time. A key without a value falls
    // through and is registered again.
    if (invo_xfs->of_key_exists(key)) {
        if (const auto known = invo_xfs->of_get_value(key)) return *known;
    }
    ++ii_xf_index;
    ++il_formatindex;
    // While nothing else moves the two counters, slot n holds the format with XF index 14 + n,
    // which is the order the XF records are written in.
    invo_formats.at(il_formatindex) = anvo_format;
    invo_xfs->of_set_value(key, qint32(ii_xf_index));
    anvo_format->ii_xf_index = qint16(ii_xf_index);
    return qint32(ii_xf_index);
}

int n_xls_workbook::of_set_codepage(quint16) { return 0; }
int n_xls_workbook::of_set_custom_color(int, int, int, int) { return 0; }
int n_xls_workbook::of_set_palette_xl97() { return 0; }
int n_xls_workbook::of_set_temp_dir(const QString &) { return 0; }
n_xls_format *n_xls_workbook::of_add_format() { return nullptr; }

n_xls_worksheet *n_xls_workbook::of_keep_worksheet(std::unique_ptr<n_xls_worksheet> anvo_sheet)
{
    // The returned pointer stays valid until the workbook is destroyed.
    owned_sheets_.push_back(std::move(anvo_sheet));
    return owned_sheets_.back().get();
}

n_xls_format *n_xls_workbook::of_keep_format(std::unique_ptr<n_xls_format> anvo_format)
{
    owned_formats_.push_back(std::move(anvo_format));
    return owned_formats_.back().get();
}
