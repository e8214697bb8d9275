#pragma once
// Compaction of the database file: a compacted copy is written beside the file, checked, and
// written back into the file through SQLite in one transaction with the database's journal
// (rt::compact_database), so the file is at every moment the old database or the whole
// compacted one, and stays the file every program has open. The connection sqlca, when open,
// is closed around the work (closing commits its pending work) and opened again afterwards.
#include "runtime/dbcopy.h"

#include <QString>
#include <functional>

// 0 done; -1 the file `as_mdb` does not exist (box "错误" / "数据库文件不存在！"); -2 the
// compacted copy could not be made or failed its check, or could not be written back (box "错误" /
// "创建零时数据库失败！"; the file is unchanged); -3 the file was compacted but sqlca could not
// connect to it again (box "数据库错误" with the reason).
int compactandrepairaccessdb(const QString &as_mdb);

// Told at each step of every later compaction (rt::CompactStep) until set to none, so that a
// test can act there as another program would at that moment. The program sets none.
void set_compaction_steps(std::function<void(rt::CompactStep)> at);
