#pragma once
// What the workbook tests share: the globals appended so far, a workbook whose stream bytes
// can be read back, and a record walker that keeps each record's position.
#include "export/biff8/n_xls_workbook_v97.h"
#include "support/workbook_globals.h"
#include "support/xlstest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace biff8test {

using xlstest::BoxRecorder;
using xlstest::u32;

using xlstest::appended_by;
using xlstest::globals;

// A stream that keeps a copy of what reaches it; it can be told to fail after some bytes.
class CopyingStream : public rt::OleStream {
public:
    CopyingStream(QByteArray &copy, qint64 fail_after) : copy_(copy), fail_after_(fail_after) {}
    qint64 write(const QByteArray &data) override
    {
        if (fail_after_ >= 0 && copy_.size() + data.size() > fail_after_)
            return -1;
        const qint64 n = OleStream::write(data);
        if (n > 0)
            copy_ += data;
        return n;
    }

private:
    QByteArray &copy_;
    qint64 fail_after_;
};

// A workbook whose stream bytes are kept in `stream`; with fail_after >= 0 the stream refuses
// the write that would take it past that many bytes.
class CopyingWorkbook : public n_xls_workbook_v97 {
public:
    QByteArray stream;
    qint64 fail_after = -1;

protected:
    std::unique_ptr<rt::OleStream> of_new_stream() override
    {
        return std::make_unique<CopyingStream>(stream, fail_after);
    }
};

struct Record {
    quint16 id;
    qsizetype offset;   // of the header
    QByteArray body;
};

// The records of a run of BIFF bytes, in order.
inline QList<Record> records(const QByteArray &bytes, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = bytes.size();
    QList<Record> out;
    qsizetype pos = from;
    while (pos + 4 <= to) {
        const auto id = quint16(quint8(bytes[pos]) | quint8(bytes[pos + 1]) << 8);
        const auto len = qsizetype(quint8(bytes[pos + 2]) | quint8(bytes[pos + 3]) << 8);
        out.append({id, pos, bytes.mid(pos + 4, len)});
        pos += 4 + len;
    }
    return out;
}

inline int count_of(const QList<Record> &list, quint16 id)
{
    int n = 0;
    for (const Record &r : list)
        n += r.id == id;
    return n;
}

} // namespace biff8test
