#pragma once
// The system parameters: the one row of table xtcs (shop name, business date, birthday
// reminder days, reader mode, card-number length) and the session globals that hold them.
// Both reads of the row go through here: the session's (main at its opening and after each
// business window's report) and the system-parameter window's after its save.
#include "runtime/transaction.h"

#include <QDateTime>
#include <QString>
#include <vector>

// The row as a read gives it, each column with the global the session holds it in.
struct SystemParameters {
    QString name;            // xtcs.name, the shop name: xt_name
    QDateTime current_data;  // xtcs.current_data, the business date: g_xtrq (invalid for NULL)
    QString jdbz;            // xtcs.jdbz, the birthday reminder days: g_srtx
    QString hkbz;            // xtcs.hkbz, the reader mode: g_hkbz
    int cardlen = 0;         // xtcs.cardlen, the card-number length: g_cardlen
};

// Which read of the row.
enum class XtcsRead {
    Session,    // every column
    AfterSave,  // every column but the business date: the system-parameter window's save reads
                // back what it wrote and leaves the session's business date as it was
};

// The statement of a read and the host variables it reads into (fields of `*into`), for a
// SELECT INTO on sqlca or as a step of a Change (Change::select_into).
struct XtcsSelect {
    QString sql;
    std::vector<rt::HostVar> into;
};
XtcsSelect xtcs_select(XtcsRead read, SystemParameters *into);

// Puts the columns that `read` reads into the session globals.
void take_into_session(const SystemParameters &row, XtcsRead read);

// The session read: a SELECT INTO on sqlca of every column into xt_name, g_xtrq, g_srtx,
// g_hkbz and g_cardlen. The outcome stays in sqlca for the caller; the globals change only
// when it is 0.
void read_xtcs();
