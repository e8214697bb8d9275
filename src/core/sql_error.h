#pragma once
// The one way the program tells the operator that an embedded statement failed.

// Shows "数据库错误" with the driver's text when the last statement on sqlca failed; shows
// nothing after a success or a "no row". Leaves sqlca and its pending work as they are, so the
// caller can still test the outcome. Always returns 0.
// Inside a unit of work apart (rt::Transaction::runApart: a work table's rebuild, the upgrade at
// log-in) the box, with that statement's text, shows once the unit has ended and let the file's
// write lock go (rt::Transaction::afterUnitApart), before the unit returns: another counter's
// save never waits on a box the operator leaves open. The boxes keep their order.
int sql_error();
