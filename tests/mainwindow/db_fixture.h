#pragma once
// A session of operator 9999 on the delivered database, and helpers that put members and
// journal rows in and read what is there (pending work included).
#include "core/globals.h"
#include "runtime/clock.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <gtest/gtest.h>

namespace maintest {

class DbTest : public support::SessionTest {
public:
    void SetUp() override { login_as(QStringLiteral("9999")); }

    // Runs a statement of the test's own and fails on an error.
    static void run(const QString &sql, const rt::Params &params = {})
    {
        rt::sqlca().execute(sql, params);
        ASSERT_EQ(rt::sqlca().sqlcode, 0) << sql.toStdString() << ": " << rt::sqlca().sqlerrtext.toStdString();
    }

    static void member(const QString &id, const QString &name, const char *scye, const char *ye, int bz,
                       const QString &shengri = QString(), const QString &srlx = QStringLiteral("公历"),
                       const QString &changshengri = QString())
    {
        run(QStringLiteral("insert into sell_user (id, name, xb, gddh, shouji, scye, ye, bz, shengri, srlx, changshengri)"
                           " values (:id, :name, '男', '', '13800000000', :scye, :ye, :bz, :sr, :srlx, :csr)"),
            {{"id", id}, {"name", name}, {"scye", QString::fromUtf8(scye)}, {"ye", QString::fromUtf8(ye)}, {"bz", bz},
             {"sr", shengri.isEmpty() ? rt::Value() : rt::Value(shengri)}, {"srlx", srlx},
             {"csr", changshengri.isEmpty() ? rt::Value() : rt::Value(changshengri)}});
    }

    static void journal(const QString &rq, int tsncode, const char *fse, const QString &czy,
                        const QString &user = QStringLiteral("000001"), int bz = 0)
    {
        run(QStringLiteral("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1)"
                           " values (:rq, :t, :u, '张三', :fse, 0, :bz, :czy)"),
            {{"rq", rq}, {"t", tsncode}, {"u", user}, {"fse", QString::fromUtf8(fse)}, {"bz", bz}, {"czy", czy}});
    }

    // A value as the program's connection sees it (pending work included).
    static QString value(const QString &sql)
    {
        rt::Value v;
        rt::sqlca().select_into(sql, {}, {&v});
        if (rt::sqlca().sqlcode == 100) return QStringLiteral("<none>");
        if (rt::sqlca().sqlcode != 0) return QStringLiteral("<error>");
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

};

} // namespace maintest
