#include "runtime/dbplace.h"

#include "runtime/dbheader.h"
#include "runtime/fileops.h"
#include "runtime/pagewriter.h"

#include <QtEndian>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::dbfile {

using namespace fileops;

namespace {

quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + at);
}

// The mark that begins the header of a rollback journal SQLite will play: it writes it only
// once the pages the save replaces are safe in the journal, before the first of them changes in
// the database file.
const QByteArray &rollbackJournalMark()
{
    static const QByteArray mark("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return mark;
}

} // namespace

bool standsAt(const QString &path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

bool journalBeside(const QString &database)
{
    return std::any_of(std::begin(kJournals), std::end(kJournals),
                       [&](const char *suffix) { return standsAt(database + QLatin1String(suffix)); });
}

QByteArray headerOfFile(const QString &path, qint64 *length, qsizetype size)
{
    *length = -1;
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    const QByteArray header = headerOf(fd, size);
    struct stat st {};
    *length = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
    ::close(fd);
    return header;
}

qint64 journalOriginalBytes(const QString &path)
{
    qint64 length = 0;
    const QByteArray header = headerOfFile(path, &length, 28);
    if (header.size() < 28 || !header.startsWith(rollbackJournalMark())) return 0;
    return qint64(bigEndian32(header, 16)) * bigEndian32(header, 24);
}

bool journalPuttingPagesBack(const QString &database)
{
    qint64 length = 0;
    if (headerOfFile(database + QStringLiteral("-journal"), &length, 8) == rollbackJournalMark()) return true;
    // A log's header (32 bytes: its mark, version, page size, ...), then frames of a 24-byte
    // header and a page each.
    const QByteArray wal = headerOfFile(database + QStringLiteral("-wal"), &length, 32);
    if (wal.size() < 32) return false;
    const quint32 mark = bigEndian32(wal, 0);
    const qint64 pageSize = bigEndian32(wal, 8);
    return (mark == 0x377f0682 || mark == 0x377f0683) && length >= 32 + 24 + pageSize;
}

Place placeOf(const QByteArray &header, qint64 size, bool pagesBesideIt)
{
    if (size == 0) return Place::Empty;
    // A file that cannot be read (size -1) is one no program reads: it is kept as it stands.
    const DatabaseHeader read(header);
    if (!read.writable()) return Place::Unreadable;
    // SQLite counts the file's pages by its length, a part of a page at its end as a page (it
    // reads the missing bytes as zeros), and refuses the file only when its header counts more.
    const qint64 counted = read.countedBytes();
    const qint64 pageSize = read.pageSize();
    const qint64 pagesInFile = (size + pageSize - 1) / pageSize;
    return counted == 0 || pagesInFile * pageSize >= counted || pagesBesideIt ? Place::Database : Place::Unreadable;
}

Place lookAt(const QString &database)
{
    if (!standsAt(database)) return Place::Missing;
    qint64 size = 0;
    const QByteArray header = headerOfFile(database, &size, DatabaseHeader::kSize);
    return placeOf(header, size, journalPuttingPagesBack(database));
}

Place lookThrough(sqlite3 *db, const QString &database)
{
    if (fileHasMoved(db)) return Place::Missing;
    const qint64 size = sizeThrough(db);
    if (size < 0) return Place::Unreadable;
    return placeOf(headerThrough(db), size, journalPuttingPagesBack(database));
}

} // namespace rt::dbfile
