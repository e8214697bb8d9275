// The abstract workbook, sheet and format: the format registry, the conversions of the
// UTF-16 forms and the stubs the concrete writers override.
#include "export/xlsbase/n_xls_colinfo.h"
#include "export/xlsbase/n_xls_panes.h"
#include "export/xlsbase/n_xls_selection.h"
#include "export/xlsbase/n_xls_workbook.h"
#include "support/xlstest.h"

#include <gtest/gtest.h>
#include <functional>

using xlstest::utf16;

namespace {

// A format with two properties, keyed like the real ones: equal values, equal keys.
class two_value_format : public n_xls_format {
public:
    using n_xls_format::of_set_font;
    // Defaults give a new format the key "Arial10", so two untouched formats share one XF.
    QString font = "Arial";
    int size = 10;
    int of_set_font(const QString &as_fontname) override { font = as_fontname; return 1; }
    int of_set_size(int ai_size) override { size = ai_size; return 1; }
    // Assumes the other format is a two_value_format. It copies both properties but not
    // ii_xf_index, so a copy starts out unregistered.
    int of_copy(n_xls_format *anvo_format) override
    {
        auto *other = static_cast<two_value_format *>(anvo_format);
        font = other->font;
        size = other->size;
        return 1;
    }
    // Font and size make up the key, so formats with equal values produce equal keys, which the
    // registry uses to share an index.
    QString of_get_format_key() override { return font + QString::number(size); }
};

// A sheet with text forms only, as the older file version's sheet is: the UTF-16 forms of
// the abstract type reach these.
class text_sheet : public n_xls_worksheet {
public:
    using n_xls_worksheet::of_merge_write;
    using n_xls_worksheet::of_set_footer;
    using n_xls_worksheet::of_set_header;
    using n_xls_worksheet::of_write;
    // Records which text form was reached, with the text, format and margin it received.
    struct Call { QString what, text; n_xls_format *format; double margin; };
    QList<Call> calls;
    int of_write(qint64 r, qint64 c, const QString &s) override
    { calls.append({QStringLiteral("write %1,%2").arg(r).arg(c), s, nullptr, 0}); return 1; }
    int of_write(qint64 r, qint64 c, const QString &s, n_xls_format *f) override
    { calls.append({QStringLiteral("write %1,%2").arg(r).arg(c), s, f, 0}); return 1; }
    int of_merge_write(qint64, qint64, qint64, qint64, const QString &s, n_xls_format *f) override
    { calls.append({"merge", s, f, 0}); return 1; }
    int of_set_header(const QString &s, double m) override { calls.append({"header", s, nullptr, m}); return 1; }
    // Returns -1, unlike the other forms, so the test can see that the UTF-16 form passes on its
    // text form's result.
    int of_set_footer(const QString &s, double m) override { calls.append({"footer", s, nullptr, m}); return -1; }
    QString of_get_name() override { return is_worksheetname; }
};

class test_workbook : public n_xls_workbook {
public:
    using n_xls_workbook::of_add_worksheet;
    // of_keep_format takes ownership of the new format and hands back a plain pointer, which stays
    // valid while the workbook lives.
    n_xls_format *of_add_format() override { return of_keep_format(std::make_unique<two_value_format>()); }
    n_xls_worksheet *of_add_worksheet() override { return of_add_worksheet(QStringLiteral("")); }
    n_xls_worksheet *of_add_worksheet(const QString &as_worksheetname) override
    {
        auto *sheet = of_keep_worksheet(std::make_unique<text_sheet>());
        sheet->is_worksheetname = as_worksheetname;
        // The index is raised before the store, so the first sheet goes to slot 1 and
        // il_worksheetindex equals the number of sheets.
        invo_worksheets.at(++il_worksheetindex) = sheet;
        return sheet;
    }
};

// of_addformat forwards to of_add_format, and test_workbook only ever creates two_value_format
// objects, which makes the cast hold.
two_value_format *newFormat(n_xls_workbook &wb) { return static_cast<two_value_format *>(wb.of_addformat()); }

} // namespace

TEST(FormatRegistry, AFreshWorkbook)
{
    n_xls_workbook wb;
    // 14 is the last index in use before any registration, so the first registered format gets 15.
    EXPECT_EQ(wb.ii_xf_index, 14);
    EXPECT_EQ(wb.il_formatindex, 0);
    EXPECT_EQ(wb.ii_biff_version, 0x0500);
    EXPECT_EQ(wb.il_worksheetindex, 0);
    EXPECT_NE(wb.invo_sub, nullptr);
    EXPECT_NE(wb.invo_xfs, nullptr);
}

