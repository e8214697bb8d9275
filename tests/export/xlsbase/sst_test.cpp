// The shared string table: numbering, SST with CONTINUE records, EXTSST.
#include "export/xlsbase/n_cst_sst.h"
#include "export/xlsbase/n_xls_data.h"
#include "support/xlstest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using xlstest::hex;
using xlstest::u16;
using xlstest::u32;
using xlstest::unhex;
using xlstest::utf16;

namespace {

constexpr quint32 X = 0x1234;   // where the SST record stands in the workbook stream

// The strings of an SST run read back: every entry's characters, joined over CONTINUEs.
// `cutPairs`, when given, counts the pieces that end inside a character of two units.
QList<QByteArray> readStrings(const QByteArray &sst, int *cutPairs = nullptr)
{
    bool complete = false;
    const auto recs = xlstest::records(sst, &complete);
    EXPECT_TRUE(complete);
    QByteArray data;
    QList<qsizetype> starts;   // where each record's data begins in `data`
    for (const auto &r : recs) {
        starts.append(data.size());
        data += r.data;
    }
    QList<QByteArray> out;
    const quint32 unique = u32(data, 4);
    qsizetype at = 8;
    int rec = 0;
    auto recordEnd = [&](qsizetype pos) {
        while (rec + 1 < starts.size() && starts[rec + 1] <= pos) ++rec;
        return rec + 1 < starts.size() ? starts[rec + 1] : data.size();
    };
    for (quint32 n = 0; n < unique; ++n) {
        const qsizetype bytes = 2 * u16(data, at);
        EXPECT_EQ(uchar(data[at + 2]), 0x01);
        at += 3;
        QByteArray s;
        while (s.size() < bytes) {
            const qsizetype end = recordEnd(at);
            const qsizetype take = qMin(bytes - s.size(), end - at);
            s += data.mid(at, take);
            at += take;
            if (s.size() < bytes) {   // the rest opens the next record with the flags again
                if (cutPairs && s.size() >= 2 && QChar::isHighSurrogate(u16(s, s.size() - 2)))
                    ++*cutPairs;
                EXPECT_EQ(uchar(data[at]), 0x01);
                ++at;
            }
        }
        out.append(s);
    }
    EXPECT_EQ(at, data.size());
    return out;
}

} // namespace

