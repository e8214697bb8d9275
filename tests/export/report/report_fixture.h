#pragma once
// A grid rendered as the export's bands render it: one field for every visible column, computed
// field and text, registered with a BIFF8 workbook and one colour mapper, and initialised in the
// order of the definition. Cells read back as plain texts (value with its kind, number format,
// font, alignment, colours as red,green,blue) so tables of cases can state them.
#include "export/biff8/n_xls_format_v97.h"
#include "export/biff8/n_xls_workbook_v97.h"
#include "export/report/n_dwr_colors.h"
#include "export/report/n_dwr_field.h"
#include "runtime/datawindow/datawindow.h"
#include "support/xlstest.h"

#include <QString>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace reporttest {

using Item = std::pair<const char *, rt::Value>;

struct ReportGrid {
    rt::DataWindow dw;
    n_xls_workbook_v97 wb;
    n_dwr_colors colors;
    std::map<QString, std::unique_ptr<n_dwr_field>> fields;
    xlstest::BoxRecorder boxes;

    // The export's workbook starts from the standard palette, as once its file is created.
    ReportGrid()
    {
        colors.invo_writer = &wb;
        wb.of_set_palette_xl97();
    }

    static void addFolders()
    {
        rt::DataWindow::addDefinitionFolder(QStringLiteral(POINTS_SOURCE_DIR "/resources/dw"));
        rt::DataWindow::addDefinitionFolder(QStringLiteral(POINTS_SOURCE_DIR "/tests/export/report"));
    }

    bool open(const QString &name)
    {
        addFolders();
        return dw.setDataObject(name);
    }

    void addRow(std::initializer_list<Item> items)
    {
        const long row = dw.InsertRow(0);
        for (const auto &[column, value] : items) dw.SetItem(row, QString::fromUtf8(column), value);
    }

    // Fields for the objects the export turns into cells, as the band creates them.
    void render()
    {
        dw.ResetUpdate();
        for (const QString &name : dw.Describe(QStringLiteral("datawindow.objects")).split(u'\t')) {
            const QString type = dw.Describe(name + QStringLiteral(".type"));
            const int code = type == u"column" ? 1 : type == u"compute" ? 2 : type == u"text" ? 3 : 0;
            if (code == 0 || dw.Describe(name + QStringLiteral(".visible")) == u"0") continue;
            auto field = std::make_unique<n_dwr_field>();
            field->of_register(&dw, &wb, &colors);
            field->of_init(name, code);
            fields[name] = std::move(field);
        }
    }

    n_dwr_field &field(const char *name) { return *fields.at(QString::fromUtf8(name)); }
    n_xls_format_v97 *format(const char *name, long row)
    {
        return static_cast<n_xls_format_v97 *>(field(name).of_get_format(qint32(row)));
    }

    // "red,green,blue" of a palette index, "none" for an index outside the palette.
    QString rgb(int index) const
    {
        if (index < 8 || index > 63) return QStringLiteral("none");
        const size_t k = size_t(index - 8);
        return QStringLiteral("%1,%2,%3").arg(wb.ii_palette[0][k]).arg(wb.ii_palette[1][k]).arg(wb.ii_palette[2][k]);
    }
};

// The value as "<kind> <text>": n (decimal), s, d, dt, t; "null" for no value.
inline QString typed(const rt::Value &v)
{
    switch (v.type()) {
    case rt::Value::Type::Null: return QStringLiteral("null");
    case rt::Value::Type::Decimal: return QStringLiteral("n ") + v.toString();
    case rt::Value::Type::String: return QStringLiteral("s ") + v.toString();
    case rt::Value::Type::Date: return QStringLiteral("d ") + v.toString();
    case rt::Value::Type::DateTime: return QStringLiteral("dt ") + v.toString();
    case rt::Value::Type::Time: return QStringLiteral("t ") + v.toString();
    default: return QStringLiteral("other ") + v.toString();
    }
}

inline QString h_align(int code)
{
    switch (code) {
    case 1: return QStringLiteral("left");
    case 2: return QStringLiteral("center");
    case 3: return QStringLiteral("right");
    case 5: return QStringLiteral("justify");
    default: return QString::number(code);
    }
}

} // namespace reporttest
