#pragma once
// Brings a database made by an older release up to the current layout. One list of steps, run
// in two ways.
//
// Each later addition is probed with a SELECT naming it; only a probe that fails (-1: the name
// does not exist) adds what is missing and fills the values old rows need. Then each of the
// journal's indexes (lsz_indexes, core/journal.h) the file lacks is made: a backup of an older
// release is restored with them, and the counters that go on without a restart read by them.
// Last come the work tables main's open makes, each made only where its probe fails: a copy of
// the delivered database lacks them, and a counter that goes on after such a copy was restored
// fills them without opening main again. A current database sees fifteen probes, the look for
// each of the two journal indexes and the probe of the work table, and nothing else.
#include "runtime/database_shape.h"

#include <QString>

// The run at every start, before anyone logs in: every statement runs whatever the one before
// it did, and only a failed ALTER of the expiry or the sales-staff column shows the database
// box. Returns 0 in every case. Nothing is committed here: the login keeps what it did as a
// unit of work of its own.
int check_table();

// The run on a restore's checked copy of a backup (`file`, beside the database), before the
// copy is written into the database file: through a connection of its own, as one unit of work
// committed in the copy, so the restored database is in the current layout from the first
// moment another program can read it, and the upgrade never waits for another counter's save.
// The first statement that fails ends the run and takes the whole upgrade back; false then, with
// the database's reason in `*why`. No box is shown: the restore tells its failure.
bool upgrade_copy(const QString &file, QString *why);

// What a file must hold to be taken for this system's database: every table of the delivered
// database with its columns, each declared as the delivered database declares it (or as the
// step of the upgrade above that adds it does), the tables whose rows the day-end copies by
// position with their columns in the delivered order, and the one row of system parameters.
// What one step of the upgrade adds (taken from that step's own DDL) may be missing, but only
// all of it together: the upgrade then adds it, where a part of it already there would make
// the step fail. A restore puts no other file in place, and upgrades it (upgrade_copy) first.
rt::DatabaseShape points_database_shape();
