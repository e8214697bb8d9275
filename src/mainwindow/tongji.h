#pragma once
// The period statistics: one row of whole-system and period figures in the work table
// `tongji_tmp`, which the statistics viewer shows.
#include <QDate>
#include <QString>

// The statement that creates the work table.
QString tongji_create_sql();

// Computes the statistics for the period and operator that the main window's lists show and
// stores them as the one row of `tongji_tmp`: the table is created when it is missing and
// emptied otherwise. Nothing is committed or rolled back, so work that other windows left
// pending stays pending with the new row. `g_start`/`g_end` are the custom period's days.
void tongji_compute(const QString &period, const QString &oper, const QDate &today,
                    const QString &g_start, const QString &g_end);
