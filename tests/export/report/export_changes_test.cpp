// What an export works out once and keeps for its rows (property expressions, display texts,
// visibility, value sources) must follow the grid as it stands when the export starts: a grid
// changed between two exports, by Modify or SetItem, writes its new state into the second file.
#include "export_fixture.h"

using namespace exporttest;

namespace {

bool haveXlrd()
{
    static const bool have = xlstest::havePythonModule(QStringLiteral("xlrd"));
    return have;
}

class ExportChanges : public ExportTest {
protected:
    void SetUp() override
    {
        if (!haveXlrd()) GTEST_SKIP() << "/usr/bin/python3 lacks xlrd";
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
        addRow({{"lsh", 101}, {"user_id", "000001"}, {"user_name", "张三"}, {"tsncode", 2}, {"rq", "2024-03-01 10:20:30"},
                {"fse", rt::Decimal::fromString("12.5")}, {"ye", rt::Decimal::fromString("112.5")}, {"bz", 0},
                {"czy", "管理员"}});
        addRow({{"lsh", 102}, {"user_id", "000002"}, {"user_name", "李四"}, {"tsncode", 1}, {"rq", "2024-03-02 08:00:00"},
                {"fse", rt::Decimal::fromString("-30")}, {"ye", rt::Decimal::fromString("70")}, {"bz", 1},
                {"czy", "收银一"}});
        addRow({{"lsh", 103}, {"user_id", "000003"}, {"user_name", "王五"}, {"tsncode", 2}, {"rq", "2024-03-03 18:45:00"},
                {"fse", rt::Decimal::fromString("8")}, {"ye", rt::Decimal::fromString("78")}, {"bz", 0},
                {"czy", "管理员"}});
    }

