#pragma once
// Building one spreadsheet record: its 4-byte header (id, body length) and its fields, each
// packed little-endian, in the order they stand in the file. Every writer builds its records
// with Record, so a record's bytes read top to bottom like its layout table.
//
//   Record(0x0042, 2).v(1200).data()   // CODEPAGE: 42 00 02 00 B0 04
#include <QByteArray>
#include <QVarLengthArray>
#include <cstring>

namespace xls {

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

class Record {
public:
    // The header with the body length the caller states; the fields follow. Records of up to
    // 64 bytes, the cells among them, are built without touching the heap.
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
    Record &C(quint32 value)   // 1 byte, the value's low 8 bits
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
        m_bytes.append(raw.constData(), raw.size());
        return *this;
    }
    const char *constData() const { return m_bytes.constData(); }
    qsizetype size() const { return m_bytes.size(); }
    QByteArray data() const { return QByteArray(m_bytes.constData(), m_bytes.size()); }

private:
    QVarLengthArray<char, 64> m_bytes;
};

// A record longer than `limit` bytes (header included) split for the stream: the first `limit`
// bytes keep the record's own id with a body of limit - 4 bytes, the rest follows in CONTINUE
// records of at most `limit` body bytes each. A record that fits comes back as it is. Only
// for records without text: a record that ends in a text goes through withTextContinues.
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

// The number of bytes of UTF-16LE `text`, from byte `from`, that fill at most `room` bytes
// and end between two characters: never after the first half of a surrogate pair. A text
// that goes on in the next record must begin there with a whole character.
inline qsizetype wholeUnits(const QByteArray &text, qsizetype from, qsizetype room)
{
    qsizetype take = qMin(room, text.size() - from) & ~qsizetype(1);
    if (take > 0 && from + take < text.size()) {
        const char16_t last = char16_t(uchar(text[from + take - 2]) | (uchar(text[from + take - 1]) << 8));
        if (last >= 0xD800 && last <= 0xDBFF)
            take -= 2;
    }
    return take;
}

// A record that ends in a text of UTF-16 units (from byte `textAt` of `record` on), split
// for the stream when it is longer than `limit` bytes: each record holds whole characters,
// and each CONTINUE record opens with the flags byte 0x01 (two bytes a character) before the
// rest of the text, as a reader expects of a text that goes on. A record that fits comes
// back as it is.
inline QByteArray withTextContinues(const QByteArray &record, qsizetype textAt, int limit)
{
    if (record.size() <= limit)
        return record;
    QByteArray out;
    qsizetype at = textAt + wholeUnits(record, textAt, limit - textAt);
    out.append(record.constData(), at);
    put16(out.data() + 2, quint32(at - 4));
    while (at < record.size()) {
        const qsizetype take = wholeUnits(record, at, limit - 5);
        char head[5];
        put16(head, 0x003C);
        put16(head + 2, quint32(take + 1));
        head[4] = 0x01;
        out.append(head, 5);
        out.append(record.constData() + at, take);
        at += take;
    }
    return out;
}

} // namespace xls
