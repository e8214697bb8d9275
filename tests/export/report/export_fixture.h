#pragma once
// An export test: a working folder with scripted boxes and dialogs (the harness), the export's
// own functions defined by name, the desktop's opener recorded instead of started, and the
// written file read back by python3-xlrd as one JSON object per sheet: cells with their value,
// number format, font and colours, the merged ranges, column widths and row heights.
#include "export/report/f_dw2excel.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/desktop.h"
#include "support/harness.h"
#include "support/xlstest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace exporttest {

using Item = std::pair<const char *, rt::Value>;

inline const char *xlrd_dump = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
def rgb(index):
    c = book.colour_map.get(index)
    return '%d,%d,%d' % c if c else 'none'
sheet = book.sheet_by_index(0)
cells = {}
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        xf = book.xf_list[cell.xf_index]
        font = book.font_list[xf.font_index]
        cells['%d,%d' % (r, c)] = {
            'type': {xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_DATE: 'date',
                     xlrd.XL_CELL_BLANK: 'blank'}.get(cell.ctype, str(cell.ctype)),
            'value': cell.value,
            'format': book.format_map[xf.format_key].format_str,
            'font': font.name, 'size': font.height / 20.0, 'bold': font.weight >= 700,
            'color': rgb(font.colour_index), 'bg': rgb(xf.background.pattern_colour_index)}
print(json.dumps({'name': sheet.name, 'rows': sheet.nrows, 'cells': cells, 'biff': book.biff_version,
                  'merged': [list(m) for m in sheet.merged_cells],
                  'widths': {str(k): v.width for k, v in sheet.colinfo_map.items()},
                  'heights': {str(k): v.height for k, v in sheet.rowinfo_map.items()},
                  'grid': bool(sheet.show_grid_lines)}))
)PY";

struct Sheet {
    QJsonObject json;
    QJsonObject cell(int row, int col) const
    {
        return json["cells"].toObject()[QStringLiteral("%1,%2").arg(row).arg(col)].toObject();
    }
    bool has(int row, int col) const { return json["cells"].toObject().contains(QStringLiteral("%1,%2").arg(row).arg(col)); }
    QString text(int row, int col) const { return cell(row, col)["value"].toString(); }
    double number(int row, int col) const { return cell(row, col)["value"].toDouble(); }
    // Merged ranges as "first row,first col-last row,last col", inclusive.
    QStringList merges() const
    {
        QStringList out;
        for (const auto &m : json["merged"].toArray()) {
            const QJsonArray a = m.toArray();
            out << QStringLiteral("%1,%2-%3,%4").arg(a[0].toInt()).arg(a[2].toInt()).arg(a[1].toInt() - 1).arg(a[3].toInt() - 1);
        }
        out.sort();
        return out;
    }
    int width(int col) const { return json["widths"].toObject()[QString::number(col)].toInt(); }
    int height(int row) const { return json["heights"].toObject()[QString::number(row)].toInt(); }
    int rows() const { return json["rows"].toInt(); }
};

class ExportTest : public ::testing::Test {
protected:
    ExportTest() : harness(support::Options{false, false})
    {
        // The export's refusals are its outcome: each test checks the boxes it expects, in
        // order, from the record, and a box nobody scripted is answered with its default.
        harness.strict_boxes(false);
        register_export_functions();
        rt::DataWindow::addDefinitionFolder(QStringLiteral(POINTS_SOURCE_DIR "/resources/dw"));
        rt::DataWindow::addDefinitionFolder(QStringLiteral(POINTS_SOURCE_DIR "/tests/export/report"));
        previousOpener = rt::setDocumentOpener([this](const QString &path) {
            opened << path;
            return openerWorks;
        });
    }
    ~ExportTest() override { rt::setDocumentOpener(previousOpener); }

    void addRow(std::initializer_list<Item> items)
    {
        const long row = dw.InsertRow(0);
        for (const auto &[column, value] : items) dw.SetItem(row, QString::fromUtf8(column), value);
    }

    // The progress window runs its walk as soon as the events it posted are delivered.
    void runProgressWindow()
    {
        harness.on_open(QStringLiteral("w_dwr_service_progress"), [this](rt::Window &) { harness.settle(); });
    }

    static std::optional<Sheet> read(const QString &path)
    {
        QString error;
        const auto out = xlstest::python(QString::fromUtf8(xlrd_dump), {path}, &error);
        EXPECT_TRUE(out.has_value()) << error.toStdString();
        if (!out) return std::nullopt;
        return Sheet{QJsonDocument::fromJson(*out).object()};
    }

    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto &b : harness.boxes()) out << b.title + u'/' + b.text;
        return out;
    }

    support::Harness harness;
    rt::DataWindow dw;
    QStringList opened;
    bool openerWorks = true;
    rt::DocumentOpener previousOpener;
};

} // namespace exporttest
