#pragma once
// Compound files (structured storage), as the spreadsheet export writes them: version 3,
// 512-byte sectors, a Root Entry holding named streams, streams under 4096 bytes in the mini
// stream, DIFAT sectors once the FAT needs more than 109 sectors. The same streams always give
// the same bytes (no time stamps, no class ids, a fixed sector order).
//
// A file is always written fresh: OleStorage collects the streams in memory and, on close,
// writes them to a temporary file beside the target, which replaces the target only when it
// was written and closed completely. Any failure leaves the old target untouched and is
// reported through the negative results and errorText().
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QSaveFile;

namespace rt {

class OleStream;

// The bytes of a compound file holding the given streams in the Root Entry.
class CompoundFile {
public:
    struct Stream {
        QString name;
        QByteArray data;
    };

    // Adds or replaces a stream. Names are 1 to 31 UTF-16 units without '/', '\\', ':', '!'.
    bool setStream(const QString &name, const QByteArray &data);
    const QList<Stream> &streams() const { return streams_; }
    static bool isValidName(const QString &name);
    // Appends to the stream at `index` of streams().
    void append(qsizetype index, const QByteArray &data) { streams_[index].data.append(data); }

    QByteArray toBytes() const;

private:
    QList<Stream> streams_;
};

// The storage object of the runtime (olestorage).
class OleStorage {
public:
    OleStorage();
    ~OleStorage();   // an open storage that was never closed leaves the target untouched
    OleStorage(const OleStorage &) = delete;
    OleStorage &operator=(const OleStorage &) = delete;

    // Opens a new, empty storage for `path`: 0, or negative when the target's folder cannot
    // take the temporary file (missing, read-only) or a storage is already open.
    int open(const QString &path);
    // Writes the file: 0, or negative when anything failed; the target is then unchanged.
    int close();
    bool isOpen() const { return open_; }
    QString errorText() const { return error_; }
    QString fileName() const { return path_; }

private:
    friend class OleStream;
    CompoundFile file_;
    QString path_;
    QString error_;
    bool open_ = false;
    std::unique_ptr<QSaveFile> out_;
    QList<OleStream *> streams_;   // open streams, detached when the storage closes
    void detachStreams();
};

// A stream inside an open storage (olestream). Writes append; the storage keeps the bytes.
class OleStream {
public:
    OleStream() = default;
    virtual ~OleStream();
    OleStream(const OleStream &) = delete;
    OleStream &operator=(const OleStream &) = delete;

    // Opens (creates empty) the named stream for writing: 0, or negative when the storage is
    // not open or the name is not valid.
    int open(OleStorage &storage, const QString &name);
    // Appends the bytes: their count, or negative when the stream is not open (never opened,
    // closed, or its storage closed).
    virtual qint64 write(const QByteArray &data);
    // 0, or negative when the stream was not open.
    int close();
    bool isOpen() const;

private:
    friend class OleStorage;
    OleStorage *storage_ = nullptr;
    qsizetype index_ = -1;
};

} // namespace rt
