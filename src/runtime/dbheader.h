#pragma once
// Runtime only: the first page of a database file as SQLite reads it. Every check of this layer
// that reads a file's header reads it here, each fact as SQLite takes it, so that no check calls
// a file a database SQLite refuses, or refuses one SQLite reads and writes, and none takes a
// file for a write-ahead log's that SQLite reads with the rollback journal:
// - SQLite's mark: "SQLite format 3" and a zero byte;
// - the page size (bytes 16 and 17, 1 meaning 65536): a power of two from 512 to 65536, of
//   which the reserved bytes at each page's end (byte 20) leave at least 480 usable;
// - the payload fractions (bytes 21 to 23): 64, 32 and 32;
// - the read version (byte 19): above 2 SQLite reads nothing; 2 is a database in WAL mode,
//   whose saves may stand in its log; any lower value is read with the rollback journal;
// - the write version (byte 18): above 2 SQLite reads the file but never writes it;
// - the change counter (bytes 24 to 27), which every commit changes, and the page count (bytes
//   28 to 31), which SQLite trusts only while the "version-valid-for" number (bytes 92 to 95)
//   equals the counter: a program that kept no count left the two apart, and the file's length
//   then tells the pages.
// A file that is empty is no header: SQLite takes it for an empty database without reading one.
#include <QByteArray>
#include <QtGlobal>

namespace rt {

class DatabaseHeader {
public:
    static constexpr int kSize = 100;   // the header's bytes at the start of page 1

    // The header in `bytes`, a file's first bytes (fewer than kSize when the file is shorter).
    explicit DatabaseHeader(const QByteArray &bytes);

    // The file begins with SQLite's mark.
    bool marked() const;
    // SQLite reads the file as a database: its mark, the whole header, a page size it knows, the
    // payload fractions and a read version it reads.
    bool readable() const;
    // SQLite also writes into it.
    bool writable() const;
    // SQLite reads it in WAL mode.
    bool walMode() const;
    // The page size in bytes; 0 when the header gives none SQLite takes.
    quint32 pageSize() const;
    quint32 changeCounter() const;
    // The bytes of the pages the header counts, when SQLite trusts that count (see above); 0
    // when it does not, or the file is no database SQLite reads.
    qint64 countedBytes() const;

private:
    unsigned byte(int i) const { return unsigned(static_cast<unsigned char>(bytes_[i])); }
    quint32 bigEndian32(int at) const;
    QByteArray bytes_;
};

} // namespace rt
