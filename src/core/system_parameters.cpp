/*
 * Builds the xtcs select for either kind of read, binding each column to a field of the caller's
 * row, and copies a row that was read into the session globals. read_xtcs chains these steps for
 * the session read.
 */
#include "core/system_parameters.h"

#include "core/globals.h"

XtcsSelect xtcs_select(XtcsRead read, SystemParameters *into)
{
    // The after-save read leaves out current_data, so the session's business date is not replaced.
    if (read == XtcsRead::AfterSave)
        return {QStringLiteral("select name , jdbz , hkbz , cardlen from xtcs "),
                {&into->name, &into->jdbz, &into->hkbz, &into->cardlen}};
    return {QStringLiteral("select name , current_data , jdbz , hkbz , cardlen from xtcs"),
            {&into->name, &into->current_data, &into->jdbz, &into->hkbz, &into->cardlen}};
}

void take_into_session(const SystemParameters &row, XtcsRead read)
{
    xt_name = row.name;
    // Only the session read sets g_xtrq; after a save, row.current_data was never filled.
    if (read == XtcsRead::Session) g_xtrq = row.current_data;
    g_srtx = row.jdbz;
    g_hkbz = row.hkbz;
    g_cardlen = row.cardlen;
}

void read_xtcs()
{
    rt::Transaction &sqlca = rt::sqlca();
    SystemParameters row;
    const XtcsSelect select = xtcs_select(XtcsRead::Session, &row);
    sqlca.select_into(select.sql, {}, select.into);
    // Any nonzero code, including no row found, leaves every global unchanged.
    if (sqlca.sqlcode == 0) take_into_session(row, XtcsRead::Session);
}