TEST(FormatRegistry, DistinctKeysGetIndexesFrom15InOrder)
{
    test_workbook wb;
    auto *first = newFormat(wb);
    auto *second = newFormat(wb);
    second->of_set_size(12);
    // The keys differ ("Arial10" and "Arial12"), so the two formats get 15 and 16 in the order
    // they are registered.
    EXPECT_EQ(wb.of_reg_format(first), 15);
    EXPECT_EQ(wb.il_formatindex, 1);
    EXPECT_EQ(wb.invo_formats.value(1), first);
    EXPECT_EQ(first->ii_xf_index, 15);
    EXPECT_EQ(wb.of_reg_format(second), 16);
    EXPECT_EQ(wb.of_reg_format(first), 15);   // the same object again changes nothing
    EXPECT_EQ(wb.il_formatindex, 2);
    EXPECT_EQ(wb.ii_xf_index, 16);
    // The format list is numbered from 1, so two registered formats give an upper bound of 2.
    EXPECT_EQ(wb.invo_formats.upperBound(), 2);
}

TEST(FormatRegistry, EqualKeysShareTheFirstIndex)
{
    test_workbook wb;
    auto *registered = newFormat(wb);
    registered->of_set_font("宋体");
    ASSERT_EQ(wb.of_reg_format(registered), 15);

    auto *copy = newFormat(wb);
    EXPECT_EQ(copy->of_copy(registered), 1);
    // The copy has the same key as the registered format but its own index still at 0.
    EXPECT_EQ(copy->ii_xf_index, 0);
    // Registering the copy finds the equal key and returns 15, but it leaves the copy's
    // ii_xf_index at 0 and adds nothing to the list.
    EXPECT_EQ(wb.of_reg_format(copy), 15);
    EXPECT_EQ(copy->ii_xf_index, 0);
    EXPECT_EQ(wb.il_formatindex, 1);
    EXPECT_EQ(wb.ii_xf_index, 15);
    EXPECT_EQ(wb.invo_formats.upperBound(), 1);

    // A property changed after registration does not move the object to another XF.
    registered->of_set_size(20);
    EXPECT_EQ(registered->ii_xf_index, 15);
    EXPECT_EQ(wb.of_reg_format(registered), 15);
}

TEST(FormatRegistry, LookUpWithoutRegistering)
{
    test_workbook wb;
    auto *f = newFormat(wb);
    // Lookup never registers: an unknown key gives 15, both before anything is registered and
    // after another key takes 15.
    EXPECT_EQ(wb.of_get_xf(f), 15);   // nothing registered at all
    auto *other = newFormat(wb);
    other->of_set_size(8);
    wb.of_reg_format(newFormat(wb));
    EXPECT_EQ(wb.of_get_xf(other), 15);
    EXPECT_EQ(wb.il_formatindex, 1);
    EXPECT_EQ(wb.of_reg_format(other), 16);
    EXPECT_EQ(wb.of_get_xf(other), 16);
    auto *twin = newFormat(wb);
    twin->of_set_size(8);
    // Lookup goes by key, so an unregistered format whose values equal those of a registered one
    // gets that format's 16.
    EXPECT_EQ(wb.of_get_xf(twin), 16);
}

TEST(FormatRegistry, ANullFormatIsTheRuntimesNullObjectError)
{
    test_workbook wb;
    // Both methods raise the runtime's NullObject error on a null format instead of returning a
    // code.
    for (auto op : {&n_xls_workbook::of_reg_format, &n_xls_workbook::of_get_xf}) {
        try {
            (wb.*op)(nullptr);
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError &e) {
            EXPECT_EQ(e.kind(), rt::RuntimeError::NullObject);
        }
    }
}

