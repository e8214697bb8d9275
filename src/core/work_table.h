#pragma once
// The rebuild of a work table: a table the program fills only to show it (the statistics, the
// points per card, the birthday line).
#include <functional>

// Runs `fill` apart from the work other windows have pending (rt::Transaction::runApart), so
// that the rebuild never commits or rolls back that work, and tells every failure once with
// the database-error box:
// - `fill` shows a failed statement of its own (sql_error) and returns false; a false that
//   comes with a box of the window's own words is its own to show as well, once this returns.
// - The file not to be had for writing (another program holds the write lock longer than the
//   busy wait, so `fill` never runs) and a failed commit are shown here.
// A failure takes back exactly the rebuild's statements. Every box shows once the rebuild has
// been taken back or committed (sql_error inside `fill` waits for it), so no other counter's save
// waits on the write lock while the operator reads one; sqlca then holds the failure's outcome.
// Returns whether the rebuild was kept.
bool rebuild_work_table(const std::function<bool()> &fill);
