// The record buffer: chunks of 4048 bytes, replayed in order into the workbook stream.
#include "export/xlsbase/n_xls_data.h"
#include "support/xlstest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fills n bytes with the pattern (i * 7 + seed) & 0xFF, so pieces made with different seeds differ
// and a piece replayed out of order or twice fails the byte comparison; for example, seed 1 gives
// 1, 8, 15, and so on.
QByteArray bytes(qsizetype n, int seed)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

// One entry per write call the stream received, so the list shows how the buffer cut its bytes
// into chunks.
QList<qsizetype> chunkSizes(const xlstest::MemoryStream &s)
{
    QList<qsizetype> out;
    for (const auto &w : s.writes) out.append(w.size());
    return out;
}

} // namespace

// A chunk holds 4048 bytes, and appends spill over into new chunks. For "4000 then 100", 48 bytes
// of the second append complete the first chunk and the other 52 open the second; 10000 bytes
// split into 4048 + 4048 + 1904.
TEST(RecordBuffer, ChunksForAppendPatterns)
{
    struct Case { const char *what; QList<qsizetype> appends; QList<qsizetype> chunks; };
    const QList<Case> cases = {
        {"nothing", {}, {}},
        {"empty appends open no chunk", {0, 0}, {}},
        {"exactly one chunk", {4048}, {4048}},
        {"one byte after a full chunk", {4048, 1}, {4048, 1}},
        {"two halves fill the first chunk", {2024, 2024}, {4048}},
        {"a third append opens the second", {2024, 2024, 5}, {4048, 5}},
        {"10000 bytes at once", {10000}, {4048, 4048, 1904}},
        {"10000 bytes in pieces", {1, 4047, 3000, 0, 2952}, {4048, 4048, 1904}},
        {"4000 then 100", {4000, 100}, {4048, 52}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        n_xls_data buffer;
        QByteArray all;
        // The seed goes up with each append, so every piece of a case has its own byte pattern.
        int seed = 0;
        for (qsizetype n : c.appends) {
            const QByteArray piece = bytes(n, ++seed);
            all += piece;
            EXPECT_EQ(buffer.of_append(piece), 1);
        }
        // il_count counts the chunks opened, and zero-length appends open none.
        EXPECT_EQ(buffer.il_count, quint32(c.chunks.size()));
        xlstest::MemoryStream stream;
        EXPECT_EQ(buffer.of_write(stream), 1);
        EXPECT_EQ(chunkSizes(stream), c.chunks);
        EXPECT_TRUE(stream.all() == all);
        // of_write releases the chunks once they have been replayed.
        EXPECT_TRUE(buffer.ib_arr.isEmpty());
    }
}

// A buffer that keeps only its last chunks in memory writes the same chunks as one that keeps
// them all, also when no temporary file can be made for the others.
TEST(RecordBuffer, ChunksWaitingOnDiskReachTheStreamUnchanged)
{
    struct Case { const char *what; QByteArray tmpdir; };
    QTemporaryDir dir;
    const Case cases[] = {{"a temporary folder", dir.path().toLocal8Bit()},
                          {"no temporary folder", dir.filePath("missing").toLocal8Bit()}};
    // The cases change TMPDIR for the whole process, so its earlier value, or its absence, is
    // restored after the loop.
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("TMPDIR", c.tmpdir);
        n_xls_data kept, spooled;
        // Only this buffer gets a spool limit; the other keeps every chunk and sets the chunking
        // the spooled one must match.
        spooled.of_spool_after(2);
        QByteArray all;
        for (int i = 0; i < 40; ++i) {
            // Sizes grow by 37 per piece: 40 pieces make 68860 bytes, which is 17 full chunks
            // (68816) plus 44 bytes.
            const QByteArray piece = bytes(1000 + 37 * i, i);
            all += piece;
            kept.of_append(piece);
            spooled.of_append(piece);
        }
        xlstest::MemoryStream a, b;
        EXPECT_EQ(kept.of_write(a), 1);
        EXPECT_EQ(spooled.of_write(b), 1);
        EXPECT_EQ(chunkSizes(b), chunkSizes(a));
        EXPECT_TRUE(b.all() == all);
    }
    if (hadTmp)
        qputenv("TMPDIR", oldTmp);
    else
        qunsetenv("TMPDIR");
}

