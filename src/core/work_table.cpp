#include "core/work_table.h"

#include "core/sql_error.h"
#include "runtime/transaction.h"

bool rebuild_work_table(const std::function<bool()> &fill)
{
    // Stays true when the unit could not begin, so that a fill that never ran is still told.
    bool filled = true;
    const bool kept = rt::sqlca().runApart([&] { return filled = fill(); });
    if (!kept && filled) sql_error();
    return kept;
}
