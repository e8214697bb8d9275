#pragma once
// A BIFF8 sheet on a small stand-in workbook, for the record tests of the worksheet: the
// workbook keeps the real XF registry of the foundation, hands out real BIFF8 formats and
// numbers shared strings in order of first use. The sheet's records are read back through a
// stream that keeps what it is given.
#include "export/biff8/n_xls_format_v97.h"
#include "export/biff8/n_xls_worksheet_v97.h"
#include "export/xlsbase/n_xls_workbook.h"
#include "runtime/compoundfile.h"
#include "runtime/messagebox.h"
#include "support/xlstest.h"
#include "biff8_bytes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wstest {

using biff8test::hex;
using xlstest::utf16;

class TestBook : public n_xls_workbook {
public:
    TestBook() { ii_biff_version = 0x0600; }
    quint32 ue_add_unicode(const QByteArray &ab_string) override
    {
        ++total;
        auto it = strings.constFind(ab_string);
        if (it != strings.constEnd())
            return *it;
        const quint32 index = quint32(strings.size());
        strings.insert(ab_string, index);
        return index;
    }
    n_xls_format *of_add_format() override
    {
        return of_keep_format(std::make_unique<n_xls_format_v97>());
    }
    QHash<QByteArray, quint32> strings;
    int total = 0;
};

// Keeps every byte written to it.
class CaptureStream : public xlstest::MemoryStream {
public:
    QByteArray bytes() const { return all(); }
};

struct Rec {
    quint16 id;
    QByteArray bytes;   // the whole record, header included
};

inline QList<Rec> split(const QByteArray &stream)
{
    QList<Rec> out;
    int at = 0;
    while (at + 4 <= stream.size()) {
        const quint16 id = quint16(quint8(stream[at]) | (quint8(stream[at + 1]) << 8));
        const int len = quint8(stream[at + 2]) | (quint8(stream[at + 3]) << 8);
        out.append({id, stream.mid(at, 4 + len)});
        at += 4 + len;
    }
    return out;
}

class SheetTest : public ::testing::Test {
protected:
    SheetTest()
    {
        // The default and hyperlink formats come first, as in a real workbook.
        defaultFormat = book.of_add_format();
        book.of_reg_format(defaultFormat);
        urlFormat = book.of_add_format();
        urlFormat->of_set_underline(1);
        book.of_reg_format(urlFormat);
        sheet.invo_workbook = &book;
        sheet.ii_index = 1;
        sheet.is_worksheetname = QStringLiteral("Sheet1");
        sheet.ib_worksheetname = utf16(sheet.is_worksheetname);
    }

    // Closes the sheet and returns every record of its substream, BOF to EOF.
    QList<Rec> closeSheet()
    {
        sheet.of_close();
        CaptureStream stream;
        sheet.of_write_data(stream);
        written = stream.bytes();
        return split(written);
    }
    // The records of one id, in stream order.
    QList<QByteArray> records(quint16 id)
    {
        if (closed.isEmpty())
            closed = closeSheet();
        QList<QByteArray> out;
        for (const Rec &r : closed)
            if (r.id == id)
                out.append(r.bytes);
        return out;
    }
    std::string one(quint16 id)
    {
        const QList<QByteArray> all = records(id);
        return all.size() == 1 ? hex(all.first()) : std::string("count ") + std::to_string(all.size());
    }
    std::vector<quint16> ids()
    {
        if (closed.isEmpty())
            closed = closeSheet();
        std::vector<quint16> out;
        for (const Rec &r : closed)
            out.push_back(r.id);
        return out;
    }
    n_xls_format *newFormat()
    {
        return book.of_add_format();
    }

    TestBook book;
    n_xls_worksheet_v97 sheet;
    n_xls_format *defaultFormat = nullptr;
    n_xls_format *urlFormat = nullptr;
    const QList<xlstest::BoxRecorder::Box> &boxes() const { return recorder.boxes(); }

    xlstest::BoxRecorder recorder;
    QList<Rec> closed;
    QByteArray written;
};

} // namespace wstest
