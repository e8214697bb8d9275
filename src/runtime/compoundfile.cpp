/*
 * Writes a compound file in one pass through a QSaveFile. open() reserves a blank header sector.
 * Each OleStream write goes through append(), which holds the bytes or writes them through.
 * close() places what is still held, lays out the mini stream, MiniFAT, directory, FAT and DIFAT,
 * then seeks back to write the header and commits. sectors_ counts the stream sectors placed so
 * far, so the order of placement fixes every sector number. failed_ latches the first write
 * failure, after which every put() does nothing and close() cancels the save.
 */
#include "runtime/compoundfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <numeric>

namespace rt {

namespace {

constexpr quint32 SectorSize = 512;
constexpr quint32 MiniSectorSize = 64;
constexpr quint32 MiniCutoff = 4096;
constexpr quint32 EntriesPerSector = SectorSize / 4;   // FAT, MiniFAT and DIFAT entries
constexpr quint32 HeaderDifat = 109;
// Special FAT entries: a free sector, the end of a chain, a FAT sector, a DIFAT sector. NoStream
// marks an absent directory link.
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;

// Rounds up and truncates to 32 bits, e.g. ceilDiv(4097, 512) = 9.
quint32 ceilDiv(quint64 a, quint64 b) { return quint32((a + b - 1) / b); }

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// Little-endian, e.g. 0x3E gives the bytes 3E 00 00 00.
void put32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Directory order: shorter names first, then unit by unit upper-cased.
bool nameLess(const QString &a, const QString &b)
{
    // "AB" sorts before "abc" by length alone, and "ab" equals "AB", so entryFor treats names
    // differing only in case as one stream.
    if (a.size() != b.size()) return a.size() < b.size();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].toUpper().unicode();
        const char16_t y = b[i].toUpper().unicode();
        if (x != y) return x < y;
    }
    return false;
}

struct DirEntry {
    QString name;
    quint8 type = 0;   // 2 stream, 5 root
    quint32 left = NoStream, right = NoStream, child = NoStream;
    quint32 start = EndOfChain;
    quint32 size = 0;
};

// One 128-byte entry: the name in UTF-16LE from byte 0, its length in bytes with the terminator at
// 64 ("Root Entry" gives 22). The terminator relies on the buffer being zero-filled.
void writeDirEntry(QByteArray &out, qsizetype at, const DirEntry &e)
{
    const QString &n = e.name;
    for (qsizetype i = 0; i < n.size(); ++i) put16(out, at + 2 * i, n[i].unicode());
    put16(out, at + 64, quint16((n.size() + 1) * 2));
    out[at + 66] = char(e.type);
    out[at + 67] = char(1);   // black
    put32(out, at + 68, e.left);
    put32(out, at + 72, e.right);
    put32(out, at + 76, e.child);
    put32(out, at + 116, e.start);
    put32(out, at + 120, e.size);
}

} // namespace

bool OleStorage::isValidName(const QString &name)
{
    // 31 units plus the zero terminator fill the 64 name bytes.
    if (name.isEmpty() || name.size() > 31) return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!') return false;
    return true;
}

OleStorage::OleStorage() = default;

OleStorage::~OleStorage()
{
    // Each stream's storage_ is cleared, so its later calls return -1 instead of reaching this
    // object.
    detachStreams();
    // QSaveFile throws its temporary file away unless it was committed.
}

void OleStorage::detachStreams()
{
    for (OleStream *s : std::as_const(streams_)) s->storage_ = nullptr;
    streams_.clear();
}

int OleStorage::open(const QString &path)
{
    if (open_) {
        error_ = QStringLiteral("A compound file is already open: %1").arg(path_);
        return -1;
    }
    error_.clear();
    if (path.isEmpty()) {
        error_ = QStringLiteral("No file name given");
        return -1;
    }
    auto out = std::make_unique<QSaveFile>(path);
    // Without the fallback the target is never written directly, so a failed save cannot leave it
    // half written.
    out->setDirectWriteFallback(false);
    if (!out->open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), out->errorString());
        return -1;
    }
    out_ = std::move(out);
    path_ = path;
    entries_.clear();
    through_ = -1;
    sectors_ = 0;
    failed_ = false;
    open_ = true;
    // The header's place: it is written last, when the tables' positions are known.
    const QByteArray blank(SectorSize, '\0');
    // Stream sector k therefore starts at byte 512 * (k + 1), after the header.
    put(blank.constData(), blank.size());
    return 0;
}

