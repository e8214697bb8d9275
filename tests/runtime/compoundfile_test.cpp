/*
 * Tests the compound-file writer by writing streams through rt::OleStorage and rt::OleStream and
 * reading the result back with the independent olefile reader from the xlstest helpers; the
 * fixture skips when that reader is missing. writeCompound follows the call order the writer
 * needs: open the storage, then open, write and close each stream, then close the storage, which
 * is what writes the file. The cases cover sizes on both sides of the 4096-byte mini-stream
 * cut-off and past the DIFAT limit, interleaved and reopened streams, and byte-identical output.
 * They also check that a failed write keeps the old file and leaves no temporary file.
 */
#include "runtime/compoundfile.h"
#include "support/files.h"
#include "support/xlstest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Fills size bytes from a 32-bit state stepped by multiply-add, keeping the top 8 bits each step;
// the same seed always gives the same bytes, so each case has its own data and comparisons are
// exact.
QByteArray pattern(qsizetype size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 24);
    }
    return b;
}

using support::readFile;
using support::writeFile;

struct Stream {
    QString name;
    QByteArray data;
};

// Writes the streams through the storage and stream objects as the workbook does.
int writeCompound(const QString &path, const QList<Stream> &streams, QString *error = nullptr)
{
    // An open failure returns the storage's own negative code; -10 means a stream would not open,
    // and -11 means a write failed.
    rt::OleStorage storage;
    if (int rc = storage.open(path); rc < 0) {
        if (error) *error = storage.errorText();
        return rc;
    }
    for (const auto &s : streams) {
        rt::OleStream stream;
        if (stream.open(storage, s.name) < 0) return -10;
        // Written in pieces of at most 4048 bytes, as the record buffers do.
        for (qsizetype at = 0; at < s.data.size(); at += 4048)
            if (stream.write(s.data.mid(at, 4048)) < 0) {
                if (error) *error = storage.errorText();
                return -11;
            }
        stream.close();
    }
    // The file appears only when the storage closes, so its result is the function's result, and
    // the error text is copied even on success.
    const int rc = storage.close();
    if (error) *error = storage.errorText();
    return rc;
}

class CompoundFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!xlstest::haveOlefile()) GTEST_SKIP() << "/usr/bin/python3 has no olefile (python3-olefile)";
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(CompoundFileTest, StreamsReadBackByteForByteInAnIndependentReader)
{
    // difatSectors is the expected count of DIFAT sectors, read from header offset 72; it defaults
    // to 0.
    struct Case { const char *what; QList<Stream> streams; quint32 difatSectors = 0; };
    // With 512-byte sectors, each FAT sector maps 128 sectors, so the header's 109 FAT slots cover
    // 109 × 128 × 512 = 7,143,424 bytes; 8 MB + 4321 bytes needs 16,393 sectors and so more than
    // 109 FAT sectors, which puts one sector in the DIFAT. 4095 bytes stays below the 4096
    // mini-stream cut-off, and 4096 reaches it.
    const QList<Case> cases = {
        {"1 KB, in the mini stream", {{"Workbook", pattern(1024, 1)}}},
        {"100 KB, in regular sectors", {{"Workbook", pattern(100 * 1024, 2)}}},
        {"over 8 MB, FAT beyond the header's 109 sectors (DIFAT)", {{"Workbook", pattern(8 * 1024 * 1024 + 4321, 3)}}, 1},
        {"several streams across the mini-stream cut-off",
         {{"Book", pattern(4095, 4)}, {"Workbook", pattern(4096, 5)}, {"Empty", QByteArray()},
          {"\x05SummaryInformation", pattern(65, 6)}, {"Tail", pattern(513, 7)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("case.xls"));
        QString error;
        ASSERT_EQ(writeCompound(file, c.streams, &error), 0) << error.toStdString();
        EXPECT_EQ(xlstest::u32(readFile(file).left(76), 72), c.difatSectors);
        QStringList names;
        for (const auto &s : c.streams) names << s.name;
        names.sort();
        // olefile lists the names sorted, so the expected names are sorted too.
        EXPECT_EQ(xlstest::olefileStreams(file, &error), names) << error.toStdString();
        for (const auto &s : c.streams) {
            const auto back = xlstest::olefileStream(file, s.name, &error);
            ASSERT_TRUE(back.has_value()) << error.toStdString();
            EXPECT_EQ(back->size(), s.data.size());
            EXPECT_TRUE(*back == s.data) << s.name.toStdString();
        }
    }
}

// One large stream at a time writes through to the file; another that grows meanwhile waits
// in memory, a stream opened again starts empty, and a stream open through two objects goes
// on writing when one of them closes. Each reads back as last written.
TEST_F(CompoundFileTest, InterleavedAndReopenedStreamsReadBack)
{
    const QString file = path("mixed.xls");
    const QByteArray a = pattern(30000, 21), b = pattern(9000, 22), c = pattern(5000, 23), d = pattern(100, 24);
    rt::OleStorage storage;
    ASSERT_EQ(storage.open(file), 0);
    rt::OleStream first, second;
    auto twin = std::make_unique<rt::OleStream>();
    ASSERT_EQ(first.open(storage, "Workbook"), 0);
    ASSERT_EQ(twin->open(storage, "Workbook"), 0);
    ASSERT_EQ(second.open(storage, "Book"), 0);
    // first writes 30 chunks of 1000 bytes, while second writes only for at 0 to 8000, which is 9
    // chunks, exactly b's 9000 bytes.
    for (qsizetype at = 0; at < 30000; at += 1000) {
        ASSERT_EQ(first.write(a.mid(at, 1000)), 1000);
        if (at < 9000) {
            ASSERT_EQ(second.write(b.mid(at, 1000)), 1000);
        }
        if (at == 10000) twin.reset();   // "Workbook" writes through to the file by now
    }
    first.close();
    second.close();
    rt::OleStream again;
    // Writing c through the reopened stream replaces b; the listing below expects the later
    // spelling "BOOK".
    ASSERT_EQ(again.open(storage, "BOOK"), 0);   // the same stream: names ignore case
    ASSERT_EQ(again.write(c), c.size());
    again.close();
    rt::OleStream small;
    ASSERT_EQ(small.open(storage, "Small"), 0);
    ASSERT_EQ(small.write(d), d.size());
    // small is still open here, and closing the storage must still store its 100 bytes.
    ASSERT_EQ(storage.close(), 0) << storage.errorText().toStdString();

    QString error;
    EXPECT_EQ(xlstest::olefileStreams(file, &error), QStringList({"BOOK", "Small", "Workbook"}))
        << error.toStdString();
    // b is not checked, since the reopen replaced it.
    for (const auto &[name, bytes] : {std::pair{"Workbook", a}, std::pair{"BOOK", c}, std::pair{"Small", d}}) {
        const auto back = xlstest::olefileStream(file, name, &error);
        ASSERT_TRUE(back.has_value()) << error.toStdString();
        EXPECT_TRUE(*back == bytes) << name;
    }
}

TEST_F(CompoundFileTest, SameStreamsGiveTheSameBytes)
{
    const QList<Stream> streams = {{"Workbook", pattern(20000, 8)}, {"Book", pattern(300, 9)}};
    ASSERT_EQ(writeCompound(path("a.xls"), streams), 0);
    ASSERT_EQ(writeCompound(path("b.xls"), streams), 0);
    const QByteArray a = readFile(path("a.xls"));
    // The file is whole 512-byte sectors and starts with the compound-file signature.
    EXPECT_EQ(a.size() % 512, 0);
    EXPECT_EQ(xlstest::hex(a.left(8)), "D0 CF 11 E0 A1 B1 1A E1");
    EXPECT_EQ(xlstest::u16(a, 26), 3);      // version 3
    EXPECT_EQ(xlstest::u16(a, 30), 9);      // 512-byte sectors
    // The same streams give identical bytes, so the writer uses no time, random or path-dependent
    // data.
    EXPECT_TRUE(a == readFile(path("b.xls")));
}

TEST_F(CompoundFileTest, RewritingReplacesTheOldFileWholly)
{
    const QString file = path("out.xls");
    ASSERT_EQ(writeCompound(file, {{"Workbook", pattern(9000, 10)}, {"Old", pattern(10, 11)}}), 0);
    ASSERT_EQ(writeCompound(file, {{"Workbook", pattern(100, 12)}}), 0);
    EXPECT_EQ(xlstest::olefileStreams(file), QStringList{"Workbook"});
    // "Old" is gone from the rewritten file, and the folder holds only the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.xls"});   // no temporary file left
}

// Raises the file-size limit back when the test ends, whatever happens.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The current limit is saved so the destructor can restore it. SIGXFSZ is ignored so that
        // a write over the limit fails with an error the writer can report, rather than ending the
        // process.
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(CompoundFileTest, AFailedWriteKeepsTheOldFileAndIsReported)
{
    const QByteArray old = QByteArrayLiteral("the export of yesterday");
    enum Where { MissingFolder, FullDisk, TargetIsAFolder };
    struct Case { const char *what; Where where; };
    const Case cases[] = {
        {"target folder missing", MissingFolder},
        {"no room left on the medium", FullDisk},
        {"a folder stands where the file should go", TargetIsAFolder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        QString target = work.filePath("report.xls");
        ASSERT_TRUE(writeFile(target, old));
        int rc = 0;
        QString error;
        const QList<Stream> streams = {{"Workbook", pattern(512 * 1024, 13)}};
        switch (c.where) {
        case MissingFolder:
            target = work.filePath("gone/report.xls");
            rc = writeCompound(target, streams, &error);
            EXPECT_FALSE(QFile::exists(target));
            break;
        case FullDisk: {
            // The 64 KB limit is far below the 512 KB stream, so the write fails partway; the
            // destructor lifts the limit at the case's end.
            FileSizeLimit limit(64 * 1024);
            rc = writeCompound(target, streams, &error);
            break;
        }
        case TargetIsAFolder:
            target = work.filePath("folder.xls");
            ASSERT_TRUE(QDir(work.path()).mkdir("folder.xls"));
            rc = writeCompound(target, streams, &error);
            EXPECT_TRUE(QFileInfo(target).isDir());
            break;
        }
        EXPECT_LT(rc, 0);
        EXPECT_FALSE(error.isEmpty());
        // Every case checks the original report.xls, which must still hold the old bytes even when
        // the failing write aimed at that very file.
        EXPECT_EQ(readFile(work.filePath("report.xls")), old);
        // QDir::Files leaves out the "folder.xls" directory, so only report.xls may be listed.
        QStringList left = QDir(work.path()).entryList(QDir::Files);
        EXPECT_EQ(left, QStringList{"report.xls"});   // no temporary file left behind
    }
}

TEST_F(CompoundFileTest, AReadOnlyFolderRefusesTheFileAtOnce)
{
    const QString target = path("report.xls");
    ASSERT_TRUE(writeFile(target, "old"));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // The destructor gives write permission back even when the test skips or an assert returns
    // early, so the temporary folder can still be removed.
    struct Restore {
        QString path;
        ~Restore() { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } restore{dir.path()};
    // A user who can still create a file here, such as a superuser, cannot exercise the refusal,
    // so the probe is removed and the test skipped.
    if (QFile probe(path("probe")); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        GTEST_SKIP() << "the folder stays writable for this user (superuser)";
    }
    rt::OleStorage storage;
    // open itself fails, before any stream is written, and the old content stays.
    EXPECT_LT(storage.open(target), 0);
    EXPECT_FALSE(storage.errorText().isEmpty());
    EXPECT_EQ(readFile(target), "old");
}

TEST(CompoundFileStream, WritesNeedAnOpenStreamOnAnOpenStorage)
{
    QTemporaryDir dir;
    rt::OleStorage storage;
    rt::OleStream stream;
    EXPECT_LT(stream.write("x"), 0);                                  // never opened
    EXPECT_LT(stream.open(storage, "Workbook"), 0);                   // storage not open
    ASSERT_EQ(storage.open(dir.filePath("a.xls")), 0);
    EXPECT_LT(storage.open(dir.filePath("b.xls")), 0);                // one file at a time
    EXPECT_LT(stream.open(storage, "Work:book"), 0);                  // not a stream name
    // 32 characters is one over the 31 a compound-file directory name can hold.
    EXPECT_LT(stream.open(storage, QString(32, u'x')), 0);
    ASSERT_EQ(stream.open(storage, "Workbook"), 0);
    EXPECT_EQ(stream.write("abc"), 3);
    ASSERT_EQ(storage.close(), 0);
    EXPECT_LT(stream.write("def"), 0);                                // storage closed
    // After the storage closes, the stream can neither write nor reopen on it, and a second close
    // fails too.
    EXPECT_LT(stream.open(storage, "Workbook"), 0);
    EXPECT_LT(storage.close(), 0);
}

TEST(CompoundFileStream, AStorageDroppedWithoutClosingWritesNothing)
{
    QTemporaryDir dir;
    {
        rt::OleStorage storage;
        ASSERT_EQ(storage.open(dir.filePath("a.xls")), 0);
        rt::OleStream stream;
        ASSERT_EQ(stream.open(storage, "Workbook"), 0);
        stream.write("abc");
    }
    // Without close the storage leaves no file at all in the folder, not even a temporary one.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
