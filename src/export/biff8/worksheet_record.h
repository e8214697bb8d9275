#pragma once
// Little-endian record building for the BIFF8 writer (the CONTINUE framing is shared with the
// workbook), and the worksheet's refusal box. A record is always built whole, its
// 4-byte header (id, body length) first, before it goes to one of the sheet's buffers.
#include "runtime/messagebox.h"

#include <QByteArray>
#include <QString>
#include <cstring>

namespace biff8ws {

inline void put16(char *p, quint32 value)
{
    p[0] = char(value & 0xFF);
    p[1] = char((value >> 8) & 0xFF);
}

inline void put32(char *p, quint32 value)
{
    put16(p, value);
    put16(p + 2, value >> 16);
}

inline void putDouble(char *p, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = char((bits >> (8 * i)) & 0xFF);
}

// A record longer than `limit` bytes (header included) split for the stream: the first `limit`
// bytes keep the record's own id with a body of limit - 4 bytes, the rest follows in CONTINUE
// records of at most `limit` body bytes each. A record that fits comes back as it is.
inline QByteArray withContinues(const QByteArray &record, int limit)
{
    if (record.size() <= limit)
        return record;
    QByteArray out;
    out.reserve(record.size() + 4 * (record.size() / limit + 1));
    out.append(record.constData(), limit);
    put16(out.data() + 2, quint32(limit - 4));
    qsizetype at = limit;
    while (at < record.size()) {
        const int slice = int(qMin<qsizetype>(limit, record.size() - at));
        char head[4];
        put16(head, 0x003C);
        put16(head + 2, quint32(slice));
        out.append(head, 4);
        out.append(record.constData() + at, slice);
        at += slice;
    }
    return out;
}

class Record {
public:
    Record(quint16 id, quint16 bodyLength)
    {
        m_bytes.reserve(4 + bodyLength);
        v(id);
        v(bodyLength);
    }
    Record &v(quint32 value)   // 2 bytes, the value's low 16 bits
    {
        char b[2];
        put16(b, value);
        m_bytes.append(b, 2);
        return *this;
    }
    Record &V(quint32 value)   // 4 bytes
    {
        char b[4];
        put32(b, value);
        m_bytes.append(b, 4);
        return *this;
    }
    Record &C(quint32 value)   // 1 byte
    {
        m_bytes.append(char(value & 0xFF));
        return *this;
    }
    Record &d(double value)    // IEEE 754 double, little-endian
    {
        char b[8];
        putDouble(b, value);
        m_bytes.append(b, 8);
        return *this;
    }
    Record &bytes(const QByteArray &raw)
    {
        m_bytes.append(raw);
        return *this;
    }
    const QByteArray &data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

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

} // namespace biff8ws
