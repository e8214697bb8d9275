#pragma once
// What the BIFF5 tests share: a real BIFF5 workbook whose globals and stream bytes can be read
// back, and its first sheet's records after the sheet was closed.
#include "export/biff5/n_xls_format_v5.h"
#include "export/biff5/n_xls_workbook_v5.h"
#include "export/biff5/n_xls_worksheet_v5.h"
#include "support/workbook_globals.h"
#include "support/xlstest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace biff5test {

inline std::string hex(const QByteArray &bytes)
{
    return xlstest::hex(bytes).toStdString();
}

// A workbook whose stream bytes are kept in `stream` instead of a file's.
class Book : public n_xls_workbook_v5 {
public:
    QByteArray stream;

protected:
    std::unique_ptr<rt::OleStream> of_new_stream() override
    {
        return std::make_unique<Copy>(stream);
    }

private:
    class Copy : public rt::OleStream {
    public:
        explicit Copy(QByteArray &copy) : copy_(copy) {}
        qint64 write(const QByteArray &data) override
        {
            const qint64 n = OleStream::write(data);
            if (n > 0)
                copy_ += data;
            return n;
        }

    private:
        QByteArray &copy_;
    };
};

using xlstest::appended_by;
using xlstest::globals;

// Whole records (header included) of a run of bytes, in order.
inline QList<QByteArray> split(const QByteArray &bytes)
{
    QList<QByteArray> out;
    qsizetype at = 0;
    while (at + 4 <= bytes.size()) {
        const qsizetype len = quint8(bytes[at + 2]) | (quint8(bytes[at + 3]) << 8);
        out.append(bytes.mid(at, 4 + len));
        at += 4 + len;
    }
    return out;
}

inline quint16 id_of(const QByteArray &record)
{
    return quint16(quint8(record[0]) | (quint8(record[1]) << 8));
}

// A workbook with the default and hyperlink formats registered as of_create registers them,
// without a file, and one sheet.
class SheetTest : public ::testing::Test {
protected:
    SheetTest()
    {
        book.of_create(QString());   // registers the two formats; no file is opened
        boxes.clear();
        sheet = static_cast<n_xls_worksheet_v5 *>(book.of_add_worksheet(QStringLiteral("Sheet1")));
    }

    // The sheet's records, BOF to EOF, after its close.
    QList<QByteArray> closeSheet()
    {
        sheet->of_close();
        xlstest::MemoryStream stream;
        sheet->of_write_data(stream);
        return split(stream.all());
    }

    QList<QByteArray> records(quint16 id)
    {
        if (closed.isEmpty())
            closed = closeSheet();
        QList<QByteArray> out;
        for (const QByteArray &r : closed)
            if (id_of(r) == id)
                out.append(r);
        return out;
    }

    std::string one(quint16 id)
    {
        const QList<QByteArray> all = records(id);
        return all.size() == 1 ? hex(all.first()) : "count " + std::to_string(all.size());
    }

    xlstest::BoxRecorder boxes;
    n_xls_workbook_v5 book;
    n_xls_worksheet_v5 *sheet = nullptr;
    QList<QByteArray> closed;
};

} // namespace biff5test
