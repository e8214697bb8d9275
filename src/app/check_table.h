#pragma once
// Brings a database made by an older release up to the current layout. One list of steps, run
// in two ways.
//
// Each later addition is probed with a SELECT naming it; only a probe that fails (-1: the name
// does not exist) adds what is missing and fills the values old rows need. Last come the work
// tables main's open makes, each made only where its probe fails: a copy of the delivered
// database lacks them, and a counter that goes on after such a copy was restored fills them
// without opening main again. A current database sees fifteen probes, the look for the
// journal's index and the probe of the work table, and nothing else.
#include "runtime/database_shape.h"

class Change;

// The run at every start, before anyone logs in: every statement runs whatever the one before
// it did, and only a failed ALTER of the expiry or the sales-staff column shows the database
// box. Returns 0 in every case. Nothing is committed here: the login keeps what it did as a
// unit of work of its own.
int check_table();

// The run after a restore: every statement of the upgrade is a step of `change` (the probes
// only read and stand beside it), so one that fails ends the run and the change then takes
// the whole upgrade back; the failure is told by whoever ends the change. true while the
// change is good.
bool check_table_in(Change &change);

// What a file must hold to be taken for this system's database: every table of the delivered
// database with its columns, each declared as the delivered database declares it (or as the
// step of the upgrade above that adds it does), the tables whose rows the day-end copies by
// position with their columns in the delivered order, and the one row of system parameters.
// What one step of the upgrade adds (taken from that step's own DDL) may be missing, but only
// all of it together: the upgrade then adds it, where a part of it already there would make
// the step fail. A restore puts no other file in place.
rt::DatabaseShape points_database_shape();
