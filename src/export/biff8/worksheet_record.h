#pragma once
// Little-endian record building for the BIFF8 worksheet. A record is always built whole, its
// 4-byte header (id, body length) first, before it goes to one of the sheet's buffers.
#include <QByteArray>
#include <cstring>

namespace biff8ws {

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
        char b[2] = {char(value & 0xFF), char((value >> 8) & 0xFF)};
        m_bytes.append(b, 2);
        return *this;
    }
    Record &V(quint32 value)   // 4 bytes
    {
        char b[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                     char((value >> 24) & 0xFF)};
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
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = char((bits >> (8 * i)) & 0xFF);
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

inline quint32 get16(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8);
}

inline quint32 get32(const QByteArray &b, int at)
{
    return get16(b, at) | (get16(b, at + 2) << 16);
}

} // namespace biff8ws
