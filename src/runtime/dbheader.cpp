/*
 * Reads SQLite's header facts from a file's first bytes, kept up to kSize. pageSize feeds
 * readable, and readable gates writable, walMode and countedBytes, so a short or unmarked header
 * makes each of them false or 0.
 */
#include "runtime/dbheader.h"

#include <QtEndian>

namespace rt {

namespace {
// SQLite's mark at the start of every database file, its zero byte included.
const QByteArray &mark()
{
    static const QByteArray bytes("SQLite format 3", 16);
    return bytes;
}
} // namespace

DatabaseHeader::DatabaseHeader(const QByteArray &bytes) : bytes_(bytes.left(kSize)) {}

bool DatabaseHeader::marked() const { return bytes_.startsWith(mark()); }

quint32 DatabaseHeader::bigEndian32(int at) const
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes_.constData()) + at);
}

quint32 DatabaseHeader::pageSize() const
{
    if (bytes_.size() < kSize) return 0;
    // Bytes 0x10,0x00 give 4096, and 0x00,0x01 give 65536.
    const quint32 size = byte(16) << 8 | byte(17) << 16;   // 1 in the header is 65536
    if (size <= 256 || size > 65536 || (size & (size - 1)) != 0) return 0;
    return size;
}

bool DatabaseHeader::readable() const
{
    const quint32 size = pageSize();
    // A 512-byte page with 32 reserved bytes leaves exactly 480 and passes; 33 reserved is
    // refused.
    return marked() && size != 0 && size - byte(20) >= 480 && byte(21) == 64 && byte(22) == 32 && byte(23) == 32
           && byte(19) <= 2;
}

bool DatabaseHeader::writable() const { return readable() && byte(18) <= 2; }

bool DatabaseHeader::walMode() const { return readable() && byte(19) == 2; }

quint32 DatabaseHeader::changeCounter() const { return bytes_.size() < kSize ? 0 : bigEndian32(24); }

qint64 DatabaseHeader::countedBytes() const
{
    // With the counter matching, a 4096-byte page size and 10 counted pages give 40960.
    if (!readable() || bigEndian32(24) != bigEndian32(92)) return 0;
    return qint64(pageSize()) * bigEndian32(28);
}

} // namespace rt
