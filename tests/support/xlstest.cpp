/*
 * Implements the test helpers: byte conversions (hex, UTF-16LE, little-endian reads), splitting a
 * BIFF byte run into records, a message-box recorder, an in-memory stream, and wrappers around
 * outside readers. Every Python reader goes through runPython, which starts /usr/bin/python3 -c
 * with the script and its arguments, bounds each wait by support::wait_ms and hands back standard
 * output only after a normal exit with code 0. libreOfficeCsv runs soffice on its own with a
 * profile in a temporary folder, then reads one CSV per input file from that folder.
 */
#include "xlstest.h"
#include "waits.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QStringList>

namespace xlstest {

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray unhex(const QString &digits)
{
    QString clean = digits;
    // Removing whitespace and commas lets a test paste digits grouped as "01 02,\n03" and get the
    // bytes 01 02 03.
    clean.remove(QRegularExpression(QStringLiteral("[\\s,]")));
    return QByteArray::fromHex(clean.toLatin1());
}

QByteArray utf16(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    // Each UTF-16 code unit is written low byte first: 'A' (0x0041) gives 41 00; a character
    // outside the BMP arrives as two surrogate units, four bytes.
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    // Each byte is cast to uchar before shifting so that bytes above 0x7F do not sign-extend:
    // bytes 34 12 give 0x1234. `at` and `at + 1` must both lie inside `b`.
    return quint16(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    // Two 16-bit halves, low half first: bytes 78 56 34 12 give 0x12345678; four bytes from `at`
    // must exist.
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

QList<Record> records(const QByteArray &stream, bool *complete)
{
    QList<Record> out;
    qsizetype at = 0;
    // A record is a 4-byte header (id, then body length, both little-endian) followed by its body:
    // bytes 09 08 02 00 AA BB give id 0x0809 and body AA BB, and `at` advances by 6.
    while (at + 4 <= stream.size()) {
        const quint16 len = u16(stream, at + 2);
        // A body that would run past the end stops the split, and that record is not returned.
        if (at + 4 + len > stream.size()) break;
        out.append({u16(stream, at), stream.mid(at + 4, len)});
        at += 4 + len;
    }
    // True only when the records used up every byte; 1 to 3 trailing bytes or a cut-off body leave
    // it false, and an empty stream counts as complete.
    if (complete) *complete = at == stream.size();
    return out;
}

BoxRecorder::BoxRecorder(int answer)
{
    // The handler it replaces is kept for the destructor to put back; while installed, every box
    // is appended to boxes_ and answered with `answer`.
    previous_ = rt::setMessageBoxHandler(
        [this, answer](const QString &title, const QString &text, rt::Icon icon, rt::Buttons buttons, int) {
            boxes_.append({title, text, icon, buttons});
            return answer;
        });
}

BoxRecorder::~BoxRecorder()
{
    rt::setMessageBoxHandler(previous_);
}

qint64 MemoryStream::write(const QByteArray &data)
{
    // A failing stream returns -1 and keeps nothing, so all() holds only accepted writes.
    if (fail) return -1;
    writes.append(data);
    return data.size();
}

QByteArray MemoryStream::all() const
{
    QByteArray out;
    for (const auto &w : writes) out += w;
    return out;
}

namespace {

constexpr const char *Python = "/usr/bin/python3";
// How long a reader script may run: xlrd reads a sheet of 65536 rows in under a second here; the
// bound is the one a LibreOffice conversion of the tests gets, so that only a reader that hangs
// runs out of it, on a machine several times slower too.
constexpr int kReaderWaitMs = 300000;

bool runPython(const QString &script, const QStringList &args, QByteArray *out, QString *error)
{
    QProcess p;
    p.start(QString::fromLatin1(Python), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForStarted(support::wait_ms(30000))) {
        if (error) *error = QStringLiteral("cannot start %1").arg(QString::fromLatin1(Python));
        return false;
    }
    // Closing standard input at once means a script that reads it sees its end instead of waiting.
    p.closeWriteChannel();
    // The output is gathered while the script runs, so that a full pipe never holds it up.
    const int bound = support::wait_ms(kReaderWaitMs);
    // waitForFinished returns false for a process that is no longer running, so without the state
    // check a script that already ended would be taken for one that hung.
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(bound)) {
        // The killed process is reaped under a short bound so its error output can still go into
        // the message; with a factor of 10 the message reports 3000 s.
        p.kill();
        p.waitForFinished(support::wait_ms(30000));
        if (error)
            *error = QStringLiteral("%1 did not end within %2 s and was killed; its error output:\n%3")
                         .arg(QString::fromLatin1(Python))
                         .arg(bound / 1000)
                         .arg(QString::fromUtf8(p.readAllStandardError()));
        return false;
    }
    const QByteArray data = p.readAllStandardOutput();
    // A crash or a non-zero exit, such as a failed import, counts as failure, and *out is left as
    // it was.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    *out = data;
    return true;
}

} // namespace

std::optional<QByteArray> python(const QString &script, const QStringList &args, QString *error)
{
    QByteArray out;
    if (!runPython(script, args, &out, error)) return std::nullopt;
    return out;
}

bool havePythonModule(const QString &module)
{
    QByteArray out;
    // The import is the whole script: a failure to start, a failed import or a timeout all answer
    // false.
    return runPython(QStringLiteral("import ") + module, {}, &out, nullptr);
}

bool haveOlefile()
{
    return havePythonModule(QStringLiteral("olefile"));
}

QStringList xlrdCells(const QString &path, int sheet, QString *error)
{
    // Cells come out row by row, empty ones skipped, encoded as UTF-8 bytes so the output does not
    // depend on the locale of standard output; xlrd gives numbers as floats, so a 1 in the first
    // cell reads "0,0:1.0".
    static const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(int(sys.argv[2]))\n"
        "for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "        if s.cell_type(r, c) != xlrd.XL_CELL_EMPTY:\n"
        "            sys.stdout.buffer.write(('%d,%d:%s\\n' % (r, c, s.cell_value(r, c))).encode('utf-8'))\n");
    QByteArray out;
    // On failure the empty list is returned, the same as for a sheet without cells; only *error
    // tells them apart.
    if (!runPython(script, {path, QString::number(sheet)}, &out, error)) return {};
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}

std::optional<QByteArray> olefileStream(const QString &path, const QString &stream, QString *error)
{
    // raise_defects=DEFECT_INCORRECT makes olefile raise on an incorrect structure instead of only
    // noting it, so a malformed file fails the read.
    static const QString script = QStringLiteral(
        "import sys, olefile\n"
        "ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
        "sys.stdout.buffer.write(ole.openstream(sys.argv[2]).read())\n");
    QByteArray out;
    if (!runPython(script, {path, stream}, &out, error)) return std::nullopt;
    return out;
}

QStringList olefileStreams(const QString &path, QString *error)
{
    static const QString script = QStringLiteral(
        "import sys, olefile\n"
        "ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
        "print('\\n'.join(sorted('/'.join(e) for e in ole.listdir())))\n");
    QByteArray out;
    if (!runPython(script, {path}, &out, error)) return {};
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}

std::optional<QStringList> libreOfficeCsv(const QStringList &files, QString *error)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        if (error) *error = QStringLiteral("LibreOffice (soffice) is not installed");
        return std::nullopt;
    }
    // The temporary folder, profile and CSV files included, is removed when `home` goes out of
    // scope, after the CSV text has been read.
    QTemporaryDir home;
    const QString out = home.filePath(QStringLiteral("csv"));
    QProcess lo;
    // Merging the channels puts LibreOffice's error output into `said` as well.
    lo.setProcessChannelMode(QProcess::MergedChannels);
    lo.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + home.filePath(QStringLiteral("profile")),
                                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                  QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), out}
                          + files);
    const bool finished = lo.waitForFinished(support::wait_ms(300000));
    const QString said = QString::fromLocal8Bit(lo.readAll());
    QStringList csv;
    for (const QString &file : files) {
        // LibreOffice names each output after the input's complete base name: "dir/a.b.xls" is
        // read back as "a.b.csv".
        QFile f(out + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
        // The first file without a CSV ends the call with nullopt, dropping those already read; a
        // run that did not finish fails on the first file.
        if (!finished || !f.open(QIODevice::ReadOnly)) {
            if (error) *error = (finished ? QString() : QStringLiteral("LibreOffice did not finish\n")) + file + u'\n' + said;
            return std::nullopt;
        }
        csv << QString::fromUtf8(f.readAll());
    }
    return csv;
}

} // namespace xlstest
