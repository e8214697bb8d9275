#pragma once
// A logged-in session for window tests: the harness's working folder with the delivered
// database, sqlca connected to it and the application's globals filled as the login and the
// main window leave them.
//
//   class AddValueTest : public support::SessionTest {};
//   TEST_F(AddValueTest, PostsThePoints) {
//       login_as("9999");
//       support::member("000001").set("ye", rt::Decimal::fromString("100")).insert();
//       harness.answer_next("提示", rt::Ok);
//       auto &w = harness.open<w_addvalue>();
//       ...
//   }
//
// Rows: member() and journal() build a row of `sell_user` and of `lsz` with plausible values
// in every column a window reads; set() changes one column; insert() writes and commits it
// through sqlca (a failed insert fails the test).
#include "runtime/profile.h"
#include "runtime/transaction.h"
#include "support/harness.h"

#include <gtest/gtest.h>

namespace support {

class RowBuilder {
public:
    explicit RowBuilder(QString table) : table_(std::move(table)) {}
    RowBuilder &set(const QString &column, const rt::Value &value);
    rt::Value get(const QString &column) const;
    // INSERT and COMMIT through sqlca; a failure fails the test.
    void insert() const;

private:
    QString table_;
    rt::Params columns_;
};

// A member card `cardno` of table sell_user: name "张三", no points yet, opened on the
// harness's today, valid for ten years.
RowBuilder member(const QString &cardno);
// A journal row of table lsz for card `cardno`: "添加积分" (tsncode 2) of no points at the
// harness's now, by the logged-in operator.
RowBuilder journal(const QString &cardno);

class SessionTest : public ::testing::Test {
protected:
    // Connects sqlca to the delivered database and fills the globals as a login of operator
    // `code` does (g_oprid, g_name, g_lev, g_passwd, the working folder's paths) and as main's
    // open does (xtcs into xt_name, g_xtrq, g_srtx, g_hkbz, g_cardlen). An unknown code fails
    // the test.
    void login_as(const QString &code);
    QString committed(const char *sql) const { return committedValue(harness.database(), sql); }

    // Sets a key of the working folder's daru.ini.
    void set_ini(const char *section, const char *key, const QString &value)
    {
        ASSERT_EQ(rt::SetProfileString(harness.ini_file(), section, key, value), 1);
    }
    // Runs a statement on sqlca and commits it, as another window's saved work.
    void run(const QString &sql)
    {
        rt::Transaction &sqlca = rt::sqlca();
        sqlca.execute(sql);
        ASSERT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();
        sqlca.commit();
    }
    // The last box as "title / text", and every box so far.
    QString last_box() const
    {
        return harness.boxes().empty() ? QString()
                                       : harness.boxes().back().title + " / " + harness.boxes().back().text;
    }
    QStringList box_texts() const
    {
        QStringList out;
        for (const auto &b : harness.boxes()) out << b.title + " / " + b.text;
        return out;
    }

    Harness harness;
};

// The session the card and journal tests start from: operator 9999 logged in at a fixed moment
// (Saturday 2012-06-23 10:30:05), card numbers typed rather than swiped (g_hkbz "1") and 6
// characters long, as the delivered database sets them.
class TypedEntryTest : public SessionTest {
protected:
    void SetUp() override;
};

} // namespace support
