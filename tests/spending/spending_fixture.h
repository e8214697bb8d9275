#pragma once
// A logged-in session in typed-entry mode (card numbers of 6 characters) with the use-points
// window's helpers: open it on a member, post an entry, read committed values.
#include "core/globals.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"
#include "spending/w_usepoint.h"
#include "support/session.h"

#include <gtest/gtest.h>

namespace spendingtest {

class Spending : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        ASSERT_EQ(g_cardlen, 6);
        g_hkbz = "1";
        harness.set_now(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    }

    // The member handed over by its card number, as the member detail window opens it.
    w_usepoint &open_on(const QString &cardno) { return harness.open<w_usepoint>(cardno); }

    // Types `entry` into the points field and confirms it with the mouse, answering the
    // confirmation `answer`.
    void post(w_usepoint &w, const QString &entry, int answer = rt::Ok)
    {
        w.sle_10.type(entry);
        harness.answer_next("提示", answer);
        w.p_2.click();
    }

    QString member(const char *column, const char *cardno = "000001") const
    {
        return committed(QByteArray("select ") + column + " from sell_user where id = '" + cardno + "'");
    }
    QString newest(const char *column) const
    {
        return committed(QByteArray("select ") + column + " from lsz order by lsh desc limit 1");
    }
    QString journal_rows() const { return committed("select count(*) from lsz"); }

};

} // namespace spendingtest
