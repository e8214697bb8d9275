#pragma once
// The open transaction of the one connection as the runtime keeps it (runtime only): who began
// it, where a save's own statements begin in it, what its statements wrote, and what of it the
// database rolled back underneath the runtime. One record, so that every rule that asks whether
// work may be committed or taken back reads the same facts.
#include <QByteArray>
#include <set>

namespace rt {

struct OpenWork {
    // Who began the open transaction.
    enum class Opener {
        None,        // none is open
        Statement,   // a statement that writes (execute, a grid's update, ...)
        Unit,        // a unit of work standing apart (runApart, runApartInTemp)
        Mark,        // a save's mark of its own work (markOwnWork)
    };
    Opener opener = Opener::None;

    // A save's own statements begin at the savepoint rt_own (markOwnWork); that save began the
    // transaction when the opener is Mark.
    struct Mark {
        bool set = false;
        unsigned lossesAt = 0;     // `losses` when it was set
    } mark;

    int apartDepth = 0;            // units of work standing apart, innermost last

    // Tables the open transaction's statements write (lower case), and whether one of them
    // changes the schema: a second connection would not read these as this one does. Noted when
    // a statement is prepared, forgotten when the transaction ends.
    std::set<QByteArray> written;
    bool schemaWritten = false;
    // The connection's count of changed rows when the transaction began, and whether it holds
    // writes that a statement was told done for (told): only those are anyone's pending work.
    long long changesAtBegin = 0;
    bool holdsToldWork = false;

    // Ends of the transaction underneath the runtime (an OR ROLLBACK conflict, a trigger's
    // RAISE(ROLLBACK), a full disk): counted over the connection's life, so that a unit of work
    // or a save knows whether one happened inside it; the failure of the statement that ended it
    // not told yet; and work other windows had pending gone with it (every commit() fails until
    // rollback() ends that work).
    unsigned losses = 0;
    bool lossUntold = false;
    bool othersLost = false;

    // The transaction has begun, for `who`, when the connection had changed `changes` rows in
    // all. A unit or a save whose transaction the database ended stays the opener of the one its
    // statements begin anew: what they write is still that unit's or save's own.
    void began(Opener who, long long changes)
    {
        if (opener == Opener::None) opener = who;
        changesAtBegin = changes;
        holdsToldWork = false;
    }

    // A statement was told done (or a row read) while the transaction was open and the
    // connection had changed `changes` rows in all: what the transaction holds of it and of
    // the statements before it is work somebody takes for pending.
    void told(long long changes)
    {
        if (opener != Opener::None && (changes != changesAtBegin || schemaWritten)) holdsToldWork = true;
    }

    // The runtime ended the transaction itself (its COMMIT, its ROLLBACK).
    void ended()
    {
        opener = Opener::None;
        holdsToldWork = false;
        mark = {};
        forgetWrites();
    }

    // The database ended the transaction underneath the runtime. A transaction a unit or a
    // save's mark began held that unit's or save's work only, and one that holds no write told
    // done held only the work of the statement that failed: that failure tells it all.
    void lostUnderneath()
    {
        forgetWrites();
        ++losses;
        lossUntold = true;
        if (opener == Opener::Unit || opener == Opener::Mark) return;
        if (holdsToldWork) othersLost = true;
        opener = Opener::None;
        holdsToldWork = false;
    }

    // Whether a COMMIT now would tell work the database rolled back as committed.
    bool commitWouldHideLoss() const
    {
        if (mark.set && losses != mark.lossesAt) return true;
        // A save that began the transaction after the loss holds none of the lost work.
        return othersLost && !(mark.set && opener == Opener::Mark);
    }

    void forgetWrites()
    {
        written.clear();
        schemaWritten = false;
    }
};

} // namespace rt