TEST(WorkbookInterface, BaseStubsAndForwarders)
{
    n_xls_workbook base;
    // On the base workbook, ue_add_string and ue_add_unicode return 1, the other stubs return 0,
    // and the factories return nullptr.
    EXPECT_EQ(base.ue_add_string("x"), 1u);
    EXPECT_EQ(base.ue_add_unicode(utf16("x")), 1u);
    EXPECT_EQ(base.of_close(), 0);
    EXPECT_EQ(base.of_create("a.xls"), 0);
    EXPECT_EQ(base.of_set_codepage(936), 0);
    EXPECT_EQ(base.of_set_custom_color(8, 1, 2, 3), 0);
    EXPECT_EQ(base.of_set_palette_xl97(), 0);
    EXPECT_EQ(base.of_set_temp_dir("/tmp"), 0);
    EXPECT_EQ(base.of_add_format(), nullptr);
    EXPECT_EQ(base.of_addformat(), nullptr);
    EXPECT_EQ(base.of_add_worksheet(), nullptr);
    EXPECT_EQ(base.of_add_worksheet(utf16("S")), nullptr);
    EXPECT_EQ(base.of_add_worksheet(QString("S")), nullptr);
    EXPECT_EQ(base.of_addworksheet(), nullptr);
    EXPECT_EQ(base.of_addworksheet(utf16("S")), nullptr);
    EXPECT_EQ(base.of_addworksheet(QString("S")), nullptr);
    // Calls that do nothing on the base workbook also leave its format count at 0.
    EXPECT_EQ(base.il_formatindex, 0);

    test_workbook wb;
    // Each naming form reaches the QString overload; UTF-16 bytes are decoded first, and no name
    // gives "".
    auto *named = wb.of_addworksheet("会员");
    auto *fromBytes = wb.of_addworksheet(utf16("积分"));
    auto *unnamed = wb.of_addworksheet();
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->is_worksheetname, "会员");
    EXPECT_EQ(fromBytes->is_worksheetname, "积分");
    EXPECT_EQ(unnamed->is_worksheetname, "");
    // Three sheets bring the index to 3, and the second sheet, added from UTF-16 bytes, sits in
    // slot 2.
    EXPECT_EQ(wb.il_worksheetindex, 3);
    EXPECT_EQ(wb.invo_worksheets.value(2), fromBytes);
    EXPECT_NE(wb.of_addformat(), nullptr);
}

TEST(FormatInterface, BaseStubsChangeNothing)
{
    n_xls_format f;
    n_xls_format other;
    const std::vector<std::function<int()>> setters = {
        [&] { return f.of_set_font(QString("Arial")); }, [&] { return f.of_set_size(10); },
        [&] { return f.of_set_color(qint32(8)); }, [&] { return f.of_set_color(QString("red")); },
        [&] { return f.of_set_bold(true); }, [&] { return f.of_set_italic(true); },
        [&] { return f.of_set_num_format(3); }, [&] { return f.of_set_num_format("0.00"); },
        [&] { return f.of_set_num_format(utf16("0.00")); }, [&] { return f.of_set_font(utf16("Arial")); },
        [&] { return f.of_set_align("center"); }, [&] { return f.of_set_text_wrap(true); },
        [&] { return f.of_set_bg_color(QString("red")); }, [&] { return f.of_set_bg_color(qint32(9)); },
        [&] { return f.of_set_border(1); }, [&] { return f.of_set_border_color(qint32(8)); },
        [&] { return f.of_set_border_color(QString("red")); }, [&] { return f.of_set_bottom(1); },
        [&] { return f.of_set_right(1); }, [&] { return f.of_set_left(1); }, [&] { return f.of_set_top(1); },
        [&] { return f.of_set_bottom_color(qint32(8)); }, [&] { return f.of_set_bottom_color(QString("red")); },
        [&] { return f.of_set_left_color(qint32(8)); }, [&] { return f.of_set_left_color(QString("red")); },
        [&] { return f.of_set_right_color(qint32(8)); }, [&] { return f.of_set_right_color(QString("red")); },
        [&] { return f.of_set_top_color(qint32(8)); }, [&] { return f.of_set_top_color(QString("red")); },
        [&] { return f.of_set_underline(1); }, [&] { return f.of_set_rotation(90); },
        [&] { return f.of_set_script(1); }, [&] { return f.of_set_outline(true); },
        [&] { return f.of_set_hidden(true); }, [&] { return f.of_set_locked(true); },
        [&] { return f.of_set_strikeout(true); }, [&] { return f.of_set_text_justlast(); },
        [&] { return f.of_set_pattern(1); }, [&] { return f.of_set_fg_color(QString("red")); },
        [&] { return f.of_set_fg_color(qint32(8)); }, [&] { return f.of_set_merge(); },
        [&] { return f.of_copy(&other); },
    };
    // Every base setter, and of_copy, returns 0 and changes nothing, including the XF index.
    for (size_t i = 0; i < setters.size(); ++i) EXPECT_EQ(setters[i](), 0) << "setter " << i;
    EXPECT_EQ(f.of_get_format_key(), "");
    // The base key is an empty but non-null string.
    EXPECT_FALSE(f.of_get_format_key().isNull());
    EXPECT_EQ(f.ii_xf_index, 0);
    EXPECT_NE(f.invo_sub, nullptr);
}

