#include "calendar/birthday.h"

#include "core/sql_error.h"
#include "core/work_table.h"
#include "calendar/changshengri.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/transaction.h"
#include "runtime/value.h"

#include <QDateTime>
#include <memory>

namespace {

QDate date_of(const rt::Value &v)
{
    if (v.isNull()) return {};
    const QString s = v.toString();
    return rt::Date(s);
}

} // namespace

void rebuild_shengritmp()
{
    rt::Transaction &sqlca = rt::sqlca();
    // Made anew apart from any work another window has pending: a failure takes back only the
    // rebuild, and the table as it was stays.
    const bool kept = sqlca.runApart([&] {
        sqlca.execute(QStringLiteral("drop table shengri_tmp;"));
        sqlca.execute(QStringLiteral(" create table shengri_tmp ( id char(25),name char(10), xb char(2), gddh char(20),"
                                     "shouji char(20), shengri datetime, scye currency,ye currency, srlx char(4), syts int );"));
        if (sqlca.sqlcode != 0) return false;
        sqlca.execute(QStringLiteral(" create UNIQUE index idx_shengri on shengri_tmp ( id );"));
        return sqlca.sqlcode == 0;
    });
    if (!kept) sql_error();
}

QDate birthday_in_year(const QDate &birth, int year)
{
    if (!birth.isValid()) return {};
    int day = birth.day();
    if (birth.month() == 2 && day == 29 && !QDate::isLeapYear(year)) day = 28;
    return QDate(year, birth.month(), day);
}

std::optional<int> birthday_countdown(const QDate &today, const QDate &shengri, const QString &srlx)
{
    if (!shengri.isValid() || shengri.year() == 1899) return std::nullopt;
    const QDate next = next_birthday(shengri.toString(QStringLiteral("yyyy-MM-dd")), srlx, today);
    if (!next.isValid()) return std::nullopt;
    return int(today.daysTo(next));
}

bool birthday_is_today(const QDate &shengri, const QString &srlx, const QDate &today)
{
    return birthday_countdown(today, shengri, srlx) == 0;
}

void ins_shengritmp(int bt_day)
{
    rt::Transaction &sqlca = rt::sqlca();
    const QDate today = rt::today();
    // The refill stands apart from any work another window has pending: it never commits or
    // rolls back that work, and a failure (told once) takes back only the refill.
    const auto failed = [] {
        sql_error();
        return false;
    };
    rebuild_work_table([&] {
        sqlca.execute(QStringLiteral("delete from shengri_tmp "));
        if (sqlca.sqlcode < 0) return failed();
        std::unique_ptr<rt::Cursor> find_cur1 = sqlca.declare(QStringLiteral(
            "SELECT id , name , xb , gddh , shouji , shengri , scye , ye , srlx , changshengri FROM sell_user "
            "where YEAR ( shengri ) <> '1899' and shengri is not null and bz <> 3 "));
        find_cur1->open();
        if (sqlca.sqlcode < 0) return failed();
        QString id, name, xb, gddh, shouji, srlx;
        rt::Value shengri, scye, ye, changshengri;
        const std::vector<rt::HostVar> into = {&id, &name, &xb, &gddh, &shouji, &shengri, &scye, &ye, &srlx, &changshengri};
        find_cur1->fetch(into);
        while (sqlca.sqlcode == 0) {
            // The countdown is the member windows' birthday rule; the stored changshengri is
            // fetched with the member's row but not counted from.
            const QDate birth = date_of(shengri);
            const std::optional<int> syts = birthday_countdown(today, birth, srlx);
            if (syts && *syts < bt_day) {
                const QDate shown = birthday_in_year(birth, today.year());
                sqlca.execute(QStringLiteral("insert into shengri_tmp ( id , name , xb , gddh , shouji , shengri , scye , ye , "
                                             "srlx , syts ) values ( :id , :name , :xb , :gddh , :shouji , :shengri , :scye , "
                                             ":ye , :srlx , :syts )"),
                              {{QStringLiteral("id"), id},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("xb"), xb},
                               {QStringLiteral("gddh"), gddh},
                               {QStringLiteral("shouji"), shouji},
                               {QStringLiteral("shengri"), QDateTime(shown, QTime(0, 0))},
                               {QStringLiteral("scye"), scye},
                               {QStringLiteral("ye"), ye},
                               {QStringLiteral("srlx"), srlx},
                               {QStringLiteral("syts"), *syts}});
                if (sqlca.sqlcode != 0) return failed();
            }
            find_cur1->fetch(into);
        }
        if (sqlca.sqlcode < 0) return failed();
        find_cur1->close();
        return true;
    });
}

QString birthdaycount(int bt_day)
{
    rt::Transaction &sqlca = rt::sqlca();
    long total = 0, today = 0;
    sqlca.select_into(QStringLiteral("select count ( *) from shengri_tmp "), {}, {&total});
    sql_error();
    sqlca.select_into(QStringLiteral("select count ( *) from shengri_tmp where syts =0 "), {}, {&today});
    sql_error();
    if (total < 1) return QString::number(bt_day) + QStringLiteral("日内无人过生日");
    if (today > 0) return QString::number(total) + QStringLiteral("人 今日 ") + QString::number(today) + QStringLiteral("人");
    return QString::number(total) + QStringLiteral("人 今日无");
}
