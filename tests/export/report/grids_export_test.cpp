// The query and statistics grids go through the export like the journal: every heading and
// every row reaches a file that python3-xlrd reads, with no message on the way.
#include "export_fixture.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

using namespace exporttest;

namespace {

class GridsExport : public ExportTest {
protected:
    // Three rows whose values follow the column types: texts carry the row number.
    void fill()
    {
        for (long r = 1; r <= 3; ++r) {
            const long row = dw.InsertRow(0);
            for (int c = 1; c <= dw.columnCount(); ++c) {
                const QString type = dw.columnInfo(c).type.toLower();
                rt::Value v;
                if (type.startsWith(u"char")) v = QStringLiteral("文本%1").arg(r);
                else if (type == u"date") v = QDate(2024, 1, int(r));
                else if (type == u"datetime") v = QDateTime(QDate(2024, 1, int(r)), QTime(9, 30), Qt::UTC);
                else v = rt::Decimal::fromString(QString::number(r * 1.5));
                dw.SetItem(row, c, v);
            }
        }
    }
};

TEST_F(GridsExport, EveryHeadingAndRowReachesTheFile)
{
    if (!xlstest::havePythonModule(QStringLiteral("xlrd"))) GTEST_SKIP() << "/usr/bin/python3 lacks xlrd";
    for (const char *name : {"d_allcardmsgnew", "d_tjcardmsg", "dw_tjcardmsgbyrq", "d_tjdgy"}) {
        SCOPED_TRACE(name);
        harness.clear_boxes();
        dw.Reset();
        ASSERT_TRUE(dw.setDataObject(QString::fromUtf8(name)));
        fill();
        const QString file = harness.path(QString::fromUtf8(name) + QStringLiteral(".xls"));
        runProgressWindow();
        ASSERT_EQ(uf_dw_as_excel(dw, file), 1);
        EXPECT_TRUE(harness.boxes().empty()) << boxTexts().join(u'\n').toStdString();
        const auto sheet = read(file);
        ASSERT_TRUE(sheet);
        QSet<QString> texts;
        const QJsonObject cells = sheet->json["cells"].toObject();
        // Headings over two lines are compared without their line breaks.
        const auto flat = [](QString t) { return t.remove(QStringLiteral("~r")).remove(QStringLiteral("~n")).remove(u'\r').remove(u'\n'); };
        for (auto it = cells.begin(); it != cells.end(); ++it) texts.insert(flat(it.value().toObject()["value"].toVariant().toString()));
        for (const QString &object : dw.Describe(QStringLiteral("datawindow.objects")).split(u'\t')) {
            if (dw.Describe(object + QStringLiteral(".band")) != u"header" || dw.Describe(object + QStringLiteral(".type")) != u"text"
                || dw.Describe(object + QStringLiteral(".visible")) == u"0")
                continue;
            QString heading = dw.Describe(object + QStringLiteral(".text"));
            if (heading.startsWith(u'"') && heading.endsWith(u'"')) heading = heading.mid(1, heading.size() - 2);
            EXPECT_TRUE(texts.contains(flat(heading))) << object.toStdString();
        }
        EXPECT_GE(sheet->rows(), 4);
        // Every merged range lies inside the sheet's rows.
        for (const auto &m : sheet->json["merged"].toArray()) EXPECT_LE(m.toArray()[1].toInt(), sheet->rows());
    }
}

} // namespace
