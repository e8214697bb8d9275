#pragma once
// A logged-in session at the end of a business day: business date 2012-06-23, the posted
// balances 500 / 1000 / 2000 of the accounts '101' / '102' / '200' and the work state given.
#include "core/globals.h"
#include "core/system_parameters.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "support/session.h"

namespace settlementtest {

class DayEnd : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        run("update xtcs set current_data = '2012-06-23 00:00:00'");
        run("update sell_kmye set ye = 500, yfse = 5 where kmh = '101'");
        run("update sell_kmye set ye = 1000, yfse = 10 where kmh = '102'");
        run("update sell_kmye set ye = 2000, yfse = 20 where kmh = '200'");
        set_state("p");
    }
    // The work state in the database and in g_srtx.
    void set_state(const char *letter)
    {
        run(QString("update xtcs set jdbz = '%1'").arg(letter));
        read_xtcs();
        rt::sqlca().commit();
    }
    // The day's journal of the example: codes 1, 2, 4, 5 and 6 of status 0 and a failed use.
    void write_journal()
    {
        const struct {
            int code;
            int fse;
            int bz;
        } rows[] = {{1, 30, 0}, {2, 100, 0}, {4, -20, 0}, {5, 10, 0}, {6, 999, 0}, {1, 5, 1}};
        for (const auto &r : rows)
            support::journal("000001").set("tsncode", r.code).set("fse", rt::Decimal(r.fse)).set("bz", r.bz).insert();
    }
    // One account row of a table as "scye/bqfse/ye/yfse".
    QString account(const char *table, const char *kmh) const
    {
        return support::committedValue(harness.database(),
                              QString("select scye || '/' || bqfse || '/' || ye || '/' || yfse from %1 where kmh = '%2'")
                                  .arg(table, kmh).toUtf8().constData());
    }
    QString state() const { return committed("select jdbz from xtcs"); }
    QString count(const char *table) const
    {
        return support::committedValue(harness.database(), QString("select count(*) from %1").arg(table).toUtf8().constData());
    }
};

} // namespace settlementtest
