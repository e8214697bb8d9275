/*
 * Turns the runtime's look at a database file into the refusal that the start and the reconnect
 * act on: each outcome gives whether the file is refused, whether it is damaged, and a message
 * that names the file with native separators.
 */
#include "app/database_check.h"

#include "runtime/dbcheck.h"
#include "runtime/transaction.h"

#include <QDir>

DatabaseRefusal check_database_file(const QString &file, int waitMs)
{
    // The tables every database of this system has had from its first version.
    const QStringList own = {QStringLiteral("sell_user"), QStringLiteral("lsz"), QStringLiteral("oper"),
                             QStringLiteral("xtcs")};
    const rt::FileCheck c = rt::checkDatabaseFile(file, own, waitMs);
    const QString shown = QDir::toNativeSeparators(file);
    using O = rt::FileCheck::Outcome;
    switch (c.outcome) {
    case O::Sound:
    case O::Missing:   // the connection says so itself
        return {};
    case O::Empty:
        return {true, false, QStringLiteral("数据库文件是空文件，不是积分系统的数据库: ") + shown};
    case O::NotADatabase:
        return {true, false, QStringLiteral("文件不是数据库(%1): %2").arg(c.detail, shown)};
    case O::MissingTables:
        return {true, false, QStringLiteral("文件不是积分系统的数据库，缺少表 %1: %2").arg(c.detail, shown)};
    // Only a damaged file sets the damaged flag, which makes the connection-failure box show the
    // stop sign.
    case O::Damaged:
        return {true, true,
                QStringLiteral("数据库文件已损坏(%1): %2\r\n请用最近的备份文件替换它后再启动程序。").arg(c.detail, shown)};
    case O::PathTooLong:
        return {true, false, c.detail};
    case O::Unreadable:
        return {true, false, QStringLiteral("数据库文件现在无法读取(%1): %2").arg(c.detail, shown)};
    }
    // Reached only by an outcome outside the listed cases, which lets the file through.
    return {};
}
