// The validity dialog: what it shows, what each pick writes, and what its two ways out return.
#include "cardissue/w_setvalid.h"
#include "sellcard_fixture.h"

namespace cardissue_test {
namespace {

class SetValid : public SellCard {
protected:
    void SetUp() override
    {
        SellCard::SetUp();
        // Neither key stored.
        QFile f(ini_file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList kept;
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n'))
            if (!line.startsWith("Valid_Year") && !line.startsWith("Valid_Month")) kept << line;
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kept.join('\n').toUtf8());
    }
    QString key(const char *name) { return rt::ProfileString(ini_file, "SHOW", name, "<missing>"); }
};

TEST_F(SetValid, MissingKeysShowZeroAndConfirmingWritesNothing)
{
    auto &d = harness.open<w_setvalid>();
    EXPECT_EQ(d.ddlb_1.Text(), "0");
    EXPECT_EQ(d.ddlb_2.Text(), "0");
    d.p_2.click();
    EXPECT_FALSE(harness.is_open("w_setvalid"));
    EXPECT_EQ(rt::message().StringParm, "setvalid_ok");
    EXPECT_EQ(key("Valid_Year"), "<missing>");
    EXPECT_EQ(key("Valid_Month"), "<missing>");
}

// Each pick is written at once, as the entry's text, to its own key only; the close box keeps
// it and returns no word; the next opening shows it.
TEST_F(SetValid, APickIsKeptWhicheverWayTheDialogCloses)
{
    auto &d = harness.open<w_setvalid>();
    d.ddlb_1.choose("2");
    EXPECT_EQ(key("Valid_Year"), "2");
    EXPECT_EQ(key("Valid_Month"), "<missing>");
    rt::message().StringParm.clear();
    rt::Close(&d);
    EXPECT_EQ(rt::message().StringParm, "");
    auto &again = harness.open<w_setvalid>();
    EXPECT_EQ(again.ddlb_1.Text(), "2");
    again.ddlb_2.choose("10");
    EXPECT_EQ(key("Valid_Month"), "10");
    EXPECT_EQ(key("Valid_Year"), "2");
}

} // namespace
} // namespace cardissue_test
