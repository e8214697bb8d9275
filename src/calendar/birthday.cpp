#include "calendar/birthday.h"

#include "core/sql_error.h"
#include "core/work_table.h"
#include "calendar/changshengri.h"
#include "runtime/clock.h"
#include "runtime/transaction.h"
#include "runtime/value.h"

#include <vector>

namespace {

// The birthdays due within the reminder's days. A member's countdown depends on nothing but the
// birthday's kind and the month and day of the birth date, so each of the 2 × 366 birthdays a
// member can have is counted once a refill, not once a member.
struct Due {
    bool lunar;
    QString month_day;   // "mm-dd", as the stored birth date "yyyy-mm-dd hh:mm:ss" holds it
    int syts;
};

std::vector<Due> birthdays_due(const QDate &today, int bt_day)
{
    std::vector<Due> due;
    // A leap year, so that 29 February is a birthday of its own.
    const QDate first(2000, 1, 1);
    for (const bool lunar : {false, true}) {
        const QString srlx = lunar ? QStringLiteral("农历") : QStringLiteral("公历");
        for (QDate birth = first; birth.year() == first.year(); birth = birth.addDays(1)) {
            const std::optional<int> syts = birthday_countdown(today, birth, srlx);
            if (syts && *syts < bt_day) due.push_back({lunar, birth.toString(QStringLiteral("MM-dd")), *syts});
        }
    }
    return due;
}

// The characters a kind may have around "农历" and still be lunar: those QString::trimmed
// takes off, as the member windows read the kind.
const QString &blanks()
{
    static const QString all = [] {
        QString s;
        for (char32_t c = 1; c <= 0xFFFF; ++c)
            if (QChar::isSpace(c)) s += QChar(char16_t(c));
        return s;
    }();
    return all;
}

// A statement whose values are bound in the order of its "?" marks: each value is bound where
// its mark is written.
struct Statement {
    QString sql;
    rt::Params params;
    Statement &text(const QString &s)
    {
        sql += s;
        return *this;
    }
    Statement &value(const rt::Value &v)
    {
        sql += QStringLiteral("?");
        params.emplace_back(QString(), v);
        return *this;
    }
};

// The refill as one statement: SQLite reads the members once and inserts those whose birthday
// is due, each with its countdown and the month and day of its birth date in `year` (29
// February on the 28th in a year without it). A text a member's row holds none of goes in as
// the empty text.
Statement refill_statement(const std::vector<Due> &due, int year)
{
    Statement st;
    st.text(QStringLiteral(
        "insert into shengri_tmp ( id , name , xb , gddh , shouji , shengri , scye , ye , srlx , syts ) "
        "select id , name , xb , gddh , shouji , shown , scye , ye , srlx , syts from ( "
        "select coalesce ( id , '' ) as id , coalesce ( name , '' ) as name , coalesce ( xb , '' ) as xb , "
        "coalesce ( gddh , '' ) as gddh , coalesce ( shouji , '' ) as shouji , scye , ye , "
        "coalesce ( srlx , '' ) as srlx , case when lunar then case md"));
    // The countdown of the birthday due on the member's month and day, by the member's kind.
    const auto countdowns = [&](bool lunar) {
        bool any = false;
        for (const Due &d : due) {
            if (d.lunar != lunar) continue;
            st.text(QStringLiteral(" when ")).value(d.month_day).text(QStringLiteral(" then ")).value(d.syts);
            any = true;
        }
        // A case without a branch is no expression: a kind with nothing due gives null.
        if (!any) st.text(QStringLiteral(" when null then null"));
    };
    countdowns(true);
    st.text(QStringLiteral(" end else case md"));
    countdowns(false);
    st.text(QStringLiteral(" end end as syts , "))
        .value(QStringLiteral("%1").arg(year, 4, 10, QChar(u'0')))
        .text(QStringLiteral(" || '-' || case md when '02-29' then "))
        .value(QDate::isLeapYear(year) ? QStringLiteral("02-29") : QStringLiteral("02-28"))
        .text(QStringLiteral(" else md end || ' 00:00:00' as shown "));
    st.text(QStringLiteral("from ( select * , substr ( shengri , 6 , 5 ) as md , trim ( srlx , "))
        .value(blanks())
        .text(QStringLiteral(" ) = '农历' as lunar from sell_user where substr ( shengri , 6 , 5 ) in ( "));
    for (std::size_t i = 0; i < due.size(); ++i) st.text(i ? QStringLiteral(" , ") : QString()).value(due[i].month_day);
    // Every member with a birth date (not the no-date value of 1899) whose card is not closed.
    st.text(QStringLiteral(" ) and substr ( shengri , 1 , 4 ) <> '1899' and bz <> 3 ) ) where syts is not null"));
    return st;
}

} // namespace

QStringList shengritmp_create_statements()
{
    return {QStringLiteral(" create table shengri_tmp ( id char(25),name char(10), xb char(2), gddh char(20),"
                           "shouji char(20), shengri datetime, scye currency,ye currency, srlx char(4), syts int );"),
            QStringLiteral(" create UNIQUE index idx_shengri on shengri_tmp ( id );")};
}

void rebuild_shengritmp()
{
    rt::Transaction &sqlca = rt::sqlca();
    // Made anew apart from any work another window has pending: a failure takes back only the
    // rebuild, and the table as it was stays.
    const bool kept = sqlca.runApart([&] {
        sqlca.execute(QStringLiteral("drop table shengri_tmp;"));
        for (const QString &statement : shengritmp_create_statements()) {
            sqlca.execute(statement);
            if (sqlca.sqlcode != 0) return false;
        }
        return true;
    });
    if (!kept) sql_error();
}

std::optional<int> birthday_countdown(const QDate &today, const QDate &shengri, const QString &srlx)
{
    int year = 0, month = 0, day = 0;
    shengri.getDate(&year, &month, &day);
    if (!shengri.isValid() || year == 1899) return std::nullopt;
    const QDate next = next_birthday(month, day, srlx, today);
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
    const std::vector<Due> due = birthdays_due(today, bt_day);
    // The refill stands apart from any work another window has pending: it never commits or
    // rolls back that work, and a failure (told once) takes back only the refill.
    rebuild_work_table([&] {
        sqlca.execute(QStringLiteral("delete from shengri_tmp "));
        if (sqlca.sqlcode == 0 && !due.empty()) {
            const Statement refill = refill_statement(due, today.year());
            sqlca.execute(refill.sql, refill.params);
        }
        if (sqlca.sqlcode == 0) return true;
        sql_error();
        return false;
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
