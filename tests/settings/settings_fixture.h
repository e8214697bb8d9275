#pragma once
// A session of the default operator (an administrator) with the settings windows, the clock
// at 2013-03-05 09:07, and the steps the settings tests share: a second program that posts to
// the same database file, and the check that a copy of it is whole and consistent.
#include "support/files.h"
#include "support/held_restore.h"
#include "support/session.h"

#include "runtime/transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <functional>
#include <sys/resource.h>
#include <sys/types.h>

namespace settingstest {

class Settings : public support::SessionTest {
protected:
    void SetUp() override
    {
        harness.set_now(QDateTime(QDate(2013, 3, 5), QTime(9, 7, 30)));
        login_as("9999");
    }
    template <class W>
    W &open_window(const char *name)
    {
        auto *w = dynamic_cast<W *>(harness.open(QString::fromLatin1(name)));
        if (!w) throw std::runtime_error(std::string(name) + " did not open");
        return *w;
    }
    // A folder of the working folder, made.
    QString folder(const char *name) const
    {
        const QString f = harness.path(QString::fromUtf8(name));
        QDir().mkpath(f);
        return f;
    }
    QString value_in(const QString &file, const char *sql) const { return support::committedValue(file, sql); }
    // A backup of the database, bak/a.bak, whose shop is named `inBackup`; the database's shop
    // is then named `after`, so a file's name tells which of the two it holds.
    QString backup_named(const char *inBackup, const char *after)
    {
        run(QStringLiteral("update xtcs set name = '%1'").arg(QString::fromUtf8(inBackup)));
        const QString backup = folder("bak") + "/a.bak";
        if (!rt::backup_database(harness.database(), backup).ok) return {};
        run(QStringLiteral("update xtcs set name = '%1'").arg(QString::fromUtf8(after)));
        return backup;
    }
    // Where the restores of the tests keep the database they replace.
    QString safety() const { return harness.path("data/safety.bak"); }
    // A restore of `backup` into the database as the program asks for one, keeping it as safety().
    rt::RestoreRequest request(const QString &backup) const
    {
        return support::restore_request(harness.database(), backup, safety());
    }
    // Every file in data/, hidden ones too, by name.
    QStringList data_files() const
    {
        return QDir(harness.path("data")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The same in one line.
    std::string data_folder() const { return data_files().join(", ").toStdString(); }
    // Every file in data/ with its size and a digest of its bytes, in one line; but for the copies
    // another restore is making there (hidden, as their list is) when `making` is false.
    std::string data_bytes(bool making = true) const
    {
        QStringList files;
        for (const QString &f : data_files()) {
            if (!making && f.startsWith('.')) continue;
            const QByteArray bytes = support::readFile(harness.path("data/" + f));
            files << QStringLiteral("%1 (%2 bytes, %3)")
                         .arg(f)
                         .arg(bytes.size())
                         .arg(QString::fromLatin1(
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12)));
        }
        return files.join(", ").toStdString();
    }
    // data/ holding only the database file with `bytes`, and `journal` beside it as its journal
    // when it is not empty; false when a file could not be written.
    bool lay_out_data(const QByteArray &bytes, const QByteArray &journal = {}) const
    {
        const QDir data(harness.path("data"));
        for (const QString &f : data.entryList(QDir::Files | QDir::Hidden | QDir::System)) QFile::remove(data.filePath(f));
        return support::writeFile(harness.database(), bytes)
               && (journal.isEmpty() || support::writeFile(harness.database() + "-journal", journal));
    }
};

// Makes the database file `file` one of the oldest release: without every column, table and
// journal index the schema upgrade adds. The driver's error text, or "" when it is done.
QString as_an_older_release(const QString &file);

// The journal a counter's save leaves beside the database file `database` while the save is held
// before its COMMIT: page images behind a header SQLite completes only when it commits, so no
// program takes it for the journal of a save a crash cut short: the next start leaves it where
// it is. Empty when no save could be held.
QByteArray journal_of_a_save_held(const QString &database);

// `file` with `rows` more journal rows, of a size that makes a database of megabytes; the
// driver's error text, or "" when done.
QString with_journal_rows(const QString &file, int rows);

// Text a stray program wrote over a database's first bytes, where its header stands.
extern const QByteArray kStrayText;

// `bytes` with kStrayText written over their first bytes.
QByteArray text_over_the_header(QByteArray bytes);

// From now on this process writes no file beyond `bytes` bytes, as on a disk that has no more
// room (RLIMIT_FSIZE, soft and hard, with SIGXFSZ ignored: a write past it fails as on a full
// disk). Ends the process when the limit cannot be set: it is meant for a child process.
void room_for(rlim_t bytes);

// A disk that fails (EIO) under one file at one kind of call, as the program and SQLite make it:
// the test program's own stand-ins for the system's calls (refusing_disk.cpp) refuse it from now
// on in this process (a child of the test that runs a restore, or the test itself), until
// refuse_nothing. Every other call passes to the system's.
enum class DiskCall {
    Flush,        // fsync of the file
    Truncate,     // ftruncate of the file
    RenameFrom,   // renameat2 of the file to another name
};
void refuse(DiskCall call, const QString &file);
void refuse_nothing();

// Two members with a balance and a journal row that agrees with it.
void two_members_with_journals();

// Why `file` is not a consistent copy: not whole, or a member whose balance is not the balance
// of the member's newest journal row. Empty when it is consistent.
QString inconsistency(const QString &file);

// Another program posting points to the database file, one committed transaction after
// another (the balance and its journal row together) with a breath between, until stopped.
class Poster {
public:
    explicit Poster(const QString &database);
    ~Poster();   // stops it
    // Waits (at most 30 s, stretched as every bounded wait is: support/waits.h) until it has
    // committed `n` more journal rows than at start.
    bool wait_for_postings(int n) const;
    void stop();

private:
    QString database_;
    pid_t pid_ = -1;
    long start_rows_ = 0;
};

} // namespace settingstest