// The system's own reason (a full medium, a file too large ...) says more than the device's
// generic one. Only the first failure is reported.
void OleStorage::writeFailed()
{
    if (failed_) return;
    failed_ = true;
    const int err = errno;
    QString why = out_->errorString();
    // e.g. a generic "Unknown error" with errno set by a full disk is replaced by the system's
    // text.
    if (err != 0 && (why.isEmpty() || why == QLatin1String("Unknown error"))) why = qt_error_string(err);
    error_ = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path_), why);
}

bool OleStorage::put(const char *data, qsizetype size)
{
    if (failed_) return false;
    // Cleared so writeFailed() reads only this write's errno.
    errno = 0;
    if (out_->write(data, size) != size) {
        writeFailed();
        return false;
    }
    return true;
}

// Zeros from `size` bytes up to the next multiple of `unit`.
bool OleStorage::pad(quint64 size, quint32 unit)
{
    // e.g. pad(700, 512): rest 188, so 324 zeros. unit never exceeds SectorSize, so zeros always
    // suffices.
    static const char zeros[SectorSize] = {};
    const quint32 rest = quint32(size % unit);
    return rest == 0 || put(zeros, qsizetype(unit - rest));
}

qsizetype OleStorage::entryFor(const QString &name)
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        Entry &e = entries_[i];
        if (nameLess(e.name, name) || nameLess(name, e.name)) continue;
        // Opening a stream again empties it; sectors it had in the file stay free.
        if (i == through_) endThrough();
        // Reset in place, so the entry keeps its first-opened position in the directory.
        e = Entry{name, {}, 0, false, 0};
        return i;
    }
    entries_.append(Entry{name, {}, 0, false, 0});
    return entries_.size() - 1;
}

// The held bytes of entry `index` go to the file, which it writes through to from now on.
bool OleStorage::moveToFile(qsizetype index)
{
    Entry &e = entries_[index];
    e.inFile = true;
    // The stream's run starts at the next unplaced sector.
    e.first = sectors_;
    through_ = index;
    const bool ok = put(e.held.constData(), e.held.size());
    e.held = QByteArray();
    return ok;
}

// The entry writing through is complete: its last sector is filled up.
void OleStorage::endThrough()
{
    if (through_ < 0) return;
    const Entry &e = entries_[through_];
    // e.g. size 5000: 5000 % 512 = 392, so 120 zeros, and sectors_ grows by 10.
    pad(e.size, SectorSize);
    sectors_ += ceilDiv(e.size, SectorSize);
    through_ = -1;
}

bool OleStorage::append(qsizetype index, const char *data, qsizetype size)
{
    if (failed_) return false;
    Entry &e = entries_[index];
    // size counts every byte, held or already in the file.
    e.size += quint64(size);
    if (index == through_) return put(data, size);
    e.held.append(data, size);
    // Only one entry writes through at a time. A stream that passes 4096 bytes while another
    // writes through stays held until close().
    if (through_ < 0 && quint64(e.held.size()) >= MiniCutoff) return moveToFile(index);
    return true;
}

