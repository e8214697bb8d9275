// Work that stands apart from what other windows have pending (runApart, runApartInTemp), what
// waits for it to end (afterUnitApart), and a save's mark of its own work (markOwnWork,
// takeBackOwnWork).
#include "runtime/transaction_impl.h"

#include <utility>

namespace rt {

void Transaction::afterUnitApart(std::function<void()> then)
{
    if (d->unitsRunning == 0) {
        then();
        return;
    }
    d->heldForUnitsEnd.push_back(std::move(then));
}

bool Transaction::asUnit(const std::function<bool()> &unit)
{
    ++d->unitsRunning;
    bool kept = false;
    try {
        kept = unit();
    } catch (...) {
        --d->unitsRunning;
        runHeldForUnitsEnd();
        throw;
    }
    --d->unitsRunning;
    runHeldForUnitsEnd();
    return kept;
}

void Transaction::runHeldForUnitsEnd()
{
    if (d->unitsRunning > 0 || d->heldForUnitsEnd.empty()) return;
    const Outcome unit = outcome();
    // Taken out first: one that throws leaves none of the others to a later unit.
    const std::vector<std::function<void()>> held = std::exchange(d->heldForUnitsEnd, {});
    for (const auto &then : held) then();
    restore(unit);
}

bool Transaction::beginOwnWork()
{
    if (!tryBegin()) return false;
    d->began(OpenWork::Opener::Unit);
    return true;
}

bool Transaction::runApart(const std::function<bool()> &work)
{
    return asUnit([&] { return runApartNow(work); });
}

bool Transaction::runApartNow(const std::function<bool()> &work)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return false; }
    const bool own = sqlite3_get_autocommit(d->h) != 0;
    if (own && !beginOwnWork()) return false;
    const QByteArray name = "rt_apart_" + QByteArray::number(d->work.apartDepth);
    if (d->exec(("SAVEPOINT " + name).constData()) != SQLITE_OK) {
        setDbError();
        if (own) {
            d->rollBack();
            d->work.ended();
        }
        return false;
    }
    const unsigned losses = d->work.losses;
    // Takes back exactly the unit's own statements, keeping the outcome that tells why. After
    // the transaction ended underneath it, whatever is pending began inside the unit afterwards.
    const auto undo = [&] {
        const Outcome why = outcome();
        d->exec(("ROLLBACK TO " + name).constData());
        d->exec(("RELEASE " + name).constData());
        if (own || d->work.losses != losses) d->rollBack();
        if (own) d->work.ended();
        restore(why);
    };
    ++d->work.apartDepth;
    bool kept = false;
    try {
        kept = work();
    } catch (...) {
        --d->work.apartDepth;
        undo();
        throw;
    }
    --d->work.apartDepth;
    if (d->work.losses != losses) {
        // Its savepoint went with the transaction: nothing of the unit can be kept.
        if (sqldbcode != kWorkRolledBack) setError(kWorkRolledBack, workLostText());
        kept = false;
    }
    if (!kept) {
        undo();
        return false;
    }
    if (d->exec(("RELEASE " + name).constData()) != SQLITE_OK) {
        setDbError();
        undo();
        return false;
    }
    if (own) {
        if (d->exec("COMMIT") != SQLITE_OK) {
            setDbError();
            const Outcome why = outcome();
            d->rollBack();
            d->work.ended();
            restore(why);
            return false;
        }
        d->work.ended();
    }
    setSuccess();
    return true;
}

bool Transaction::markOwnWork()
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return false; }
    if (d->work.mark.set) {
        setError(SQLITE_MISUSE, QStringLiteral("a save's own work is marked already"));
        return false;
    }
    const bool own = sqlite3_get_autocommit(d->h) != 0;
    if (own && !beginOwnWork()) return false;
    if (d->exec("SAVEPOINT rt_own") != SQLITE_OK) {
        setDbError();
        if (own) {
            d->rollBack();
            d->work.ended();
        }
        return false;
    }
    if (own) d->work.opener = OpenWork::Opener::Mark;
    d->work.mark = {true, d->work.losses};
    setSuccess();
    return true;
}

void Transaction::takeBackOwnWork()
{
    if (!d->h || !d->work.mark.set) return;
    const Outcome why = outcome();
    d->exec("ROLLBACK TO rt_own");
    d->exec("RELEASE rt_own");
    const bool began = d->work.opener == OpenWork::Opener::Mark;
    // After the transaction ended underneath the save, whatever is pending began afterwards
    // inside it: its own statements too.
    if (began || d->work.losses != d->work.mark.lossesAt) d->rollBack();
    if (began) d->work.ended();
    d->work.mark = {};
    restore(why);
}

bool Transaction::runApartInTemp(const std::function<bool()> &work)
{
    return asUnit([&] { return runApartInTempNow(work); });
}

bool Transaction::runApartInTempNow(const std::function<bool()> &work)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return false; }
    const auto tempOnly = [&] {
        if (!work()) return false;
        if (sqlite3_txn_state(d->h, "main") != SQLITE_TXN_WRITE) return true;
        setError(SQLITE_MISUSE, QStringLiteral("work apart in the temporary tables wrote the database file"));
        return false;
    };
    if (!sqlite3_get_autocommit(d->h)) return runApart(work);
    if (d->exec("BEGIN DEFERRED") != SQLITE_OK) {
        setDbError();
        return false;
    }
    // The transaction is the unit's own: it holds no other window's work.
    d->began(OpenWork::Opener::Unit);
    // Ends the deferred transaction, keeping the outcome of the unit. Its ROLLBACK is the
    // runtime's own, no end underneath it.
    const auto end = [&](bool commit) {
        const Outcome unit = outcome();
        if ((commit ? d->exec("COMMIT") : d->rollBack()) != SQLITE_OK) {
            setDbError();
            d->rollBack();
            d->work.ended();
            return false;
        }
        d->work.ended();
        restore(unit);
        return true;
    };
    bool kept = false;
    try {
        kept = runApart(tempOnly);
    } catch (...) {
        end(false);
        throw;
    }
    if (!kept) {
        end(false);
        return false;
    }
    return end(true);
}

} // namespace rt
