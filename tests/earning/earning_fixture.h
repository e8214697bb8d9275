#pragma once
// A logged-in session in typed-entry mode (card numbers of 6 characters) with the add-points
// window's helpers: open it on a member, post an entry, read committed values.
#include "core/globals.h"
#include "earning/w_addvalue.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <gtest/gtest.h>

namespace earningtest {

class Earning : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        ASSERT_EQ(g_cardlen, 6);
        g_hkbz = "1";
    }

    // The member handed over by its card number, as the member detail window opens it.
    w_addvalue &open_on(const QString &cardno) { return harness.open<w_addvalue>(cardno); }

    // Types `entry` into the points field and confirms it with the mouse, answering the
    // confirmation `answer`.
    void post(w_addvalue &w, const QString &entry, int answer = rt::Ok)
    {
        w.sle_10.type(entry);
        harness.answer_next("提示", answer);
        w.p_2.click();
    }

};

} // namespace earningtest