int OleStorage::close()
{
    if (!open_) {
        error_ = QStringLiteral("The compound file is not open");
        return -1;
    }
    detachStreams();
    open_ = false;
    // The entry writing through is ended first, so the held large streams follow its sectors.
    endThrough();
    // Large streams still held follow in the directory's order.
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].inFile || entries_[i].size < MiniCutoff) continue;
        // Each is placed and padded in turn, so every large stream keeps one consecutive run.
        moveToFile(i);
        endThrough();
    }

    const quint32 n = quint32(entries_.size());
    // Small streams live in the mini stream, 64-byte mini sectors one after another.
    std::vector<quint32> miniStart(n, EndOfChain);
    quint32 miniSectors = 0;
    for (quint32 i = 0; i < n; ++i) {
        const quint64 size = entries_[i].size;
        if (size == 0 || size >= MiniCutoff) continue;
        miniStart[i] = miniSectors;
        // e.g. a 100-byte stream takes 2 mini sectors.
        miniSectors += ceilDiv(size, MiniSectorSize);
    }
    const quint32 bigSectors = sectors_;
    const quint32 miniStreamSectors = ceilDiv(quint64(miniSectors) * MiniSectorSize, SectorSize);
    const quint32 miniFatSectors = ceilDiv(quint64(miniSectors) * 4, SectorSize);
    // Four 128-byte entries per sector, the root included: 3 streams take 1 sector, 4 take 2.
    const quint32 dirSectors = ceilDiv(n + 1, SectorSize / 128);
    const quint32 fixed = bigSectors + miniStreamSectors + miniFatSectors + dirSectors;
    quint32 fatSectors = 1, difatSectors = 0;
    // The FAT must cover its own and the DIFAT's sectors too, so the counts grow until they cover
    // themselves. e.g. fixed 200: total 201 needs 2 FAT sectors; total 202 still needs 2, so the
    // loop stops.
    for (;;) {
        const quint32 total = fixed + fatSectors + difatSectors;
        const quint32 needFat = ceilDiv(total, EntriesPerSector);
        // The header lists 109 FAT sectors; each DIFAT sector lists 127 more and links on, so 110
        // FAT sectors need 1.
        const quint32 needDifat = needFat > HeaderDifat ? ceilDiv(needFat - HeaderDifat, EntriesPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = std::max(fatSectors, needFat);
        difatSectors = std::max(difatSectors, needDifat);
    }
    // These starts hold only because the writes below follow exactly this order.
    const quint32 miniStreamStart = bigSectors;
    const quint32 miniFatStart = miniStreamStart + miniStreamSectors;
    const quint32 dirStart = miniFatStart + miniFatSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;

    // The mini stream.
    for (quint32 i = 0; i < n; ++i) {
        const Entry &e = entries_[i];
        if (miniStart[i] == EndOfChain) continue;
        // Small streams never reach the file, so their bytes are all still held; each is padded to
        // a whole mini sector.
        put(e.held.constData(), e.held.size());
        pad(e.size, MiniSectorSize);
    }
    pad(quint64(miniSectors) * MiniSectorSize, SectorSize);

    // FAT and MiniFAT: every chain runs through consecutive sectors.
    std::vector<quint32> fat(size_t(fatSectors) * EntriesPerSector, FreeSect);
    auto chain = [](std::vector<quint32> &table, quint32 first, quint32 count) {
        // e.g. first 5, count 3: entries 5→6, 6→7, 7→EndOfChain.
        for (quint32 k = 0; k < count; ++k) table[first + k] = k + 1 < count ? first + k + 1 : EndOfChain;
    };
    std::vector<quint32> minifat(size_t(miniFatSectors) * EntriesPerSector, FreeSect);
    for (quint32 i = 0; i < n; ++i) {
        const Entry &e = entries_[i];
        if (e.size == 0) continue;
        // Large streams are chained by file sector in the FAT, small ones by mini sector in the
        // MiniFAT.
        if (e.inFile) chain(fat, e.first, ceilDiv(e.size, SectorSize));
        else chain(minifat, miniStart[i], ceilDiv(e.size, MiniSectorSize));
    }
    chain(fat, miniStreamStart, miniStreamSectors);
    chain(fat, miniFatStart, miniFatSectors);
    chain(fat, dirStart, dirSectors);
    for (quint32 k = 0; k < fatSectors; ++k) fat[fatStart + k] = FatSect;
    for (quint32 k = 0; k < difatSectors; ++k) fat[difatStart + k] = DifSect;
    auto putTable = [this](const std::vector<quint32> &table) {
        QByteArray bytes(qsizetype(4 * table.size()), '\0');
        for (size_t k = 0; k < table.size(); ++k) put32(bytes, qsizetype(4 * k), table[k]);
        put(bytes.constData(), bytes.size());
    };
    // With no mini sectors the table is empty and nothing is written, matching miniFatSectors of
    // 0.
    putTable(minifat);

    // Directory: the Root Entry, then the streams in the order first opened, linked as a
    // balanced binary search tree under the root.
    std::vector<DirEntry> dir(n + 1);
    dir[0].name = QStringLiteral("Root Entry");
    dir[0].type = 5;
    // The root's start and size describe the mini stream.
    dir[0].start = miniSectors ? miniStreamStart : EndOfChain;
    dir[0].size = miniSectors * MiniSectorSize;
    for (quint32 i = 0; i < n; ++i) {
        const Entry &e = entries_[i];
        dir[i + 1].name = e.name;
        dir[i + 1].type = 2;
        // Truncated to 32 bits.
        dir[i + 1].size = quint32(e.size);
        dir[i + 1].start = e.size == 0 ? EndOfChain : (e.inFile ? e.first : miniStart[i]);
    }
    std::vector<quint32> order(n);
    // Directory indices 1..n, then sorted by name; the entries themselves keep their first-opened
    // order.
    std::iota(order.begin(), order.end(), 1u);
    std::stable_sort(order.begin(), order.end(),
                     [&](quint32 a, quint32 b) { return nameLess(dir[a].name, dir[b].name); });
    // Each range's middle name becomes the subtree root, e.g. sorted a, b, c gives b with a left
    // and c right.
    std::function<quint32(qsizetype, qsizetype)> build = [&](qsizetype lo, qsizetype hi) -> quint32 {
        if (lo >= hi) return NoStream;
        const qsizetype mid = lo + (hi - lo) / 2;
        const quint32 id = order[size_t(mid)];
        dir[id].left = build(lo, mid);
        dir[id].right = build(mid + 1, hi);
        return id;
    };
    dir[0].child = build(0, qsizetype(n));
    QByteArray dirBytes(qsizetype(SectorSize) * dirSectors, '\0');
    for (quint32 i = 0; i <= n; ++i) writeDirEntry(dirBytes, 128 * qsizetype(i), dir[i]);
    // Unused slots in the last directory sector get NoStream links; the rest of them stays zero.
    for (quint32 i = n + 1; i < dirSectors * 4; ++i) {
        const qsizetype at = 128 * qsizetype(i);
        put32(dirBytes, at + 68, NoStream);
        put32(dirBytes, at + 72, NoStream);
        put32(dirBytes, at + 76, NoStream);
    }
    put(dirBytes.constData(), dirBytes.size());
    putTable(fat);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    QByteArray difat(qsizetype(SectorSize) * difatSectors, '\0');
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype at = qsizetype(SectorSize) * d;
        for (quint32 k = 0; k < EntriesPerSector - 1; ++k) {
            // The index of the FAT sector this slot lists: d = 0, k = 0 gives FAT sector 109.
            const quint32 f = HeaderDifat + d * (EntriesPerSector - 1) + k;
            put32(difat, at + 4 * k, f < fatSectors ? fatStart + f : FreeSect);
        }
        // The last slot links to the next DIFAT sector, or ends the chain.
        put32(difat, at + 4 * (EntriesPerSector - 1), d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
    }
    put(difat.constData(), difat.size());

    // Header.
    QByteArray header(SectorSize, '\0');
    static const char signature[8] = {char(0xD0), char(0xCF), 0x11, char(0xE0),
                                      char(0xA1), char(0xB1), 0x1A, char(0xE1)};
    std::copy(signature, signature + 8, header.begin());
    // Minor version 0x3E, major version 3, byte order 0xFFFE, sector shift 9 (512 bytes), mini
    // sector shift 6 (64 bytes).
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, fatSectors);
    put32(header, 48, dirStart);
    put32(header, 56, MiniCutoff);
    put32(header, 60, miniFatSectors ? miniFatStart : EndOfChain);
    put32(header, 64, miniFatSectors);
    put32(header, 68, difatSectors ? difatStart : EndOfChain);
    put32(header, 72, difatSectors);
    // The first 109 FAT sector numbers live in the header itself.
    for (quint32 i = 0; i < HeaderDifat; ++i) put32(header, 76 + 4 * i, i < fatSectors ? fatStart + i : FreeSect);
    // Goes back to overwrite the blank sector reserved by open(); nothing is attempted after a
    // failure.
    if (!failed_ && !out_->seek(0)) writeFailed();
    put(header.constData(), header.size());

    entries_.clear();
    errno = 0;
    bool ok = !failed_;
    // Commit replaces the target only when every earlier write succeeded.
    if (ok && !out_->commit()) {
        ok = false;
        writeFailed();
    }
    if (!ok) out_->cancelWriting();
    out_.reset();   // an uncommitted temporary file is removed here
    return ok ? 0 : -1;
}

