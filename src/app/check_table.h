#pragma once
// Brings a database made by an older release up to the current layout. Runs at every start,
// before anyone logs in. Returns 0 in every case.
//
// Each later addition is probed with a SELECT naming it; only a probe that fails (-1: the name
// does not exist) adds what is missing and fills the values old rows need. A current database
// sees fifteen probes and the look for the journal's index, and nothing else. Nothing is committed here: the caller commits the
// upgrade as a unit of work of its own (the login at start, the restore after putting a file in
// place).
#include "runtime/dbcopy.h"

int check_table();

// What a file must hold to be taken for this system's database: every table of the delivered
// database with its columns, each declared as the delivered database declares it (or as the
// step of the upgrade above that adds it does), and the one row of system parameters. What one
// step of the upgrade adds (taken from that step's own DDL) may be missing, but only all of it
// together: the upgrade then adds it, where a part of it already there would make the step
// fail. A restore puts no other file in place.
rt::DatabaseShape points_database_shape();
