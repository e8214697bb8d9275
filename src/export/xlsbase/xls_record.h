#pragma once
// Building one spreadsheet record: its 4-byte header (id, body length) and its fields, each
// packed little-endian, in the order they stand in the file. Every writer builds its records
// with Record, so a record's bytes read top to bottom like its layout table.
//
//   Record(0x0042, 2).v(1200).data()   // CODEPAGE: 42 00 02 00 B0 04
#include <QByteArray>
#include <cstring>
#include <memory>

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
    // 64 bytes, the cells among them, are built without touching the heap, each field written
    // straight into place (a sheet builds one record a cell).
    Record(quint16 id, quint16 bodyLength)
    {
        reserve(4 + qsizetype(bodyLength));
        v(id);
        v(bodyLength);
    }
    Record(const Record &other) { assign(other); }
    Record &operator=(const Record &other)
    {
        if (this != &other) {
            m_size = 0;
            assign(other);
        }
        return *this;
    }
    Record &v(quint32 value)   // 2 bytes, the value's low 16 bits
    {
        put16(grow(2), value);
        return *this;
    }
    Record &V(quint32 value)   // 4 bytes
    {
        put32(grow(4), value);
        return *this;
    }
    Record &C(quint32 value)   // 1 byte, the value's low 8 bits
    {
        *grow(1) = char(value & 0xFF);
        return *this;
    }
    Record &d(double value)    // IEEE 754 double, little-endian
    {
        putDouble(grow(8), value);
        return *this;
    }
    Record &bytes(const QByteArray &raw)
    {
        if (!raw.isEmpty())
            std::memcpy(grow(raw.size()), raw.constData(), size_t(raw.size()));
        return *this;
    }
    const char *constData() const { return m_data; }
    qsizetype size() const { return m_size; }
    QByteArray data() const { return QByteArray(m_data, m_size); }

private:
    char *grow(qsizetype n)
    {
        if (m_size + n > m_capacity)
            enlarge(m_size + n);
        char *at = m_data + m_size;
        m_size += n;
        return at;
    }
    void reserve(qsizetype n)
    {
        if (n > m_capacity)
            enlarge(n);
    }
    void enlarge(qsizetype need)
    {
        const qsizetype capacity = qMax(need, 2 * m_capacity);
        auto heap = std::make_unique<char[]>(size_t(capacity));
        if (m_size > 0)
            std::memcpy(heap.get(), m_data, size_t(m_size));
        m_heap = std::move(heap);
        m_data = m_heap.get();
        m_capacity = capacity;
    }
    void assign(const Record &other)
    {
        reserve(other.m_size);
        if (other.m_size > 0)
            std::memcpy(m_data, other.m_data, size_t(other.m_size));
        m_size = other.m_size;
    }

    char m_small[64];
    std::unique_ptr<char[]> m_heap;
    char *m_data = m_small;
    qsizetype m_size = 0;
    qsizetype m_capacity = sizeof m_small;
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