OleStream::~OleStream()
{
    // Closing removes this object from its storage's list before it goes away.
    close();
}

int OleStream::open(OleStorage &storage, const QString &name)
{
    // Closing first detaches this object from any stream it had open before.
    close();
    // -1 when the storage is not open, -2 for an invalid name.
    if (!storage.open_) return -1;
    if (!OleStorage::isValidName(name)) return -2;
    index_ = storage.entryFor(name);
    storage_ = &storage;
    // Registered so the storage can detach it when the storage closes or is destroyed.
    storage.streams_.append(this);
    return 0;
}

qint64 OleStream::write(const QByteArray &data)
{
    // storage_ is null after close() or after the storage detached it.
    if (!storage_ || !storage_->open_) return -1;
    if (!storage_->append(index_, data.constData(), data.size())) return -1;
    return data.size();
}

int OleStream::close()
{
    if (!storage_) return -1;
    storage_->streams_.removeOne(this);
    // The stream's last sector in the file is filled up, so the next one can write through,
    // unless the stream is still open through another object.
    bool stillOpen = false;
    // Another OleStream opened on the same name shares this index_.
    for (const OleStream *other : std::as_const(storage_->streams_))
        stillOpen = stillOpen || other->index_ == index_;
    // Once ended, a held stream already past 4096 bytes moves to the file on its next append.
    if (storage_->through_ == index_ && !stillOpen) storage_->endThrough();
    storage_ = nullptr;
    index_ = -1;
    return 0;
}

bool OleStream::isOpen() const
{
    // False once the storage has closed, even while still attached.
    return storage_ && storage_->open_;
}

} // namespace rt
