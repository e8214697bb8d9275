#pragma once
// A run logged in as the administrator 9999, with a few more operators, for the operator
// windows; every box must be scripted.
#include "app/app_fixture.h"

#include "app/globals.h"
#include "runtime/window.h"

#include <utility>
#include <vector>

namespace optest {

class OperatorWindows : public apptest::AppRun {
protected:
    void SetUp() override
    {
        AppRun::SetUp();
        apptest::prepare_database(harness.database(), QStringLiteral(
            "INSERT INTO oper (id, name, passwd, kkdate, lev, flag, prems) VALUES"
            " ('0001', '张三', 'Abc', '2020-01-02 00:00:00', '8', '0', '10100000'),"
            " ('0002', '李四', '1', '2020-01-02 00:00:00', '0', '1', '1111000'),"
            " ('0003', '王五', '1', '2020-01-02 00:00:00', '0', '2', NULL),"
            " ('0004', '赵六', NULL, '2020-01-02 00:00:00', '1', '0', '11111111');"));
        connect_to();
        g_oprid = QStringLiteral("9999");
        g_passwd = QStringLiteral("407362");
        harness.strict_boxes(true);
        harness.set_today(QDate(2026, 3, 4));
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
