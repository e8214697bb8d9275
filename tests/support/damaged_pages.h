#pragma once
// A database of this system damaged where it lies, as a stray write or a failing disk leaves
// it: the start refuses such a file as damaged, and only a backup put in its place mends it.
#include "support/files.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sqlite3.h>

namespace support {

// The bytes of the database file `file` with the first page of the journal's table (lsz)
// overwritten: the file still opens and names its tables, but the journal's records are gone.
// `file` itself is left as it is; its bytes unchanged when it has no such page.
inline QByteArray with_damaged_journal(const QString &file)
{
    sqlite3 *db = nullptr;
    int page = 0, size = 0;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                           "WHERE lower(name) = 'lsz' AND type = 'table'",
                           -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) {
            page = sqlite3_column_int(st, 0);
            size = sqlite3_column_int(st, 1);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    QByteArray bytes = readFile(file);
    if (page > 1 && size > 0 && qsizetype(page) * size <= bytes.size())
        bytes.replace(qsizetype(page - 1) * size, size, QByteArray(size, '\x5a'));
    return bytes;
}

} // namespace support
