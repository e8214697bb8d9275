#include "runtime/changestamp.h"

#include <utility>

namespace rt {

ChangeStamp::ChangeStamp(QString name, QStringList events) : name_(std::move(name)), events_(std::move(events)) {}

std::optional<ChangeStamp::Stamp> ChangeStamp::current(Transaction &t) const
{
    // The watch is whole only with every trigger: a table made anew took its triggers along.
    QString sql = QStringLiteral("select made , stamp , ( select count ( * ) from sqlite_temp_master where type = 'trigger' "
                                 "and name in ( ");
    Params names;
    for (int i = 1; i <= events_.size(); ++i) {
        sql += i > 1 ? QStringLiteral(" , ?") : QStringLiteral("?");
        names.emplace_back(QString(), Value(name_ + u'_' + QString::number(i)));
    }
    sql += QStringLiteral(" ) ) from temp.") + name_;
    Stamp stamp;
    long long triggers = 0;
    t.select_into(sql, names, {&stamp.made, &stamp.changes, &triggers});
    if (t.sqlcode != 0 || triggers != events_.size()) return std::nullopt;
    t.select_into(QStringLiteral("PRAGMA data_version"), {}, {&stamp.dataVersion});
    if (t.sqlcode != 0) return std::nullopt;
    return stamp;
}

std::optional<ChangeStamp::Stamp> ChangeStamp::read(Transaction &t) const
{
    if (const std::optional<Stamp> now = current(t)) return now;
    // Made without the file's write lock: a view that reads never waits for another program's
    // save to end.
    const bool made = t.runApartInTemp([&] {
        // A watch made anew draws a number of its own: no stamp read before, on this connection
        // or on one opened before it, can be its stamp.
        QStringList statements = {
            QStringLiteral("create temp table if not exists %1 ( made integer , stamp integer )").arg(name_),
            QStringLiteral("delete from temp.%1").arg(name_),
            QStringLiteral("insert into temp.%1 ( made , stamp ) values ( random ( ) , total_changes ( ) )").arg(name_),
        };
        for (int i = 1; i <= events_.size(); ++i)
            statements << QStringLiteral("create temp trigger if not exists %1_%2 after %3 begin update %1 set stamp = "
                                         "total_changes ( ) ; end")
                              .arg(name_, QString::number(i), events_[i - 1]);
        for (const QString &statement : statements) {
            t.execute(statement);
            if (t.sqlcode != 0) return false;
        }
        return true;
    });
    if (!made) return std::nullopt;
    return current(t);
}

} // namespace rt
