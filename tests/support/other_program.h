#pragma once
// Another program on the same database file: a second counter that restores a backup while
// this program holds its connection to the file open.
#include <QString>
#include <functional>

namespace support {

// Another program puts `backup` in the place of `database` (rt::restore_database, keeping the
// replaced file as `safetyCopy`) while this program holds its connection to the file open, as
// a second counter restores while this one waits for its operator; `before` runs in this
// program just before the other one begins. True when it restored.
bool restored_by_another_program(const QString &database, const QString &backup, const QString &safetyCopy,
                                 const std::function<void()> &before = {});

} // namespace support
