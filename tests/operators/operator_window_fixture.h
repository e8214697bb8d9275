#pragma once
// The operator windows run in a session logged in as the administrator 9999, beside four more
// operators of each level and state; every box must be scripted.
#include "core/globals.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <utility>
#include <vector>

namespace optest {

class OperatorWindows : public support::SessionTest {
protected:
    void SetUp() override
    {
        harness.set_today(QDate(2026, 3, 4));
        login_as(QStringLiteral("9999"));
        rt::Transaction &sqlca = rt::sqlca();
        sqlca.execute(QStringLiteral(
            "INSERT INTO oper (id, name, passwd, kkdate, lev, flag, prems) VALUES"
            " ('0001', '张三', 'Abc', '2020-01-02 00:00:00', '8', '0', '10100000'),"
            " ('0002', '李四', '1', '2020-01-02 00:00:00', '0', '1', '1111000'),"
            " ('0003', '王五', '1', '2020-01-02 00:00:00', '0', '2', NULL),"
            " ('0004', '赵六', NULL, '2020-01-02 00:00:00', '1', '0', '11111111')"));
        ASSERT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();
        sqlca.commit();
    }
    // The boxes shown so far as (title, text) pairs.
    std::vector<std::pair<QString, QString>> shown() const
    {
        std::vector<std::pair<QString, QString>> r;
        for (const auto &b : harness.boxes()) r.emplace_back(b.title, b.text);
        return r;
    }
    QString oper(const char *column, const char *id) const
    {
        return committed(QStringLiteral("select %1 from oper where id = '%2'").arg(column, id).toUtf8().constData());
    }
};

using Boxes = std::vector<std::pair<QString, QString>>;

} // namespace optest