// Replaced ranges reach the stream in place of the bytes appended there, longer or shorter,
// at the start, across a chunk's end, at the very end, and in chunks waiting on disk.
TEST(RecordBuffer, ReplacedRangesReachTheStreamInPlaceOfTheirBytes)
{
    // offset and length pick the appended bytes to drop, and bytes is how many 'R' bytes take
    // their place.
    struct Range { quint64 offset; qsizetype length; int bytes; };
    struct Case { const char *what; quint32 spoolAfter; std::vector<Range> ranges; };
    const Case cases[] = {
        {"none", 0, {}},
        {"the first bytes, longer", 0, {{0, 3, 9}}},
        {"across a chunk's end, shorter", 0, {{4040, 20, 2}}},
        {"two in one chunk, then the last bytes", 0, {{100, 10, 10}, {200, 1, 0}, {11999, 1, 4}}},
        {"in chunks on disk", 1, {{5, 5, 7}, {4047, 2, 1}, {9000, 3000, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        n_xls_data buffer;
        buffer.of_spool_after(c.spoolAfter);
        const QByteArray appended = bytes(12000, 5);
        // Twelve appends of 1000 bytes give chunks of 4048, 4048 and 3904.
        for (qsizetype at = 0; at < appended.size(); at += 1000) buffer.of_append(appended.mid(at, 1000));
        EXPECT_EQ(buffer.of_size(), 12000u);
        QByteArray expected;
        qsizetype done = 0;
        // The expected stream copies the untouched bytes since the previous range, then the
        // replacement. This only works for ranges given in rising, non-overlapping order; for
        // example, {4040, 20, 2} keeps bytes 0 to 4039, writes "RR", and resumes at 4060.
        for (const Range &r : c.ranges) {
            const QByteArray swapped(r.bytes, 'R');
            buffer.of_replace(r.offset, r.length, swapped);
            expected += appended.mid(done, qsizetype(r.offset) - done) + swapped;
            done = qsizetype(r.offset) + r.length;
        }
        expected += appended.mid(done);
        xlstest::MemoryStream stream;
        EXPECT_EQ(buffer.of_write(stream), 1);
        EXPECT_TRUE(stream.all() == expected);
    }
}

TEST(RecordBuffer, NullAppendLeavesTheBufferNew)
{
    n_xls_data buffer;
    EXPECT_EQ(buffer.of_append(QByteArray()), 1);
    EXPECT_EQ(buffer.il_count, 0u);
    // A new buffer reports a full chunk's 4048 as its current size, and a null append leaves that
    // unchanged.
    EXPECT_EQ(buffer.ii_current_size, 4048);
}

TEST(RecordBuffer, AFailedStreamWriteIsReported)
{
    n_xls_data buffer;
    buffer.of_append(bytes(9000, 1));
    xlstest::MemoryStream stream;
    stream.fail = true;
    // A failing stream makes of_write return -1 rather than 1.
    EXPECT_EQ(buffer.of_write(stream), -1);
    EXPECT_TRUE(buffer.ib_arr.isEmpty());   // released either way
}

TEST(RecordBuffer, AStreamOfAClosedStorageRefusesTheBytes)
{
    QTemporaryDir dir;
    rt::OleStorage storage;
    ASSERT_EQ(storage.open(dir.filePath("book.xls")), 0);
    rt::OleStream stream;
    ASSERT_EQ(stream.open(storage, "Workbook"), 0);
    n_xls_data written, late;
    written.of_append(bytes(5000, 2));
    late.of_append(bytes(10, 3));
    EXPECT_EQ(written.of_write(stream), 1);
    // After the storage is closed, its stream refuses further writes, and of_write reports -1.
    ASSERT_EQ(storage.close(), 0);
    EXPECT_EQ(late.of_write(stream), -1);
}
