#pragma once
// Compound files (structured storage), as the spreadsheet export writes them: version 3,
// 512-byte sectors, a Root Entry holding named streams, streams under 4096 bytes in the mini
// stream, DIFAT sectors once the FAT needs more than 109 sectors. The same streams written the
// same way always give the same bytes (no time stamps, no class ids, a fixed sector order).
//
// Sector order: the large streams, each in one run of sectors, then the mini stream, the
// MiniFAT, the directory, the FAT and the DIFAT. A large stream's bytes go to the file as
// they are written, so a file is never held in memory whole: one stream at a time writes
// through to the file (the first to reach 4096 bytes), small streams and a large stream that
// grows while another writes through wait in memory until the storage closes.
//
// A file is always written fresh, into a temporary file beside the target, which replaces the
// target only when it was written and closed completely. Any failure leaves the old target
// untouched and is reported through the negative results and errorText().
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QSaveFile;

namespace rt {

class OleStream;

// The storage object of the runtime (olestorage).
class OleStorage {
public:
    OleStorage();
    ~OleStorage();   // an open storage that was never closed leaves the target untouched
    OleStorage(const OleStorage &) = delete;
    OleStorage &operator=(const OleStorage &) = delete;

    // Stream names are 1 to 31 UTF-16 units without '/', '\\', ':', '!'.
    static bool isValidName(const QString &name);

    // Opens a new, empty storage for `path`: 0, or negative when the target's folder cannot
    // take the temporary file (missing, read-only) or a storage is already open.
    int open(const QString &path);
    // Writes what is still held and the tables, and saves the file: 0, or negative when
    // anything failed, now or in an earlier write; the target is then unchanged.
    int close();
    bool isOpen() const { return open_; }
    QString errorText() const { return error_; }
    QString fileName() const { return path_; }

private:
    friend class OleStream;
    struct Entry {
        QString name;
        QByteArray held;           // bytes not yet in the file
        quint64 size = 0;          // bytes written to the stream
        bool inFile = false;       // the bytes stand in the file from sector `first` on
        quint32 first = 0;
    };
    QList<Entry> entries_;         // in the order first opened: the directory's order
    qsizetype through_ = -1;       // the entry that writes through to the file, if any
    quint32 sectors_ = 0;          // stream sectors in the file so far
    QString path_;
    QString error_;
    bool open_ = false;
    bool failed_ = false;
    std::unique_ptr<QSaveFile> out_;
    QList<OleStream *> streams_;   // open streams, detached when the storage closes
    void detachStreams();
    qsizetype entryFor(const QString &name);
    bool append(qsizetype index, const char *data, qsizetype size);
    bool moveToFile(qsizetype index);
    void endThrough();
    bool put(const char *data, qsizetype size);
    bool pad(quint64 size, quint32 unit);
    void writeFailed();
};

// A stream inside an open storage (olestream). Writes append.
class OleStream {
public:
    OleStream() = default;
    virtual ~OleStream();
    OleStream(const OleStream &) = delete;
    OleStream &operator=(const OleStream &) = delete;

    // Opens (creates empty, or empties) the named stream for writing: 0, or negative when the
    // storage is not open or the name is not valid.
    int open(OleStorage &storage, const QString &name);
    // Appends the bytes: their count, or negative when the stream is not open (never opened,
    // closed, or its storage closed) or the file did not take them (the storage then fails
    // on close too).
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