TEST(FormatInterface, Utf16NamesReachTheTextSetters)
{
    two_value_format byBytes, byText;
    // The UTF-16 setter decodes its bytes, calls the text setter and returns that setter's result,
    // so both paths leave equal keys.
    EXPECT_EQ(byBytes.of_set_font(utf16("Arial Narrow")), byText.of_set_font(QString("Arial Narrow")));
    EXPECT_EQ(byBytes.font, "Arial Narrow");
    EXPECT_EQ(byBytes.of_get_format_key(), byText.of_get_format_key());
    byBytes.of_set_font(utf16("楷体"));
    EXPECT_EQ(byBytes.font, "楷体");
}

TEST(WorksheetInterface, Utf16FormsGoThroughTheTextForms)
{
    test_workbook wb;
    auto *sheet = static_cast<text_sheet *>(wb.of_addworksheet("Sheet1"));
    auto *format = wb.of_addformat();
    EXPECT_EQ(sheet->of_write(0, 0, utf16("abc")), 1);
    EXPECT_EQ(sheet->of_write(3, 4, utf16("王五"), format), 1);
    EXPECT_EQ(sheet->of_set_header(utf16("第&P页"), 0.5), 1);
    EXPECT_EQ(sheet->of_set_footer(utf16("foot"), 0.25), -1);   // the text form's result, unchanged
    EXPECT_EQ(sheet->of_merge_write(1, 1, 2, 2, utf16("merged"), format), 1);
    // Five calls on the abstract sheet's UTF-16 forms should show up as exactly five calls to the
    // text forms, in the same order and with the same arguments.
    ASSERT_EQ(sheet->calls.size(), 5);
    EXPECT_EQ(sheet->calls[0].what, "write 0,0");
    EXPECT_EQ(sheet->calls[0].text, "abc");
    EXPECT_EQ(sheet->calls[1].what, "write 3,4");
    EXPECT_EQ(sheet->calls[1].text, "王五");
    EXPECT_EQ(sheet->calls[1].format, format);
    EXPECT_EQ(sheet->calls[2].text, "第&P页");
    EXPECT_EQ(sheet->calls[2].margin, 0.5);
    EXPECT_EQ(sheet->calls[3].margin, 0.25);
    EXPECT_EQ(sheet->calls[4].text, "merged");
    EXPECT_EQ(sheet->calls[4].format, format);
    // The UTF-16 name is the text name converted by the sheet's invo_sub helper.
    EXPECT_EQ(sheet->of_get_name_unicode(), sheet->invo_sub->to_unicode("Sheet1"));
}

TEST(WorksheetInterface, TheAbstractSheetDoesNothingElse)
{
    n_xls_worksheet sheet;
    EXPECT_NE(sheet.invo_sub, nullptr);
    EXPECT_EQ(sheet.is_worksheetname, "");
    // The abstract sheet's writers and setters return 0 whatever the overload.
    EXPECT_EQ(sheet.of_write(0, 0, 1.5), 0);
    EXPECT_EQ(sheet.of_write(0, 0, "x"), 0);
    EXPECT_EQ(sheet.of_write(0, 0, utf16("x")), 0);
    EXPECT_EQ(sheet.of_merge_write(0, 0, 1, 1, utf16("x"), nullptr), 0);
    EXPECT_EQ(sheet.of_set_zoom(50), 0);
    EXPECT_EQ(sheet.of_get_name(), "");
    EXPECT_TRUE(sheet.of_get_name_unicode().isEmpty());
}

TEST(SheetSettingHolders, StartValues)
{
    n_xls_selection sel;
    EXPECT_EQ(sel.ii_first_row, 0);
    EXPECT_EQ(sel.ii_first_col, 0);
    EXPECT_EQ(sel.ii_last_row, 0);
    EXPECT_EQ(sel.ii_last_col, 0);
    n_xls_colinfo col;
    EXPECT_EQ(col.ii_firstcol, 0);
    EXPECT_EQ(col.ii_lastcol, 0);
    // A new column record starts at a width of 8.43, with no format and not hidden.
    EXPECT_DOUBLE_EQ(col.id_width, 8.43);
    EXPECT_EQ(col.invo_format, nullptr);
    EXPECT_FALSE(col.ib_hidden);
    n_xls_panes panes;
    EXPECT_EQ(panes.id_x, 0.0);
    EXPECT_EQ(panes.id_y, 0.0);
    EXPECT_EQ(panes.ii_rowtop, 0);
    EXPECT_EQ(panes.ii_colleft, 0);
}
