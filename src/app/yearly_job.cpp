#include "app/yearly_job.h"

#include "core/change.h"
#include "core/journal.h"
#include "core/sql_error.h"
#include "calendar/changshengri.h"
#include "runtime/datetext.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

#include <QDateTime>
#include <vector>

namespace {

struct Birthday {
    QString id;
    QString shengri;
    QString srlx;
    QString changshengri;
    bool changshengriNull = false;
};

// Tells the operator which step failed, that nothing was changed, and what to do next.
yearly_outcome told_failed(const char *step)
{
    rt::messagebox(QStringLiteral("年度处理失败"),
                   QStringLiteral("年度处理在“%1”时失败，会员年龄、生日提醒日期和营业日期均未改动。\n"
                                  "请关闭其他收银台上的本系统，检查数据库文件可以写入、磁盘空间足够，"
                                  "然后重新登录：系统将重新进行年度处理。")
                       .arg(QString::fromUtf8(step)),
                   rt::Icon::StopSign);
    return yearly_outcome::failed;
}

// This year's date of one member's birthday; invalid when it cannot be computed (a birth
// date without month and day, or a lunar year beyond the calendar), and the stored date stays.
QDate this_years_birthday(const Birthday &b, const QDate &today)
{
    const QString thisYear = today.toString(QStringLiteral("yyyy"));
    QString stored = b.changshengri.trimmed();
    if (!b.changshengriNull && stored.isEmpty()) stored = QString::fromLatin1(no_date_text);
    // A lunar birthday already moved into this year (by card issue or the member editor)
    // keeps its date.
    if (b.srlx.trimmed() == QStringLiteral("农历") && !b.changshengriNull && stored.left(4) == thisYear)
        return rt::Date(stored);
    return changshengri_in_year(b.shengri, b.srlx, today.year());
}

} // namespace

yearly_outcome yearly_job_data(const QDate &today, const std::function<bool(yearly_step)> &progress)
{
    rt::Transaction &sqlca = rt::sqlca();
    const auto go_on = [&](yearly_step s) { return !progress || progress(s); };

    // A second counter may have logged in on the same first day of the year: the job's change
    // takes the write lock before anything is read, and the business year stored now decides,
    // so that only one of them raises the ages.
    Change job(Change::Scope::OwnOnly);
    // Takes everything back and shows the database's own text, then names the step.
    const auto fail = [&](const char *step) {
        job.roll_back_and_tell();
        return told_failed(step);
    };
    QDateTime stored;
    bool storedNull = false;
    if (job.ok()) sqlca.select_into(QStringLiteral("select current_data from xtcs"), {}, {rt::HostVar(&stored, &storedNull)});
    if (!job.ran_on_sqlca()) return fail("读取营业日期");
    if (sqlca.sqlcode == 0 && !storedNull && stored.isValid() && stored.date().year() >= today.year()) {
        if (!job.commit()) return told_failed("读取营业日期");
        go_on(yearly_step::committed);
        return yearly_outcome::done;
    }

    // The age column was created as text; the database may refuse to turn it into a number
    // (an age that is no number), which is shown and does not stop the job.
    sqlca.execute(QStringLiteral("alter   table   sell_user   alter   column   nl   int;"));
    sql_error();

    // Ages are compared and raised as numbers, blanks around them aside; an age that is no
    // whole number stays as it is.
    if (!job.exec(QStringLiteral("update sell_user set nl = cast(trim(nl) as integer) + 1 "
                                 "where nl is not null and trim(nl) <> '' and trim(nl) not glob '*[^0-9]*' "
                                 "and cast(trim(nl) as integer) > 0")))
        return fail("增加会员年龄");
    if (!go_on(yearly_step::ages)) return yearly_outcome::interrupted;

    // All birthdays are read before any is written, so the updates never disturb the reading.
    std::vector<Birthday> members;
    auto find_cur1 = sqlca.declare(QStringLiteral(
        "select id, shengri, srlx, changshengri from sell_user "
        "where shengri is not null and year(shengri) <> '1899'"));
    find_cur1->open();
    if (!job.ran_on_sqlca()) return fail("读取会员生日");
    for (;;) {
        Birthday b;
        bool idNull = false, shengriNull = false, srlxNull = false;
        find_cur1->fetch({rt::HostVar(&b.id, &idNull), rt::HostVar(&b.shengri, &shengriNull),
                          rt::HostVar(&b.srlx, &srlxNull), rt::HostVar(&b.changshengri, &b.changshengriNull)});
        if (sqlca.sqlcode != 0) break;
        members.push_back(std::move(b));
    }
    if (!job.ran_on_sqlca()) return fail("读取会员生日");
    find_cur1->close();

    // Each member's birthday is a step of the job: a member row that cannot be written fails
    // the whole job, since a full disk may have ended the database's transaction with it, and
    // the ages raised before would be lost while the new year was stored.
    for (const Birthday &b : members) {
        const QDate vd_shengri = this_years_birthday(b, today);
        if (vd_shengri.isValid()
            && !job.exec(QStringLiteral("update sell_user set changshengri =:d where id =:id"),
                         {{QStringLiteral("d"), vd_shengri}, {QStringLiteral("id"), b.id}}))
            return fail("更新会员生日提醒日期");
        if (!go_on(yearly_step::member)) return yearly_outcome::interrupted;
    }

    // The new business year goes with the ages: a login that sees it runs no second job.
    if (!job.exec(QStringLiteral("update xtcs set current_data =:d"), {{QStringLiteral("d"), QDateTime(today, QTime(0, 0))}}))
        return fail("更新营业日期");
    if (!job.commit()) return told_failed("保存年度处理结果");
    go_on(yearly_step::committed);
    return yearly_outcome::done;
}