    std::optional<Sheet> exportOnce(const QString &name)
    {
        const QString file = harness.path(name);
        runProgressWindow();
        EXPECT_EQ(uf_dw_as_excel(dw, file), 1);
        EXPECT_TRUE(harness.boxes().empty()) << boxTexts().join(u'\n').toStdString();
        return read(file);
    }
};

// Row 1 of the sheet is report row 1; column 0 is lsh, 1 user_id, 3 tsncode, 5 fse, 7 bz.
TEST_F(ExportChanges, ItemsSetBetweenTwoExportsChangeValuesColoursAndDisplayTexts)
{
    const auto first = exportOnce(QStringLiteral("first.xls"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(1, 3), "添加积分");
    EXPECT_EQ(first->cell(1, 0)["color"].toString(), "0,0,0");
    EXPECT_EQ(first->cell(1, 0)["bg"].toString(), "255,255,255");
    EXPECT_EQ(first->cell(1, 5)["color"].toString(), "0,0,0");
    EXPECT_EQ(first->text(1, 7), "成功");

    dw.SetItem(1, QStringLiteral("tsncode"), 1);    // a points use: marked background
    dw.SetItem(1, QStringLiteral("fse"), rt::Decimal::fromString("-5"));
    dw.SetItem(1, QStringLiteral("bz"), 1);
    dw.SetItem(1, QStringLiteral("user_id"), QStringLiteral("000009"));
    dw.SetItem(3, QStringLiteral("tsncode"), 7);    // clearing points: red number

    const auto second = exportOnce(QStringLiteral("second.xls"));
    ASSERT_TRUE(second);
    struct Case { int row, col; const char *value; const char *color; const char *bg; };
    const Case cases[] = {
        {1, 0, "101", "0,0,0", "120,240,233"},
        {1, 1, "000009", "0,0,0", "120,240,233"},
        {1, 3, "使用积分", "0,0,0", "none"},
        {1, 5, "-5", "255,0,0", "none"},
        {1, 7, "失败", "255,0,0", "none"},
        {3, 0, "103", "255,0,0", "255,255,255"},
        {3, 3, "清理积分", "0,0,0", "none"},
        {3, 5, "8", "255,0,0", "none"},
        {2, 0, "102", "0,0,0", "120,240,233"},   // a row left alone stays as it was
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        const QJsonObject cell = second->cell(c.row, c.col);
        const QString value = cell["type"].toString() == u"number" ? QString::number(cell["value"].toDouble())
                                                                    : cell["value"].toString();
        EXPECT_EQ(value, QString::fromUtf8(c.value));
        EXPECT_EQ(cell["color"].toString(), c.color);
        EXPECT_EQ(cell["bg"].toString(), c.bg);
    }
}

TEST_F(ExportChanges, PropertiesModifiedBetweenTwoExportsReachTheSecondFile)
{
    const auto first = exportOnce(QStringLiteral("first.xls"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->has(2, 1));
    EXPECT_EQ(first->cell(1, 5)["format"].toString(), "0.00");
    EXPECT_EQ(first->cell(1, 0)["color"].toString(), "0,0,0");

    // A visibility that now depends on the row, a new number format, a new colour expression.
    ASSERT_EQ(dw.Modify(QStringLiteral("user_id.visible=\"1~tif(tsncode = 1, 0, 1)\"")), QString());
    ASSERT_EQ(dw.Modify(QStringLiteral("fse.format=\"0.000\"")), QString());
    ASSERT_EQ(dw.Modify(QStringLiteral("lsh.color=\"0~tif(lsh = 101, rgb(0,0,255), rgb(0,0,0))\"")), QString());

    const auto second = exportOnce(QStringLiteral("second.xls"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->has(1, 1));
    EXPECT_FALSE(second->has(2, 1));   // hidden on the points use only
    EXPECT_TRUE(second->has(3, 1));
    EXPECT_EQ(second->cell(1, 5)["format"].toString(), "0.000");
    EXPECT_EQ(second->cell(1, 0)["color"].toString(), "0,0,255");
    EXPECT_EQ(second->cell(3, 0)["color"].toString(), "0,0,0");
    EXPECT_EQ(second->cell(2, 0)["bg"].toString(), "120,240,233");

    // And back: a constant visibility again shows every row.
    ASSERT_EQ(dw.Modify(QStringLiteral("user_id.visible=\"1\"")), QString());
    const auto third = exportOnce(QStringLiteral("third.xls"));
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->has(2, 1));
}

// Texts that repeat down the grid, among others that do not, reach every cell as they stand:
// more distinct names than a field keeps decoded, in an order that brings each back often.
TEST_F(ExportChanges, EveryTextCellHoldsItsOwnRowsText)
{
    dw.Reset();
    QStringList names;
    for (int i = 0; i < 75; ++i) names << QStringLiteral("会员%1").arg(i * 7 % 75);
    for (int r = 0; r < 300; ++r) {
        const QString name = r % 4 == 3 ? QStringLiteral("只此一次%1").arg(r) : names[(r * r) % names.size()];
        addRow({{"lsh", r + 1}, {"user_id", QStringLiteral("%1").arg(r % 9, 6, 10, QLatin1Char('0'))}, {"tsncode", 1 + r % 9},
                {"user_name", name}, {"czy", names[(r * 13) % names.size()]},
                {"rq", QStringLiteral("2024-01-01 10:%1").arg(r, 3, 10, QLatin1Char('0'))}});
    }
    const auto sheet = exportOnce(QStringLiteral("texts.xls"));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rows(), 301);
    for (int r = 0; r < 300; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(sheet->text(r + 1, 1), dw.GetItemString(r + 1, QStringLiteral("user_id")));
        EXPECT_EQ(sheet->text(r + 1, 2), dw.GetItemString(r + 1, QStringLiteral("user_name")));
        EXPECT_EQ(sheet->text(r + 1, 3), dw.getDisplayText(r + 1, QStringLiteral("tsncode")));
        EXPECT_EQ(sheet->text(r + 1, 4), dw.GetItemString(r + 1, QStringLiteral("rq")));   // never repeats
        EXPECT_EQ(sheet->text(r + 1, 10), dw.GetItemString(r + 1, QStringLiteral("czy")));
    }
}

} // namespace
