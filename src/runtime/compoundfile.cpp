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
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;

quint32 ceilDiv(quint64 a, quint64 b) { return quint32((a + b - 1) / b); }

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Directory order: shorter names first, then unit by unit upper-cased.
bool nameLess(const QString &a, const QString &b)
{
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

bool CompoundFile::isValidName(const QString &name)
{
    if (name.isEmpty() || name.size() > 31) return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!') return false;
    return true;
}

bool CompoundFile::setStream(const QString &name, const QByteArray &data)
{
    if (!isValidName(name)) return false;
    for (auto &s : streams_)
        if (!nameLess(s.name, name) && !nameLess(name, s.name)) {
            s.name = name;
            s.data = data;
            return true;
        }
    streams_.append({name, data});
    return true;
}

QByteArray CompoundFile::toBytes() const
{
    const quint32 n = quint32(streams_.size());

    // Small streams live in the mini stream, 64-byte mini sectors one after another.
    std::vector<quint32> start(n, EndOfChain);
    quint32 miniSectors = 0;
    quint32 bigSectors = 0;
    for (quint32 i = 0; i < n; ++i) {
        const quint32 size = quint32(streams_[i].data.size());
        if (size == 0) continue;
        if (size < MiniCutoff) {
            start[i] = miniSectors;
            miniSectors += ceilDiv(size, MiniSectorSize);
        } else {
            start[i] = bigSectors;
            bigSectors += ceilDiv(size, SectorSize);
        }
    }
    // Sector order: big streams, the mini stream, the MiniFAT, the directory, FAT, DIFAT.
    const quint32 miniStreamSectors = ceilDiv(quint64(miniSectors) * MiniSectorSize, SectorSize);
    const quint32 miniFatSectors = ceilDiv(quint64(miniSectors) * 4, SectorSize);
    const quint32 dirSectors = ceilDiv(n + 1, SectorSize / 128);
    const quint32 fixed = bigSectors + miniStreamSectors + miniFatSectors + dirSectors;
    quint32 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const quint32 total = fixed + fatSectors + difatSectors;
        const quint32 needFat = ceilDiv(total, EntriesPerSector);
        const quint32 needDifat = needFat > HeaderDifat ? ceilDiv(needFat - HeaderDifat, EntriesPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = std::max(fatSectors, needFat);
        difatSectors = std::max(difatSectors, needDifat);
    }
    const quint32 miniStreamStart = bigSectors;
    const quint32 miniFatStart = miniStreamStart + miniStreamSectors;
    const quint32 dirStart = miniFatStart + miniFatSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 totalSectors = difatStart + difatSectors;

    QByteArray out(qsizetype(SectorSize) * (totalSectors + 1), '\0');
    auto sectorAt = [](quint32 s) { return qsizetype(SectorSize) * (s + 1); };

    // Header.
    static const char signature[8] = {char(0xD0), char(0xCF), 0x11, char(0xE0), char(0xA1), char(0xB1), 0x1A, char(0xE1)};
    std::copy(signature, signature + 8, out.begin());
    put16(out, 24, 0x003E);
    put16(out, 26, 0x0003);
    put16(out, 28, 0xFFFE);
    put16(out, 30, 9);
    put16(out, 32, 6);
    put32(out, 44, fatSectors);
    put32(out, 48, dirStart);
    put32(out, 56, MiniCutoff);
    put32(out, 60, miniFatSectors ? miniFatStart : EndOfChain);
    put32(out, 64, miniFatSectors);
    put32(out, 68, difatSectors ? difatStart : EndOfChain);
    put32(out, 72, difatSectors);
    for (quint32 i = 0; i < HeaderDifat; ++i) put32(out, 76 + 4 * i, i < fatSectors ? fatStart + i : FreeSect);

    // Stream data.
    for (quint32 i = 0; i < n; ++i) {
        const QByteArray &d = streams_[i].data;
        if (d.isEmpty()) continue;
        const qsizetype at = quint32(d.size()) < MiniCutoff
                                 ? sectorAt(miniStreamStart) + qsizetype(start[i]) * MiniSectorSize
                                 : sectorAt(start[i]);
        std::copy(d.begin(), d.end(), out.begin() + at);
    }

    // FAT and MiniFAT: every chain runs through consecutive sectors.
    std::vector<quint32> fat(size_t(fatSectors) * EntriesPerSector, FreeSect);
    auto chain = [](std::vector<quint32> &table, quint32 first, quint32 count) {
        for (quint32 k = 0; k < count; ++k) table[first + k] = k + 1 < count ? first + k + 1 : EndOfChain;
    };
    std::vector<quint32> minifat(size_t(miniFatSectors) * EntriesPerSector, FreeSect);
    for (quint32 i = 0; i < n; ++i) {
        const quint32 size = quint32(streams_[i].data.size());
        if (size == 0) continue;
        if (size < MiniCutoff) chain(minifat, start[i], ceilDiv(size, MiniSectorSize));
        else chain(fat, start[i], ceilDiv(size, SectorSize));
    }
    chain(fat, miniStreamStart, miniStreamSectors);
    chain(fat, miniFatStart, miniFatSectors);
    chain(fat, dirStart, dirSectors);
    for (quint32 k = 0; k < fatSectors; ++k) fat[fatStart + k] = FatSect;
    for (quint32 k = 0; k < difatSectors; ++k) fat[difatStart + k] = DifSect;
    for (size_t k = 0; k < fat.size(); ++k) put32(out, sectorAt(fatStart) + qsizetype(4 * k), fat[k]);
    for (size_t k = 0; k < minifat.size(); ++k) put32(out, sectorAt(miniFatStart) + qsizetype(4 * k), minifat[k]);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype at = sectorAt(difatStart + d);
        for (quint32 k = 0; k < EntriesPerSector - 1; ++k) {
            const quint32 f = HeaderDifat + d * (EntriesPerSector - 1) + k;
            put32(out, at + 4 * k, f < fatSectors ? fatStart + f : FreeSect);
        }
        put32(out, at + 4 * (EntriesPerSector - 1), d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
    }

    // Directory: the Root Entry, then the streams in the order added, linked as a balanced
    // binary search tree under the root.
    std::vector<DirEntry> dir(n + 1);
    dir[0].name = QStringLiteral("Root Entry");
    dir[0].type = 5;
    dir[0].start = miniSectors ? miniStreamStart : EndOfChain;
    dir[0].size = miniSectors * MiniSectorSize;
    for (quint32 i = 0; i < n; ++i) {
        const quint32 size = quint32(streams_[i].data.size());
        dir[i + 1].name = streams_[i].name;
        dir[i + 1].type = 2;
        dir[i + 1].size = size;
        dir[i + 1].start = size == 0 ? EndOfChain : (size < MiniCutoff ? start[i] : start[i]);
    }
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 1u);
    std::stable_sort(order.begin(), order.end(),
                     [&](quint32 a, quint32 b) { return nameLess(dir[a].name, dir[b].name); });
    std::function<quint32(qsizetype, qsizetype)> build = [&](qsizetype lo, qsizetype hi) -> quint32 {
        if (lo >= hi) return NoStream;
        const qsizetype mid = lo + (hi - lo) / 2;
        const quint32 id = order[size_t(mid)];
        dir[id].left = build(lo, mid);
        dir[id].right = build(mid + 1, hi);
        return id;
    };
    dir[0].child = build(0, qsizetype(n));
    const qsizetype dirAt = sectorAt(dirStart);
    for (quint32 i = 0; i <= n; ++i) writeDirEntry(out, dirAt + 128 * qsizetype(i), dir[i]);
    for (quint32 i = n + 1; i < dirSectors * 4; ++i) {
        const qsizetype at = dirAt + 128 * qsizetype(i);
        put32(out, at + 68, NoStream);
        put32(out, at + 72, NoStream);
        put32(out, at + 76, NoStream);
    }
    return out;
}