TEST(SharedStrings, AnEmptyTable)
{
    n_cst_sst sst;
    EXPECT_EQ(hex(sst.of_get_extsst()), "FF 00 02 00 08 00");   // before any of_get_sst
    EXPECT_EQ(hex(sst.of_get_sst(X)), "FC 00 08 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(hex(sst.of_get_extsst()), "FF 00 02 00 08 00");
}

TEST(SharedStrings, TwoStringsOneRepeated)
{
    n_cst_sst sst;
    EXPECT_EQ(sst.of_add_string(utf16("A")), 0u);
    EXPECT_EQ(sst.of_add_string(utf16("A")), 0u);
    EXPECT_EQ(sst.of_add_string(utf16("B")), 1u);
    EXPECT_EQ(hex(sst.of_get_sst(X)), "FC 00 12 00 03 00 00 00 02 00 00 00 01 00 01 41 00 01 00 01 42 00");
    EXPECT_EQ(hex(sst.of_get_extsst()), "FF 00 0A 00 08 00 40 12 00 00 0C 00 00 00");
    EXPECT_EQ(hex(sst.of_get_sst(X)), "FC 00 12 00 03 00 00 00 02 00 00 00 01 00 01 41 00 01 00 01 42 00");
}

TEST(SharedStrings, TextIsAlwaysSixteenBitAndLossless)
{
    n_cst_sst sst;
    EXPECT_EQ(sst.of_add_string(QString("")), 0u);
    EXPECT_EQ(sst.of_add_string(QString::fromUtf16(u"李\u0E01")), 1u);   // a character GBK lacks
    EXPECT_EQ(sst.of_add_string(utf16(QString::fromUtf16(u"李\u0E01"))), 1u);
    EXPECT_EQ(hex(sst.of_get_sst(0).mid(12)), "00 00 01 02 00 01 4E 67 01 0E");
    // Outside what the sheets pass, yet no entry may garble the ones after it.
    EXPECT_EQ(sst.of_add_string(QByteArray()), 0u);
    EXPECT_EQ(sst.of_add_string(unhex("41 00 42")), 2u);
    EXPECT_EQ(sst.of_add_string(unhex("41 00")), 2u);
}

TEST(SharedStrings, AStringSplitAtTheRecordLimit)
{
    n_cst_sst sst;
    QList<QByteArray> strings;
    for (int i = 0; i < 100; ++i) {
        strings.append(utf16(QString(100, QChar(u'a' + i % 26)) .replace(0, 3, QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')))));
        sst.of_add_string(strings.last());
    }
    const QByteArray out = sst.of_get_sst(X);
    EXPECT_EQ(u16(out, 2), 8219);                         // SST data length
    EXPECT_EQ(u16(out, 12 + 40 * 203), 100);              // the split entry still counts 100
    EXPECT_EQ(u16(out, 8223), 0x003C);                    // then CONTINUE
    EXPECT_EQ(uchar(out[8227]), 0x01);                    // opening with the flags
    EXPECT_TRUE(out.mid(8228, 112) == strings[40].mid(88));
    EXPECT_EQ(readStrings(out), strings);
    ASSERT_EQ(sst.ii_extsst_count, 13);
    EXPECT_EQ(sst.i_extsst_items.value(6).il_absolute_pos, X + 8132);
    EXPECT_EQ(sst.i_extsst_items.value(6).ii_relative_pos, 8132);
}

TEST(SharedStrings, AnEntryWithoutRoomForOneCharacterStartsTheNextRecord)
{
    n_cst_sst sst;
    sst.of_add_string(utf16(QString(4100, u'x')));
    sst.of_add_string(utf16("y"));
    sst.of_add_string(utf16(QStringLiteral("zz")));
    const QByteArray out = sst.of_get_sst(X);
    EXPECT_EQ(u16(out, 2), 8216);
    EXPECT_EQ(hex(out.mid(8220, 11)), "3C 00 07 00 02 00 01 7A 00 7A 00");
    sst.of_get_sst(X);
    EXPECT_EQ(sst.ii_extsst_count, 1);
    // Nine strings make the second bucket, which would hold the moved string's positions.
    for (int i = 0; i < 6; ++i) sst.of_add_string(utf16(QString::number(i)));
    sst.of_get_sst(X);
    ASSERT_EQ(sst.ii_extsst_count, 2);
    EXPECT_EQ(sst.i_extsst_items.value(1).ii_relative_pos, 12);
    const QByteArray ext = sst.of_get_extsst();
    EXPECT_EQ(hex(ext.left(6)), "FF 00 12 00 08 00");

    n_cst_sst moved;   // the moved string opening the second bucket
    for (int i = 0; i < 7; ++i) moved.of_add_string(utf16(QString(i == 0 ? 4085 : 1, QChar(u'a' + i))));
    moved.of_add_string(utf16("y"));
    moved.of_add_string(utf16("moved"));
    const QByteArray m = moved.of_get_sst(X);
    EXPECT_EQ(u16(m, 2), 8216);
    ASSERT_EQ(moved.ii_extsst_count, 2);
    EXPECT_EQ(moved.i_extsst_items.value(2).ii_relative_pos, 4);
    EXPECT_EQ(moved.i_extsst_items.value(2).il_absolute_pos, X + 8224);
}

TEST(SharedStrings, BucketsEveryEighthString)
{
    for (int count : {8, 9}) {
        n_cst_sst sst;
        for (int i = 0; i < count; ++i) sst.of_add_string(utf16(QString::number(i)));
        sst.of_add_string(utf16("0"));
        sst.of_get_sst(X);
        EXPECT_EQ(sst.ii_extsst_count, count == 8 ? 1 : 2);
        EXPECT_EQ(u32(sst.of_get_sst(X), 4), quint32(count + 1));
        if (count == 9) {
            EXPECT_EQ(sst.i_extsst_items.value(2).il_absolute_pos, X + 12 + 8 * 5);
        }
    }
}

// A reader decodes each record's piece of a string on its own, so a character beyond the basic
// plane (two UTF-16 units) is never cut between two records: not where the SST record ends,
// not between CONTINUE records, whatever the alignment of the pair.
TEST(SharedStrings, CharactersBeyondTheBasicPlaneAreNeverCutBetweenRecords)
{
    const QString pair = QString::fromUtf16(u"\U00020BB7");   // 𠮷
    struct Case { const char *what; QStringList texts; };
    QList<Case> cases;
    for (int filler = 0; filler < 4; ++filler) {
        // A filler string of 4,090 + filler units first, so the long string meets the end of
        // the SST record on each of its alignments; 6,000 pairs reach over two CONTINUEs.
        QStringList texts{QString(4090 + filler, u'x')};
        QString longText;
        for (int i = 0; i < 6000; ++i) longText += pair;
        texts << longText;
        cases.append({"a long text of pairs after a filler", texts});
    }
    QStringList shortTexts;
    for (int i = 0; i < 20000; ++i) shortTexts << QStringLiteral("王") + pair + QString::number(i);
    cases.append({"20,000 short texts holding a pair", shortTexts});

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        n_cst_sst sst;
        QList<QByteArray> strings;
        for (const QString &t : c.texts) {
            strings.append(utf16(t));
            sst.of_add_string(t);
        }
        int cut = 0;
        const QByteArray run = sst.of_get_sst(X);
        EXPECT_EQ(readStrings(run, &cut), strings);
        EXPECT_EQ(cut, 0);
        for (const auto &r : xlstest::records(run)) ASSERT_LE(r.data.size() + 4, 8224);
    }
}

// Every record an SST run and its EXTSST hold, header included, within 8224 bytes.
TEST(SharedStrings, AllRecordsStayWithinTheLimit)
{
    struct Case { const char *what; int distinct; int longChars; };
    const Case cases[] = {
        {"10,000 distinct strings", 10000, 0},
        {"one string of 5,000 characters", 0, 5000},
        {"one string of 20,000 characters between others", 300, 20000},
        {"70,000 distinct strings", 70000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        n_cst_sst sst;
        QList<QByteArray> strings;
        for (int i = 0; i < c.distinct; ++i) {
            strings.append(utf16(QStringLiteral("会员%1号").arg(i)));
            sst.of_add_string(strings.last());
            if (i == c.distinct / 2 && c.longChars) {
                strings.append(utf16(QString(c.longChars, u'长')));
                sst.of_add_string(strings.last());
            }
        }
        if (c.distinct == 0) {
            strings.append(utf16(QString(c.longChars, u'长')));
            sst.of_add_string(strings.last());
        }
        // Every string added again is found under its first number, however much the table
        // grew in between.
        for (qsizetype i = 0; i < strings.size(); i += 97)
            ASSERT_EQ(sst.of_add_string(strings[i]), quint32(i)) << i;
        const QByteArray run = sst.of_get_sst(X);
        const QByteArray ext = sst.of_get_extsst();
        // Handed out run by run, the records are the same bytes.
        QByteArray runs;
        EXPECT_EQ(sst.of_put_sst(X, [&runs](const char *data, qsizetype size) { runs.append(data, size); }), run.size());
        EXPECT_EQ(runs, run);
        EXPECT_EQ(sst.of_get_extsst(), ext);
        bool complete = false;
        const auto recs = xlstest::records(run + ext, &complete);
        ASSERT_TRUE(complete);
        for (const auto &r : recs) ASSERT_LE(r.data.size() + 4, 8224) << std::hex << r.id;
        EXPECT_EQ(readStrings(run), strings);
        const auto &last = recs.last();
        ASSERT_EQ(last.id, 0x00FF);
        const quint16 perBucket = u16(last.data, 0);
        const int buckets = (last.data.size() - 2) / 8;
        EXPECT_LE(buckets, 1027);
        EXPECT_EQ(buckets, (strings.size() + perBucket - 1) / perBucket);
        // Each bucket points at its first string's character count in the stream.
        for (int b = 0; b < buckets; ++b) {
            const quint32 pos = u32(last.data, 2 + 8 * b) - X;
            const QByteArray &first = strings[b * perBucket];
            EXPECT_EQ(u16(run, pos), first.size() / 2) << "bucket " << b;
        }
    }
}

// The character count of an entry is 16 bits wide: a longer text would have garbled every
// entry after it. Such a text is cut to the 32,767 characters a cell shows.
TEST(SharedStrings, TextsLongerThanACellHoldsAreCut)
{
    const QString pair = QString::fromUtf16(u"\U0001F600");
    struct Case { const char *what; QString text; QString kept; };
    const Case cases[] = {
        {"70,000 characters", QString(70000, u'长'), QString(32767, u'长')},
        {"exactly 32,767 characters", QString(32767, u'x'), QString(32767, u'x')},
        {"a surrogate pair across the cut", QString(32766, u'x') + pair + "yz", QString(32766, u'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        n_cst_sst sst;
        EXPECT_EQ(sst.of_add_string(utf16(c.text)), 0u);
        EXPECT_EQ(sst.of_add_string(utf16("after")), 1u);
        EXPECT_EQ(readStrings(sst.of_get_sst(X)), (QList<QByteArray>{utf16(c.kept), utf16("after")}));
    }
    // Texts that differ only beyond the cut share the one entry.
    n_cst_sst sst;
    EXPECT_EQ(sst.of_add_string(utf16(QString(40000, u'a') + "1")), 0u);
    EXPECT_EQ(sst.of_add_string(utf16(QString(40000, u'a') + "2")), 0u);
}

// A minimal workbook around the table, read by xlrd: every string, the long ones over
// several CONTINUE records included, comes back whole.
TEST(SharedStrings, AnIndependentReaderReadsEveryString)
{
    if (!xlstest::havePythonModule("xlrd") || !xlstest::haveOlefile())
        GTEST_SKIP() << "/usr/bin/python3 lacks xlrd or olefile";
    n_xls_subroutines_v97 p;
    auto record = [&](quint16 id, const QByteArray &body) { return p.of_pack('v', id) + p.of_pack('v', quint32(body.size())) + body; };
    auto bof = [&](quint16 type) {
        return record(0x0809, p.of_pack('v', 0x0600) + p.of_pack('v', type) + p.of_pack('v', 0x18AF) +
                                  p.of_pack('v', 0x07CD) + p.of_pack('V', 0x4041) + p.of_pack('V', 0x0106));
    };

    QStringList texts = {"张三", QString(5000, u'长'), "", QString(20000, u'x'), "Zoë ก"};
    for (int i = 0; i < 3000; ++i) texts << QStringLiteral("会员%1").arg(i);
    n_cst_sst sst;
    QByteArray cells;
    for (int i = 0; i < texts.size(); ++i) {
        const quint32 index = sst.of_add_string(texts[i]);
        cells += record(0x00FD, p.of_pack('v', i) + p.of_pack('v', 0) + p.of_pack('v', 15) + p.of_pack('V', index));
    }
    QByteArray globals = bof(0x0005);
    globals += sst.of_get_sst(quint32(globals.size()));
    globals += sst.of_get_extsst();
    const QByteArray name = utf16("Sheet1");
    const qsizetype boundsheetSize = 4 + 8 + name.size();
    const quint32 sheetAt = quint32(globals.size() + boundsheetSize + 4);
    globals += record(0x0085, p.of_pack('V', sheetAt) + p.of_pack('C', 0) + p.of_pack('C', 0) +
                                  p.of_pack('C', 6) + p.of_pack('C', 1) + name);
    globals += record(0x000A, {});
    ASSERT_EQ(quint32(globals.size()), sheetAt);
    QByteArray sheet = bof(0x0010);
    sheet += record(0x0200, p.of_pack('V', 0) + p.of_pack('V', quint32(texts.size())) + p.of_pack('v', 0) +
                                p.of_pack('v', 1) + p.of_pack('v', 0));
    sheet += cells;
    sheet += record(0x000A, {});

    QTemporaryDir dir;
    const QString path = dir.filePath("strings.xls");
    rt::OleStorage storage;
    ASSERT_EQ(storage.open(path), 0);
    rt::OleStream stream;
    ASSERT_EQ(stream.open(storage, "Workbook"), 0);
    n_xls_data buffer;
    buffer.of_append(globals);
    buffer.of_append(sheet);
    ASSERT_EQ(buffer.of_write(stream), 1);
    stream.close();
    ASSERT_EQ(storage.close(), 0);

    QString error;
    const QStringList got = xlstest::xlrdCells(path, 0, &error);
    ASSERT_EQ(got.size(), texts.size()) << error.toStdString();
    for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(got[i], QStringLiteral("%1,0:%2").arg(i).arg(texts[i])) << i;
}
