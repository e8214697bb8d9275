// The member detail window: what it shows, whom it refuses, and where its buttons lead.
#include "core/globals.h"
#include "members/w_updusermsg.h"
#include "members/w_usermsg.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class MemberDetail : public support::SessionTest {
protected:
    void SetUp() override { login_as("9999"); }
};

TEST_F(MemberDetail, ShowsTheMemberAndEmptiesTheHandedCardNumber)
{
    harness.set_today(QDate(2025, 4, 4));   // lunar 3-7 of lunar 2025
    support::member("000123")
        .set("shengri", QDateTime(QDate(1980, 3, 7), QTime(0, 0))).set("srlx", "农历").set("jfcs", 4)
        .set("scye", rt::Decimal::fromString("12.5")).set("valid", QDateTime(QDate(1899, 12, 31), QTime(0, 0)))
        .set("dgy", "王五")
        .insert();
    vg_cardno = "000123";
    auto &w = harness.open<w_usermsg>("000123");
    EXPECT_EQ(w.sle_1.Text(), "000123");
    EXPECT_EQ(w.sle_15.Text(), "3");
    EXPECT_EQ(w.sle_14.Text(), "7");
    EXPECT_TRUE(w.p_4.Visible());
    EXPECT_TRUE(w.p_6.Visible());
    EXPECT_TRUE(w.st_srlx.Visible());
    EXPECT_EQ(w.sle_7.Text(), "4");
    EXPECT_EQ(w.sle_10.Text(), "");
    EXPECT_EQ(w.sle_17.Text(), "王五");
    EXPECT_TRUE(w.cb_3.Enabled());
    EXPECT_EQ(vg_cardno, "");
}

// A figure never recorded shows as an empty field, in the detail window and in the editor.
TEST_F(MemberDetail, UnrecordedFiguresShowEmpty)
{
    support::member("000125").set("jfcs", rt::Value()).set("scye", rt::Value()).set("ye", rt::Value()).insert();
    auto &w = harness.open<w_usermsg>("000125");
    EXPECT_EQ(w.sle_7.Text(), "");
    EXPECT_EQ(w.sle_8.Text(), "");
    EXPECT_EQ(w.sle_9.Text(), "");
    w.p_1.click();
    auto &e = harness.open<w_updusermsg>("000125");
    EXPECT_EQ(e.sle_7.Text(), "");
    EXPECT_EQ(e.sle_8.Text(), "");
    EXPECT_EQ(e.sle_9.Text(), "");
}

TEST_F(MemberDetail, RefusesAnUnknownNumberAndACardNotInUse)
{
    support::member("000124").set("bz", 3).insert();
    struct Case { const char *parm, *box; };
    for (const Case &c : {Case{"000999", "卡号不存在!"}, Case{"000124", "卡状态错!"}, Case{"", "卡号不存在!"}}) {
        SCOPED_TRACE(c.parm);
        vg_cardno = "777777";
        harness.answer_next("提示", rt::Ok);
        harness.open("w_usermsg", c.parm);
        EXPECT_EQ(harness.boxes().back().text, c.box);
        EXPECT_FALSE(harness.is_open("w_usermsg"));
        EXPECT_EQ(vg_cardno, "777777");
    }
}

// The editor button closes the detail window first and hands the editor the number.
TEST_F(MemberDetail, TheEditButtonHandsTheMemberToTheEditor)
{
    support::member("000123").set("name", "王小明").insert();
    QString edited;
    harness.on_open<w_updusermsg>([&](w_updusermsg &e) {
        edited = e.sle_2.Text();
        rt::Close(&e);
    });
    auto &w = harness.open<w_usermsg>("000123");
    w.cb_3.click();
    EXPECT_FALSE(harness.is_open("w_usermsg"));
    EXPECT_EQ(edited, "王小明");
}

} // namespace

namespace {

// The pictures the member and card-issue windows name are delivered and readable.
TEST_F(MemberDetail, ThePicturesTheWindowsNameCanBeRead)
{
    for (const char *name : {"lcake.gif", "flashbr.gif", "clear.gif", "setup.gif"}) {
        SCOPED_TRACE(name);
        const QImage img(harness.path(QString("image/") + name));
        ASSERT_FALSE(img.isNull());
        EXPECT_GT(img.width(), 10);
        // The corner is transparent, the middle drawn.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 255);
    }
}

} // namespace

namespace {

// The buttons follow the permission string at positions 4, 1 and 2 (change data, add points,
// use points); an operator of level 1 may use none of them.
TEST_F(MemberDetail, TheButtonsFollowTheOperatorsPermissions)
{
    support::member("000123").insert();
    struct Case { const char *lev, *prems; bool edit, add, use; };
    const Case cases[] = {
        {"8", "10010000", true, true, false},
        {"8", "01100000", false, false, true},
        {"1", "11111111", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lev) + " " + c.prems);
        rt::sqlca().execute("update oper set lev = :lev, prems = :prems where id = '9999'",
                            {{"lev", c.lev}, {"prems", c.prems}});
        rt::sqlca().commit();
        auto &w = harness.open<w_usermsg>("000123");
        EXPECT_EQ(w.cb_3.Enabled(), c.edit);
        EXPECT_EQ(w.cb_2.Enabled(), c.add);
        EXPECT_EQ(w.cb_1.Enabled(), c.use);
        rt::Close(&w);
    }
}

// A failed member read shows the database's text, then its own box, and closes the window.
TEST_F(MemberDetail, AFailedReadIsToldTwiceAndClosesBothMemberWindows)
{
    support::member("000123").insert();
    rt::sqlca().execute("alter table sell_user rename column zjhm to zjhm_old");
    rt::sqlca().commit();
    for (const char *window : {"w_usermsg", "w_updusermsg"}) {
        SCOPED_TRACE(window);
        harness.clear_boxes();
        harness.answer_next("数据库错误", rt::Ok);
        harness.answer_next("错误", rt::Ok);
        harness.open(window, "000123");
        ASSERT_EQ(harness.boxes().size(), 2u);
        EXPECT_EQ(harness.boxes().back().text, "数据库操作错!");
        EXPECT_FALSE(harness.is_open(window));
    }
}

} // namespace
