// The conversion scheme editor: the grid of schemes, new numbers, the id check, saving and
// the reload after a deletion.
#include "earning_fixture.h"

#include "earning/w_setautopoints.h"

namespace {

using earningtest::Earning;

class Schemes : public Earning {
protected:
    void SetUp() override
    {
        Earning::SetUp();
        for (int id : {4, 1, 2}) run(QString("insert into autopoints (id, class, org, chang, weishu) values (%1, 1, 10, 1, '1')").arg(id));
    }
    static QStringList ids(w_setautopoints &w)
    {
        QStringList out;
        for (long r = 1; r <= w.dw_1.RowCount(); ++r) out << w.dw_1.GetItemString(r, "id");
        return out;
    }
};

TEST_F(Schemes, TheGridListsTheSchemesByNumber)
{
    auto &w = harness.open<w_setautopoints>();
    EXPECT_EQ(ids(w), QStringList({"1", "2", "4"}));
    EXPECT_EQ(w.dw_1.getDisplayText(1, "class"), "按单位金额");
    EXPECT_EQ(w.dw_1.getDisplayText(1, "weishu"), "四舍五入");
}

// A new scheme takes the number after the highest, never one that a scheme already has.
TEST_F(Schemes, ANewSchemeTakesTheHighestNumberPlusOne)
{
    auto &w = harness.open<w_setautopoints>();
    w.cb_2.click();
    w.cb_2.click();
    EXPECT_EQ(ids(w), QStringList({"1", "2", "4", "5", "6"}));
    harness.answer_next("提示信息", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(last_box(), "提示信息 / 提交成功!");
    EXPECT_FALSE(harness.is_open("w_setautopoints"));
    EXPECT_EQ(rt::message().StringParm, "CHG_AUTOPOINTS");
    EXPECT_EQ(committed("select count(*) from autopoints"), "5");
    EXPECT_EQ(committed("select class is null and weishu is null from autopoints where id = 6"), "1");
}

TEST_F(Schemes, AnEmptyTableProposesNumberOne)
{
    run("delete from autopoints");
    auto &w = harness.open<w_setautopoints>();
    w.cb_2.click();
    EXPECT_EQ(ids(w), QStringList({"1"}));
}

// A typed id equal to any row's id, compared as a number, is refused with the row's place.
TEST_F(Schemes, ATypedIdThatRepeatsAnotherRowIsRefused)
{
    auto &w = harness.open<w_setautopoints>();
    for (const char *typed : {"2", "02"}) {
        harness.answer_next("错误信息", rt::Ok);
        w.dw_1.editItem(3, "id", typed);
        EXPECT_EQ(last_box(), "错误信息 / 当前ID号与第2条记录的ID号重复");
        EXPECT_EQ(harness.boxes().back().icon, rt::Icon::StopSign);
        EXPECT_EQ(w.dw_1.GetItemString(3, "id"), "4");
    }
    EXPECT_EQ(w.dw_1.editItem(3, "id", "9"), 1);
    EXPECT_EQ(w.dw_1.GetItemString(3, "id"), "9");
}

// A save that fails rolls back, names the database's error and keeps the window and the
// grid's work; discarding writes nothing and returns no word.
TEST_F(Schemes, AFailedSaveRollsBackAndDiscardingWritesNothing)
{
    auto &w = harness.open<w_setautopoints>();
    w.cb_2.click();
    w.dw_1.editItem(4, "chang", "3");
    // Another program took the new number meanwhile (once this one's reads had ended).
    rt::sqlca().commit();
    rt::Transaction other;
    other.database = harness.database();
    other.connect();
    other.execute("insert into autopoints (id, class, org, chang, weishu) values (5, 2, 0, 1, '0')");
    other.commit();
    ASSERT_EQ(other.sqlcode, 0) << other.sqlerrtext.toStdString();
    other.disconnect();
    harness.answer_next("数据库出错", rt::Ok);
    w.cb_1.click();
    EXPECT_TRUE(last_box().startsWith("数据库出错 / 错误号=")) << last_box().toStdString();
    EXPECT_TRUE(last_box().contains("原因为："));
    EXPECT_TRUE(harness.is_open("w_setautopoints"));
    EXPECT_EQ(w.dw_1.RowCount(), 4);
    EXPECT_EQ(committed("select chang from autopoints where id = 5"), "1");
    rt::message().StringParm.clear();
    w.cb_3.click();
    EXPECT_FALSE(harness.is_open("w_setautopoints"));
    EXPECT_EQ(rt::message().StringParm, "");
}

// A save whose COMMIT fails (another program reads the file) leaves the window open with the
// grid's rows still to be saved: the next save writes them, and only then tells its success.
TEST_F(Schemes, TheRowsOfASaveThatWasNotCommittedAreWrittenByTheNextSave)
{
    auto &w = harness.open<w_setautopoints>();
    w.cb_2.click();
    ASSERT_EQ(w.dw_1.editItem(4, "chang", "3"), 1);
    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        harness.answer_next("数据库错误", rt::Ok);
        w.cb_1.click();
    }
    EXPECT_EQ(box_texts().size(), 1u) << box_texts().join('\n').toStdString();
    EXPECT_TRUE(harness.is_open("w_setautopoints"));
    EXPECT_EQ(committed("select count(*) from autopoints where id = 5"), "0");
    harness.answer_next("提示信息", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(last_box(), "提示信息 / 提交成功!");
    EXPECT_EQ(committed("select chang from autopoints where id = 5"), "3");
    EXPECT_EQ(rt::message().StringParm, "CHG_AUTOPOINTS");
}

// "DEL_END" reloads the grid, dropping unsaved rows; other words stay.
TEST_F(Schemes, TheDeletionWordReloadsTheGrid)
{
    auto &w = harness.open<w_setautopoints>();
    w.cb_2.click();
    run("delete from autopoints where id = 2");
    rt::message().StringParm = "OTHER";
    harness.tick();
    EXPECT_EQ(w.dw_1.RowCount(), 4);
    rt::message().StringParm = "DEL_END";
    harness.tick();
    EXPECT_EQ(ids(w), QStringList({"1", "4"}));
    EXPECT_EQ(rt::message().StringParm, "");
}

// The add-points window opens the editor and reloads its scheme list after a save.
TEST_F(Schemes, TheAddPointsWindowReloadsItsSchemesAfterASave)
{
    support::member("000001").insert();
    auto &w = open_on("000001");
    ASSERT_EQ(w.ddlb_3.TotalItems(), 3);
    harness.on_open<w_setautopoints>([&](w_setautopoints &e) {
        e.cb_2.click();
        harness.answer_next("提示信息", rt::Ok);
        e.cb_1.click();
    });
    w.p_8.click();
    harness.tick();
    EXPECT_EQ(w.ddlb_3.TotalItems(), 4);
    EXPECT_EQ(rt::message().StringParm, "");
}

} // namespace
