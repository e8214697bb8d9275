#pragma once
// Helpers shared by the spreadsheet writer tests: hex strings, UTF-16 bytes, record
// splitting, recorded message boxes, a stream double and an independent reader of compound
// files (python3-olefile).
#include "runtime/compoundfile.h"
#include "runtime/messagebox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace xlstest {

// "34 12" style: upper-case pairs separated by single blanks.
QString hex(const QByteArray &bytes);
// Bytes from hex digits; blanks, commas and line breaks between the pairs are ignored.
QByteArray unhex(const QString &digits);
// UTF-16LE bytes of a text (two bytes per unit, no terminator).
QByteArray utf16(const QString &text);
// Little-endian numbers read from a byte string.
quint16 u16(const QByteArray &b, qsizetype at);
quint32 u32(const QByteArray &b, qsizetype at);

// One BIFF record: its id and its body (without the 4-byte header).
struct Record {
    quint16 id = 0;
    QByteArray data;
};
// Splits a run of records; stops at a header that does not fit (the rest is ignored and
// *complete is set false when given).
QList<Record> records(const QByteArray &stream, bool *complete = nullptr);

// Records every message box while it lives and answers each with `answer` (1 = the first
// button); restores the previous handler afterwards.
class BoxRecorder {
public:
    struct Box {
        QString title, text;
        rt::Icon icon;
        rt::Buttons buttons;
    };
    explicit BoxRecorder(int answer = 1);
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;
    const QList<Box> &boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }
private:
    QList<Box> boxes_;
    rt::MessageBoxHandler previous_;
};

// A stream that keeps what it is given, one entry per write call, and can be told to fail.
class MemoryStream : public rt::OleStream {
public:
    qint64 write(const QByteArray &data) override;
    QList<QByteArray> writes;
    bool fail = false;   // every write reports failure and keeps nothing
    QByteArray all() const;
};

// Runs a script with /usr/bin/python3 (Debian's modules: olefile, xlrd); its standard
// output, or nullopt when it failed (*error then holds its error output).
std::optional<QByteArray> python(const QString &script, const QStringList &args, QString *error = nullptr);
// True when /usr/bin/python3 can import the module (e.g. "olefile", "xlrd").
bool havePythonModule(const QString &module);
// The cells of a sheet as xlrd reads them, one "row,col:value" line each (values as str()).
QStringList xlrdCells(const QString &path, int sheet = 0, QString *error = nullptr);

// The first sheet of each workbook as LibreOffice shows it, converted to UTF-8 CSV text, one
// entry a file in the files' order; nullopt without LibreOffice (*error then says so) or when a
// file was not converted (*error holds LibreOffice's output). LibreOffice runs with a profile
// of its own in a temporary folder.
std::optional<QStringList> libreOfficeCsv(const QStringList &files, QString *error = nullptr);

// True when /usr/bin/python3 can import olefile (the Debian package python3-olefile).
bool haveOlefile();
// The stream's bytes as olefile reads them from the compound file; nullopt when the file
// cannot be read or has no such stream (*error says why).
std::optional<QByteArray> olefileStream(const QString &path, const QString &stream, QString *error = nullptr);
// The names of the streams olefile lists, "/"-joined paths, sorted.
QStringList olefileStreams(const QString &path, QString *error = nullptr);

} // namespace xlstest
