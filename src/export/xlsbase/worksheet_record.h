#pragma once
// The sheet writers' helpers: the record builder every writer shares, the BIFF8 BOF record
// that opens its globals and every sheet, the refusal box and the readers of little-endian
// fields.
// A record is always built whole, its 4-byte header (id, body length) first, before it goes
// to one of the sheet's buffers.
#include "export/xlsbase/xls_record.h"
#include "runtime/messagebox.h"

#include <QByteArray>
#include <QString>

namespace xlsws {

using xls::put16;
using xls::put32;
using xls::putDouble;
using xls::Record;
using xls::withContinues;

// BOF: the file format's version, the substream's type (0x0005 globals, 0x0010 sheet), then
// the build and year of the writing application and its file-history flags.
inline Record bof(quint32 version, quint32 type)
{
    Record r(0x0809, 16);
    r.v(version).v(type).v(0x18AF).v(0x07CD).V(0x00004041).V(0x00000106);
    return r;
}

// The shorter BOF of the BIFF5 workbook: version, type, then the writing application's build
// and year.
inline Record bof5(quint32 version, quint32 type)
{
    return Record(0x0809, 8).v(version).v(type).v(0x096C).v(0x07C9);
}

// A call the sheet refuses: the box "错误" with the reason, and the call returns -1.
inline void refuse(const QString &text)
{
    rt::messagebox(QStringLiteral("错误"), text, rt::Icon::StopSign, rt::Buttons::Ok);
}

inline quint32 get16(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8);
}

inline quint32 get32(const QByteArray &b, int at)
{
    return get16(b, at) | (get16(b, at + 2) << 16);
}

} // namespace xlsws
