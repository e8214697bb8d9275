#pragma once
// Runtime only: what a restore (restore_database, runtime/dbcopy.h) has done in the database's
// place before and during its write, and how a restore that fails puts the place back. This is
// the one statement of that contract; dbcopy.h, the README and ARCHITECTURE point here.
//
// Noted the moment each thing is done, never before:
// - the file in the database's place from the lock on (its device and inode), or the file the
//   restore made where none stood, from its create on (one that another restore wrote into
//   before this one's lock is noted at the lock as a file that stood there);
// - the journals beside that file at the lock (Beside: each name's file and length, or nothing);
// - the safety copy's name, once the file is kept under it;
// - each journal moved away: from beside a file that stood there (the undo puts it back), or
//   from where no file stood (never put back);
// - that the file was emptied (its truncate done; the flush after it may still fail), and that
//   the write into the file began.
//
// The undo, in this order:
// 1. Another file under the database's name is none of the restore's: nothing is played into
//    it, written into it or moved beside it, and the old bytes stay in the safety copy.
// 2. A write that began and failed may have left its journal beside the file: SQLite plays it
//    back now (taking the file's lock for that alone), before anything else comes back.
// 3. A file the restore made where none stood stays, empty, and the journals that lay there stay
//    under the safety copy's name. A program that has the made file open, or opens it at the
//    moment it would go, keeps the file once it is gone from its name, and at its next read takes
//    the journal of the next file made there for a crash's leftover beside an empty database and
//    deletes it; no look at the file can rule out an open under way, so the file is never taken
//    away. The start refuses it as an empty file. The result calls it empty only while it is:
//    another counter's restore that waited for the lock the failed write let go may have
//    written its backup into it since.
// 4. A file that stood there and was emptied, or whose journals were moved away: the database's
//    lock is taken again, and under it the file must be the one the restore locked (the same
//    inode, not moved), hold what the restore left in it (nothing once emptied, else the safety
//    copy's bytes) and have exactly the journals beside it that the restore left there. Only then
//    are the old bytes written back (when it was emptied) and the journals moved back. Otherwise
//    nothing is: the failed write let go of the lock, and another counter's restore waiting for
//    it may have written its backup into the file and been told so. When the old bytes find no
//    room, part of them stand in the file and the whole in the safety copy.
// 5. The safety copy goes once the place is put back, or when nothing needed it (a database
//    SQLite reads was touched by nothing but the write rolled back).
// Journals that lay where no file stood never go back: with no file there, no lock keeps another
// counter's restore from making one beside them while they go, and the journal of its write
// would take their place.
// What is not put back stays where the result says: the safety copy (Keeping::kept) and the
// journals moved away (Keeping::journals).
#include "runtime/dbplace.h"
#include "runtime/fileops.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <iterator>

namespace rt::dbfile {

// The journals moved away from beside a database file, each from where to where.
using Moves = QList<QPair<QString, QString>>;

// Moves the journals lying beside `database` beside `kept` (never over a file), adding each move
// to `*moved`. False, with the reason in `*error`, when one cannot be moved.
bool moveJournals(const QString &database, const QString &kept, Moves *moved, QString *error);

// What stands under each of a database's journal names (kJournals): the file and its length,
// or nothing. A journal that appears, goes or changes there is another program's doing.
struct Beside {
    struct Journal {
        fileops::FileId id;   // not known: nothing stands there
        qint64 size = 0;
        friend bool operator==(const Journal &, const Journal &) = default;
    };
    std::array<Journal, std::size(kJournals)> journals;
    friend bool operator==(const Beside &, const Beside &) = default;
};
Beside besideOf(const QString &database);

// What a restore did in the database's place, and its undo (the contract above).
struct Keeping {
    QString kept;          // the safety copy; empty once removed
    Moves moved;           // journals moved away from beside a file that stood there (not back yet)
    Moves lone;            // journals that lay where no file stood, moved beside the safety copy's name
    fileops::FileId file;  // the file in the database's place from the lock on, or the one made
    Beside beside;         // the journals beside that file at the lock (none where it was made)
    bool made = false;     // the file was made where none stood
    bool emptied = false;  // the file was emptied where it stands, its bytes in the safety copy
    bool written = false;  // the write into the file began

    // The restore made the file `made` where none stood.
    void madeAt(fileops::FileId made)
    {
        this->made = true;
        file = made;
    }
    // The file in the database's place at the lock, with the journals beside it then.
    void lockedAt(fileops::FileId locked, const Beside &journalsBeside)
    {
        file = locked;
        beside = journalsBeside;
    }
    // The file the restore made was written into by another program before the restore's lock:
    // from here on it is a file that stood there, noted at the lock as any other.
    void madeFileTakenOver()
    {
        made = false;
        file = {};
    }

    bool anythingToUndo() const;
    // Where the journals moved away stand now.
    QStringList journals() const;
    // Puts the database's place back as the contract says. False, with the reason in `*error`,
    // when the place is not as the restore found it: the safety copy and the journals not put
    // back then stay where `kept` and journals() say.
    bool undo(const QString &database, int busyMs, QString *error);

private:
    Beside besideAsLeft(const QString &database) const;
    bool moveBack(QString *error);
    bool putBackUnderLock(const QString &database, int busyMs, QString *error);
};

} // namespace rt::dbfile
