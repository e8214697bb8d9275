#pragma once
// The one way the program tells the operator that an embedded statement failed.

// Shows "数据库错误" with the driver's text when the last statement on sqlca failed; shows
// nothing after a success or a "no row". Leaves sqlca and its pending work as they are, so the
// caller can still test the outcome. Always returns 0.
int sql_error();
