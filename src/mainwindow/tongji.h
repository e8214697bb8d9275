#pragma once
// The period statistics: one row of whole-system and period figures in the work table
// `tongji_tmp`, which the statistics viewer shows.
#include <QDate>
#include <QString>

// The statement that creates the work table.
QString tongji_create_sql();

// Computes the statistics for the period and operator that the main window's lists show and
// stores them as the one row of `tongji_tmp`: the table is created when it is missing and
// emptied otherwise. The refill stands apart from other windows' pending work
// (rebuild_work_table): with none pending it is committed at once, so the statistics window
// keeps no write pending while it is shown; with work pending that work is neither committed
// nor rolled back. A failure (the file not to be had for writing, a figure that cannot be read,
// the row refused) is shown once, in the database-error box with the database's reason, and
// takes back the refill only: no figure that could not be read is ever stored as 0, and the
// table holds the row of an earlier run. The result says whether the row there is this run's
// (the refill was kept).
// `g_start`/`g_end` are the custom period's days.
bool tongji_compute(const QString &period, const QString &oper, const QDate &today, const QString &g_start,
                    const QString &g_end);