OleStorage::OleStorage() = default;

OleStorage::~OleStorage()
{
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
    out->setDirectWriteFallback(false);
    if (!out->open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), out->errorString());
        return -1;
    }
    out_ = std::move(out);
    path_ = path;
    file_ = CompoundFile();
    open_ = true;
    return 0;
}

int OleStorage::close()
{
    if (!open_) {
        error_ = QStringLiteral("The compound file is not open");
        return -1;
    }
    detachStreams();
    open_ = false;
    const QByteArray bytes = file_.toBytes();
    file_ = CompoundFile();
    // The system's own reason (a full medium, a file too large ...) says more than the
    // device's generic one.
    auto failed = [this] {
        const int err = errno;
        QString why = out_->errorString();
        if (err != 0 && (why.isEmpty() || why == QLatin1String("Unknown error"))) why = qt_error_string(err);
        error_ = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path_), why);
    };
    errno = 0;
    bool ok = out_->write(bytes) == bytes.size();
    if (!ok) failed();
    if (ok && !out_->commit()) {
        ok = false;
        failed();
    }
    if (!ok) out_->cancelWriting();
    out_.reset();   // an uncommitted temporary file is removed here
    return ok ? 0 : -1;
}

OleStream::~OleStream()
{
    close();
}

int OleStream::open(OleStorage &storage, const QString &name)
{
    close();
    if (!storage.open_) return -1;
    if (!storage.file_.setStream(name, QByteArray())) return -2;
    const auto &list = storage.file_.streams();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].name == name) index_ = i;
    storage_ = &storage;
    storage.streams_.append(this);
    return 0;
}

qint64 OleStream::write(const QByteArray &data)
{
    if (!storage_ || !storage_->open_) return -1;
    storage_->file_.append(index_, data);
    return data.size();
}

int OleStream::close()
{
    if (!storage_) return -1;
    storage_->streams_.removeOne(this);
    storage_ = nullptr;
    index_ = -1;
    return 0;
}

bool OleStream::isOpen() const
{
    return storage_ && storage_->open_;
}

} // namespace rt
