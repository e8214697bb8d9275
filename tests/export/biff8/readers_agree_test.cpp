// Files whose reading once differed between readers, written through the workbook and read by
// python3-xlrd, python3-olefile and (with POINTS_SLOW_TESTS=1) LibreOffice: texts with
// characters beyond the basic plane across every kind of record boundary, and columns given
// several settings one after the other.
#include "export/biff8/n_xls_workbook_v97.h"
#include "export/xlsbase/n_xls_worksheet.h"
#include "support/files.h"
#include "support/waits.h"
#include "support/xlstest.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString pair = QString::fromUtf16(u"\U00020BB7");   // 𠮷, two UTF-16 units

// Texts of column 0, one a row: fillers of growing length, each followed by a long text of
// pairs, so that the end of the string table's first record and of its CONTINUE records
// meet the pairs on both alignments; then 20,000 short texts holding a pair.
QStringList planeTexts()
{
    QStringList texts;
    QString pairs;
    for (int i = 0; i < 3000; ++i) pairs += pair;
    for (int filler = 0; filler < 4; ++filler) {
        texts << QString(4090 + filler, QChar(u'a' + filler));
        texts << QString::number(filler) + pairs;
    }
    for (int i = 0; i < 20000; ++i) texts << QStringLiteral("王") + pair + QString::number(i);
    return texts;
}

// The hidden columns as LibreOffice shows them, from its flat spreadsheet document.
QList<int> libreOfficeHiddenColumns(const QString &fods)
{
    const QString xml = QString::fromUtf8(support::readFile(fods));
    const qsizetype table = xml.indexOf(QStringLiteral("<table:table "));
    QList<int> hidden;
    int col = 0;
    static const QRegularExpression column(QStringLiteral("<table:table-column ([^>]*)/>"));
    static const QRegularExpression repeated(QStringLiteral("table:number-columns-repeated=\"(\\d+)\""));
    auto it = column.globalMatch(xml, table);
    while (it.hasNext()) {
        const QString attributes = it.next().captured(1);
        const auto r = repeated.match(attributes);
        const int n = r.hasMatch() ? r.captured(1).toInt() : 1;
        for (int k = 0; k < n; ++k, ++col)
            if (attributes.contains(QStringLiteral("table:visibility=\"collapse\"")) && col < 256)
                hidden << col;
        if (col > 256) break;
    }
    return hidden;
}

class ReadersAgree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!xlstest::havePythonModule(QStringLiteral("xlrd")) || !xlstest::haveOlefile())
            GTEST_SKIP() << "/usr/bin/python3 lacks xlrd or olefile";
    }

    // Converts the file with LibreOffice ("csv" or "fods"); the output's path, or an empty
    // string when the slow checks are not asked for or LibreOffice is not installed.
    QString libreOffice(const QString &file, const QString &filter)
    {
        if (qgetenv("POINTS_SLOW_TESTS") != "1")
            return {};
        QProcess lo;
        lo.setWorkingDirectory(dir.path());
        QStringList env = QProcess::systemEnvironment();
        env << QStringLiteral("HOME=") + dir.path();
        lo.setEnvironment(env);
        lo.start(QStringLiteral("libreoffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                                                QStringLiteral("--outdir"), dir.filePath("lo"), file});
        if (!lo.waitForStarted(support::wait_ms(30000)))
            return {};   // not installed: the other readers still check the file
        EXPECT_TRUE(lo.waitForFinished(support::wait_ms(300000)));
        const QString ext = filter.section(u':', 0, 0);
        return QDir(dir.filePath("lo")).filePath(QFileInfo(file).completeBaseName() + "." + ext);
    }

    xlstest::BoxRecorder boxes;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReadersAgree, TextsBeyondTheBasicPlaneAtRecordBoundaries)
{
    const QString file = dir.filePath("plane.xls");
    const QStringList texts = planeTexts();
    {
        n_xls_workbook_v97 wb;
        ASSERT_EQ(wb.of_create(file), 1);
        n_xls_worksheet *sheet = wb.of_addworksheet(QStringLiteral("文字"));
        for (int r = 0; r < texts.size(); ++r) ASSERT_EQ(sheet->of_write(r, 0, texts[r]), 1);
        ASSERT_EQ(wb.of_close(), 1);
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());

    QString error;
    const auto stream = xlstest::olefileStream(file, QStringLiteral("Workbook"), &error);
    ASSERT_TRUE(stream.has_value()) << error.toStdString();
    bool complete = false;
    const auto records = xlstest::records(*stream, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(records.last().id, 0x000A);

    const QStringList cells = xlstest::xlrdCells(file, 0, &error);
    ASSERT_EQ(cells.size(), texts.size()) << error.toStdString();
    for (int r = 0; r < texts.size(); ++r) ASSERT_EQ(cells[r], QStringLiteral("%1,0:%2").arg(r).arg(texts[r])) << r;

    const QString csv = libreOffice(file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"));
    if (!csv.isEmpty()) {
        const QStringList lines = QString::fromUtf8(support::readFile(csv)).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), texts.size());
        for (int r = 0; r < texts.size(); ++r) ASSERT_EQ(lines[r].trimmed(), texts[r]) << r;
    }
}

// Every setting a column was given ends in its one COLINFO record; readers that take the
// first record of a column and readers that take the last read it alike.
TEST_F(ReadersAgree, AColumnGivenSeveralSettings)
{
    const QString file = dir.filePath("columns.xls");
    {
        n_xls_workbook_v97 wb;
        ASSERT_EQ(wb.of_create(file), 1);
        n_xls_worksheet *sheet = wb.of_addworksheet(QStringLiteral("列"));
        sheet->of_set_column_width(2, 10.5);
        sheet->of_set_column_hidden(2, true);
        sheet->of_set_column(4, 6, 12.0, nullptr, false);
        sheet->of_set_column_hidden(5, true);
        sheet->of_set_column_width(7, 9.0);
        sheet->of_set_column_hidden(7, true);
        sheet->of_set_column_hidden(7, false);
        for (int c = 0; c < 8; ++c) sheet->of_write(0, c, double(c));
        ASSERT_EQ(wb.of_close(), 1);
    }
    static const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
        "for c in sorted(s.colinfo_map):\n"
        "    i = s.colinfo_map[c]\n"
        "    print('%d:%d:%d' % (c, i.width, i.hidden))\n");
    QString error;
    const auto out = xlstest::python(script, {file}, &error);
    ASSERT_TRUE(out.has_value()) << error.toStdString();
    // Column 2: the width the hidden setter carried on (10), hidden; 4 to 6 at 12
    // characters, 5 hidden; 7 at 9 characters, shown again.
    EXPECT_EQ(QString::fromUtf8(*out).split(u'\n', Qt::SkipEmptyParts),
              QStringList({"2:2744:1", "4:3256:0", "5:3256:1", "6:3256:0", "7:2488:0"}));

    const QString fods = libreOffice(file, QStringLiteral("fods"));
    if (!fods.isEmpty()) {
        EXPECT_EQ(libreOfficeHiddenColumns(fods), QList<int>({2, 5}));
    }
}
