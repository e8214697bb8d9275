// The card windows, headless, with the reader simulator on COM1 and every box scripted: the
// swipe hands the card number to the window it names, the card write leaves its outcome, the
// settings windows keep their keys and the card test shows a member.
#include "core/globals.h"
#include "core/outside.h"
#include "card/card_track.h"
#include "card/card_write.h"
#include "card/reader_access.h"
#include "card/w_readcard.h"
#include "card/w_sethkq.h"
#include "card/w_setzkcs.h"
#include "card/w_testcard.h"
#include "card/w_writecard.h"
#include "cardsim.h"
#include "runtime/message.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"
#include "spending/w_usepoint.h"
#include "support/session.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kCardParams = "SHOP_CODE=0000001\r\nBATCH_NO=001\r\nVAL_DATE=3012\r\nSERIAL=COM1\r\nBAUDRATE=9600\r\nTRACK=2\r\n";

class CardWindows : public support::SessionTest {
protected:
    void SetUp() override
    {
        // Each test runs logged in as operator 9999, so the windows that need a session can open.
        login_as("9999");
        g_hkbz = "0";   // swipe mode (the delivered parameters say typed entry)
        // The stripe holds a six-digit number; a setting of 8 is refused before any read, as a
        // refusal case shows.
        ASSERT_EQ(g_cardlen, 6);
        // TYPE picks the reader family the windows drive. Family 1 here matches the CardSim(1)
        // that most tests attach, and tests that use family 2 rewrite the section.
        write_card_section(kCardParams + "TYPE=" + reader_family_1 + "\r\n");
    }
    // reader() points POINTS_COM1 at a simulator's pseudo-terminal. Unsetting it keeps the next
    // test from finding the device path of a simulator that is gone.
    void TearDown() override { qunsetenv("POINTS_COM1"); }

    // Truncates the whole settings file, so only a [CARD] section holding exactly `lines` remains
    // and any key not listed is absent.
    void write_card_section(const QString &lines)
    {
        QFile f(ini_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[CARD]\r\n" + lines).toUtf8());
    }
    QString card_key(const char *key) const { return rt::ProfileString(ini_file, "CARD", key, "<none>"); }

    // A reader of `family` on COM1 holding `track`.
    CardSim &reader(int family, const std::optional<QString> &track)
    {
        // Assigning a new simulator destroys the previous one, so each loop pass gets a fresh
        // reader whose received() holds only that pass's requests.
        sim = std::make_unique<CardSim>(family);
        if (track) sim->present(*track);
        // Port 1's device is taken from this variable, so the reader library opens the simulator
        // instead of the default serial device. It is set before start(), as the serial tests also
        // do.
        qputenv("POINTS_COM1", sim->device().toLocal8Bit());
        sim->start();
        return *sim;
    }
    // The member the card tests show.
    void add_member(const QString &id)
    {
        // The name, sex and mobile number the card test shows are not set here, so they come from
        // support::member's defaults. The birthday 1980-05-12 gives month 5 and day 12 in the card
        // test.
        support::member(id)
            .set("nl", "35").set("zz", "北京路1号").set("dw", "百货公司").set("gddh", "020-1234567")
            .set("shengri", QDateTime(QDate(1980, 5, 12), QTime(0, 0))).set("qtxx", "老顾客").set("jfcs", 7)
            .set("scye", rt::Decimal::fromString("1200.5")).set("ye", rt::Decimal(330))
            .set("scfsrq", QDateTime(QDate(2012, 6, 23), QTime(14, 5)))
            .insert();
    }

    // Owned by the fixture so the simulator outlives the window under test, which reads from it
    // only on a later tick.
    std::unique_ptr<CardSim> sim;
};

// --- Swipe window ---------------------------------------------------------------------------

// The card test reads the card in either reader mode; the track's end sentinel and the blanks
// after it do not change the number.
TEST_F(CardWindows, AGoodSwipeOpensTheNamedWindowWithTheCardNumber)
{
    add_member("000123");
    // Typed-entry mode "1" is refused for w_addvalue in a refusal case, but the card test reads
    // the card in both modes.
    for (const char *mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        g_hkbz = mode;
        // A sentinel that no read produces, so the check before the tick can tell that nothing was
        // read yet.
        vg_cardno = "999999";
        // creat_cardno gives the track for the number. The two blanks after the end sentinel must
        // not reach the card number.
        reader(1, creat_cardno("000123") + "  ");
        // The swipe window opens whichever window after_swipe_window maps this code to; w_testcard
        // maps to itself.
        vg_open_flag = "w_testcard";
        QString shown_cardno;
        // The handler closes the card test at once, so the next mode's pass starts with no window
        // of it open.
        harness.on_open("w_testcard", [&](rt::Window &w) {
            shown_cardno = dynamic_cast<w_testcard &>(w).sle_1.Text();
            rt::Close(&w);
        });
        harness.open("w_readcard");
        EXPECT_EQ(vg_cardno, "999999");   // nothing read before the tick
        // The tick fires the swipe window's timer. It reads the card, closes itself and opens the
        // named window with the number in vg_cardno.
        harness.tick();
        EXPECT_FALSE(harness.is_open("w_readcard"));
        EXPECT_EQ(vg_cardno, "000123");
        EXPECT_EQ(shown_cardno, "000123");
        // The settings string is built from SERIAL=COM1 and BAUDRATE=9600 in the card section,
        // with parity, data and stop bits fixed at N,8,1.
        EXPECT_EQ(v_set, "1,9600,N,8,1");
        EXPECT_TRUE(harness.boxes().empty());
    }
}

// The use-points code swipes for the use-points window, which opens with the swiped card loaded.
TEST_F(CardWindows, TheUsePointsCodeOpensTheUsePointsWindow)
{
    support::member("000321").insert();
    reader(1, creat_cardno("000321"));
    // "w_post" is mapped to w_usepoint, not opened under its own name, as the mapping test below
    // checks.
    vg_open_flag = "w_post";
    QString seen;
    harness.on_open<w_usepoint>([&seen](w_usepoint &w) {
        seen = w.sle_1.Text();
        rt::Close(&w);
    });
    harness.open("w_readcard");
    harness.tick();
    EXPECT_EQ(seen, "000321");
    EXPECT_EQ(harness.opened().back(), "w_usepoint");
}

TEST_F(CardWindows, TheAfterSwipeCodeNamesTheNextWindow)
{
    // w_addvalue and w_testcard map to themselves and w_post to w_usepoint. Any other code,
    // w_usepoint and the empty string included, maps to "", and then no window follows the swipe.
    EXPECT_EQ(after_swipe_window("w_addvalue"), "w_addvalue");
    EXPECT_EQ(after_swipe_window("w_post"), "w_usepoint");
    EXPECT_EQ(after_swipe_window("w_testcard"), "w_testcard");
    EXPECT_EQ(after_swipe_window("w_usepoint"), "");
    EXPECT_EQ(after_swipe_window(""), "");
}

TEST_F(CardWindows, ASwipeThatIsRefusedOpensNothing)
{
    struct Case {
        const char *what; QString hkbz; int cardlen; QString open_flag; std::optional<QString> track;
        QString box_title, box_text; QString cardno; bool read;
    };
    // The same text serves both a swipe that found no card and the typed-entry refusal, which
    // shows that it does not tell them apart.
    const QString length_refusal = "划卡、划卡器错误或卡号有误!";
    // `read` tells whether a READ 2 request reached the reader. Typed-entry mode and card length 8
    // are refused before the port is used. Another shop's card and an empty reader are read first
    // and refused after. An unmapped code reads the number but opens nothing and shows no box.
    const Case cases[] = {
        {"another shop's card", "0", 6, "w_addvalue", track_image("0000002", "001", "3012", "000123"),
         "错误！", "非本公司卡，不得使用！", "FFFFFF", true},
        {"no card swiped", "0", 6, "w_testcard", std::nullopt, "错误!", length_refusal, "FFFFFF", true},
        {"typed-entry mode", "1", 6, "w_addvalue", creat_cardno("000123"), "错误!", length_refusal, "FFFFFF", false},
        {"card length 8", "0", 8, "w_addvalue", creat_cardno("000123"), "错误!",
         "磁卡只能存放6位卡号，系统设置的卡号长度为8位，不能刷卡或写卡!", "FFFFFF", false},
        {"a code that names no window", "0", 6, "w_other", creat_cardno("000123"), "", "", "000123", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_hkbz = c.hkbz;
        g_cardlen = c.cardlen;
        vg_open_flag = c.open_flag;
        CardSim &sim = reader(1, c.track);
        harness.clear_boxes();
        // A box is scripted only for the cases that expect one; a case with an empty title must
        // end with no box at all.
        if (!c.box_title.isEmpty()) harness.answer_next(c.box_title, rt::Ok);
        // Counted before opening, so the check after the tick sees exactly one new window, the
        // swipe window itself.
        const size_t opened = harness.opened().size();
        harness.open("w_readcard");
        harness.tick();
        // "FFFFFF" is what a refused swipe leaves in vg_cardno; the card test later refuses that
        // same value as a failed swipe.
        EXPECT_EQ(vg_cardno, c.cardno);
        EXPECT_EQ(harness.opened().size(), opened + 1);   // the swipe window only
        // The request names track 2 because the card section holds TRACK=2.
        EXPECT_EQ(sim.received().contains("READ 2"), c.read);
        if (c.box_title.isEmpty()) {
            EXPECT_TRUE(harness.boxes().empty());
        } else {
            ASSERT_EQ(harness.boxes().size(), 1u);
            EXPECT_EQ(harness.boxes().back().text, c.box_text);
        }
    }
}

TEST_F(CardWindows, ClosingTheSwipeWindowBeforeItsTickReadsNothing)
{
    CardSim &sim = reader(1, creat_cardno("000123"));
    vg_open_flag = "w_addvalue";
    auto &w = harness.open<w_readcard>();
    EXPECT_TRUE(w.ole_1.playing());   // the swipe prompt moves while the window waits
    // Closing before the timer fires must cancel the read. vg_cardno keeps its value and the
    // simulator receives no request at all.
    rt::Close(&w);
    harness.tick();
    EXPECT_EQ(vg_cardno, "999999");
    EXPECT_TRUE(sim.received().isEmpty());
}

// --- Card-write window ----------------------------------------------------------------------

TEST_F(CardWindows, AWriteLeavesTheCardAndItsOutcome)
{
    for (int family : {1, 2}) {
        SCOPED_TRACE(family);
        // TYPE is rewritten each pass so the configured family matches the simulator attached
        // below.
        write_card_section(kCardParams + "TYPE=" + (family == 1 ? reader_family_1 : reader_family_2) + "\r\n");
        // A card that already holds something, so the check can tell an overwrite from a write
        // that never happened.
        CardSim &sim = reader(family, QString("blank card"));
        // Both outcome carriers are reset, so this pass's success cannot be confused with the
        // previous pass's.
        vg_w_flag = 0;
        rt::message().StringParm.clear();
        harness.open("w_writecard", "000456");
        harness.tick();
        EXPECT_FALSE(harness.is_open("w_writecard"));
        // Success shows in two places the opener can read: vg_w_flag becomes 1 and StringParm
        // becomes "sell_ok".
        EXPECT_EQ(vg_w_flag, 1);
        EXPECT_EQ(rt::message().StringParm, "sell_ok");
        EXPECT_EQ(sim.card(), creat_cardno("000456"));
        EXPECT_TRUE(harness.boxes().empty());
    }
}

TEST_F(CardWindows, AWriteThatCannotBeMadeSaysWhyAndIsNotWritten)
{
    struct Case {
        const char *what; QString type; QString cardno; bool fail; bool silent; int flag; QString box;
    };
    // The first two cases are refused before the reader is used and carry the window's own codes.
    // The last two carry the reader's codes, and the box text shows the returned code after the
    // colon.
    const Case cases[] = {
        {"card number too short", reader_family_1, "00045", false, false, write_wrong_length,
         "卡号\"00045\"不是6位，没有写卡!"},
        {"no reader family", "", "000456", false, false, write_no_reader, "没有设置划卡器类型，没有写卡!"},
        {"the card cannot be written", reader_family_2, "000456", true, false, reader::card_failed,
         "错误返回值:6"},
        {"the reader does not answer", reader_family_1, "000456", false, true, reader::timeout, "错误返回值:4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_card_section(kCardParams + "TYPE=" + c.type + "\r\n");
        // Only a TYPE naming family 2 gets a family-2 simulator. The empty TYPE still gets family
        // 1, which must not be used.
        CardSim &sim = reader(c.type == reader_family_2 ? 2 : 1, QString("blank card"));
        if (c.fail) sim.fail_next_swipe();
        sim.set_silent(c.silent);
        harness.clear_boxes();
        // Every case expects exactly one box titled "错误!", whether the refusal is the window's or
        // the reader's.
        harness.answer_next("错误!", rt::Ok);
        vg_w_flag = 0;
        harness.open("w_writecard", c.cardno);
        harness.tick();
        EXPECT_FALSE(harness.is_open("w_writecard"));
        EXPECT_EQ(vg_w_flag, c.flag);
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(harness.boxes().back().text, c.box);
        // The card keeps its old content in every case.
        EXPECT_EQ(sim.card(), "blank card");
    }
}

TEST_F(CardWindows, TheCardWriteTakesItsCardNumberWhenItOpens)
{
    CardSim &sim = reader(1, QString("blank card"));
    harness.open("w_writecard", "000456");
    // Changed after the window has opened but before its tick. The card still gets 000456, so the
    // number is taken at open time, not when the write runs.
    rt::message().StringParm = "000999";
    harness.tick();
    EXPECT_EQ(vg_w_flag, 1);
    EXPECT_EQ(sim.card(), creat_cardno("000456"));
}

TEST_F(CardWindows, ClosingTheCardWriteBeforeItWritesTellsTheOpener)
{
    CardSim &sim = reader(1, QString("blank card"));
    vg_w_flag = 0;
    // Closing before the tick sets write_cancelled at once, with no tick needed, and leaves the
    // card untouched.
    rt::Close(harness.open("w_writecard", "000456"));
    EXPECT_EQ(vg_w_flag, write_cancelled);
    EXPECT_EQ(sim.card(), "blank card");
}

// --- Reader settings --------------------------------------------------------------------------

TEST_F(CardWindows, ReaderSettingsShowAndSaveTheFourKeys)
{
    // All four keys hold values that are items of their lists, so each drop-down shows its stored
    // value.
    write_card_section("SERIAL=COM3\r\nBAUDRATE=2400\r\nTRACK=2\r\nTYPE=" + reader_family_2 + "\r\n");
    auto &w = harness.open<w_sethkq>();
    EXPECT_EQ(w.ddlb_1.Text(), "COM3");
    EXPECT_EQ(w.ddlb_2.Text(), "2400");
    EXPECT_EQ(w.ddlb_3.Text(), "2");
    EXPECT_EQ(w.ddlb_4.Text(), reader_family_2);
    // The baud list offers 3600, the rate that the serial back end handles with no speed constant
    // of its own.
    EXPECT_EQ(w.ddlb_2.Text(2), "3600");
    w.ddlb_2.choose("9600");
    w.ddlb_4.choose(reader_family_1);
    harness.answer_next("提示", rt::Ok);
    // p_2 saves, reports success in a box and closes. Keys the operator did not change are written
    // back as shown.
    w.p_2.click();
    EXPECT_EQ(harness.boxes().back().text, "更改划卡器设置成功!");
    EXPECT_FALSE(harness.is_open("w_sethkq"));
    EXPECT_EQ(card_key("SERIAL"), "COM3");
    EXPECT_EQ(card_key("BAUDRATE"), "9600");
    EXPECT_EQ(card_key("TRACK"), "2");
    EXPECT_EQ(card_key("TYPE"), reader_family_1);
}

TEST_F(CardWindows, ReaderSettingsShowNoValueThatIsNoItem)
{
    // COM12 and 4800 are not list items, and TRACK and TYPE are absent, so all four drop-downs
    // open empty.
    write_card_section("SERIAL=COM12\r\nBAUDRATE=4800\r\n");
    auto &w = harness.open<w_sethkq>();
    for (rt::DropDownListBox *list : {&w.ddlb_1, &w.ddlb_2, &w.ddlb_3, &w.ddlb_4}) EXPECT_EQ(list->Text(), "");
    // A port typed rather than chosen is still saved.
    w.ddlb_1.type("COM12");
    harness.answer_next("提示", rt::Ok);
    w.p_2.click();
    EXPECT_EQ(card_key("SERIAL"), "COM12");
    // The save writes every key, so the keys whose lists showed nothing are now stored empty
    // rather than absent.
    EXPECT_EQ(card_key("BAUDRATE"), "");
    EXPECT_EQ(card_key("TYPE"), "");
}

TEST_F(CardWindows, ReaderSettingsExitWritesNothing)
{
    write_card_section("SERIAL=COM3\r\n");
    auto &w = harness.open<w_sethkq>();
    w.ddlb_1.choose("COM5");
    // p_1 closes the window without writing; the chosen COM5 is lost.
    w.p_1.click();
    EXPECT_FALSE(harness.is_open("w_sethkq"));
    EXPECT_EQ(card_key("SERIAL"), "COM3");
}

// A settings file that cannot be written (its folder is gone) gives the failure box, and the
// window closes all the same.
TEST_F(CardWindows, SettingsThatCannotBeWrittenReportTheFailure)
{
    write_card_section("VAL_DATE=1512\r\n");
    auto &hkq = harness.open<w_sethkq>();
    // Both windows are opened while the settings file still exists, so both load normally before
    // the path is moved.
    auto &zkcs = harness.open<w_setzkcs>();
    // Valid lengths, so the card-parameter save passes its checks and fails only at the file
    // write.
    zkcs.sle_1.type("0000001");
    zkcs.sle_2.type("001");
    // The path now lies in a folder that does not exist, so both saves fail when they write.
    ini_file = harness.path("gone/daru.ini");
    harness.answer_next("错误", rt::Ok);
    hkq.p_2.click();
    EXPECT_EQ(harness.boxes().back().text, "更改划卡器设置失败!");
    EXPECT_FALSE(harness.is_open("w_sethkq"));
    harness.answer_next("错误", rt::Ok);
    zkcs.p_2.click();
    EXPECT_EQ(harness.boxes().back().text, "更改制卡参数设置失败!");
    EXPECT_FALSE(harness.is_open("w_setzkcs"));
}

// --- Card-making parameters -------------------------------------------------------------------

TEST_F(CardWindows, CardParametersSaveTheShopCodeAndBatchWithTheStoredValidity)
{
    write_card_section("SHOP_CODE=0000001\r\nBATCH_NO=001\r\nVAL_DATE=151299\r\n");
    auto &w = harness.open<w_setzkcs>();
    EXPECT_EQ(w.sle_1.Text(), "0000001");
    EXPECT_EQ(w.sle_2.Text(), "001");
    EXPECT_TRUE(w.p_1.isFocused());
    // The field keeps only its first three characters: "0025" is held as "002".
    w.sle_2.type("0025");
    EXPECT_EQ(w.sle_2.Text(), "002");
    harness.answer_next("提示", rt::Ok);
    w.p_2.click();
    EXPECT_EQ(harness.boxes().back().text, "更改制卡参数设置成功!");
    EXPECT_FALSE(harness.is_open("w_setzkcs"));
    EXPECT_EQ(card_key("SHOP_CODE"), "0000001");
    EXPECT_EQ(card_key("BATCH_NO"), "002");
    // The validity cannot be edited here: it stays as stored.
    EXPECT_EQ(card_key("VAL_DATE"), "151299");
}

// A stored value longer than its field is shown cut but never saved cut: a field the operator
// did not edit keeps (and is checked by) its stored value.
TEST_F(CardWindows, CardParametersNeverCutAStoredValueTheOperatorDidNotEdit)
{
    struct Case {
        // The stored shop code has 8 characters and the batch 4. The window shows them cut to 7
        // and 3 but checks an unedited field with its stored value, which has the wrong length. So
        // the save is refused unless both fields are edited.
        const char *what, *shop, *batch;
        bool saved;
        const char *shopAfter, *batchAfter;
    } cases[] = {
        {"nothing edited", nullptr, nullptr, false, "00000012", "0012"},
        {"only the batch edited", nullptr, "003", false, "00000012", "0012"},
        {"both edited", "0000009", "003", true, "0000009", "003"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_card_section("SHOP_CODE=00000012\r\nBATCH_NO=0012\r\nVAL_DATE=1512\r\n");
        auto &w = harness.open<w_setzkcs>();
        EXPECT_EQ(w.sle_1.Text(), "0000001");
        if (c.shop) w.sle_1.type(c.shop);
        if (c.batch) w.sle_2.type(c.batch);
        harness.answer_next(c.saved ? "提示" : "错误", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, c.saved ? "更改制卡参数设置成功!" : "请检查参数设置!");
        EXPECT_EQ(card_key("SHOP_CODE"), c.shopAfter);
        EXPECT_EQ(card_key("BATCH_NO"), c.batchAfter);
        EXPECT_EQ(card_key("VAL_DATE"), "1512");
        // A refused save leaves the window open, so it is closed before the next pass opens a
        // fresh one.
        if (!c.saved) w.p_1.click();
    }
}

TEST_F(CardWindows, CardParametersRefuseWrongLengths)
{
    struct Case { const char *what; QString section; QString shop, batch; };
    // The blank-ended shop code has seven characters yet is refused, so a trailing blank does not
    // count toward the length. A stored validity of 1112 is refused while 1512 passes.
    const Case cases[] = {
        {"no validity stored", "SHOP_CODE=0000001\r\nBATCH_NO=001\r\n", "0000001", "001"},
        {"six-character shop code", "VAL_DATE=1512\r\n", "000001", "001"},
        {"shop code with a blank at its end", "VAL_DATE=1512\r\n", "000001 ", "001"},
        {"two-character batch", "VAL_DATE=1512\r\n", "0000001", "01"},
        {"a year that is no item", "VAL_DATE=1112\r\n", "0000001", "001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_card_section(c.section);
        // The file's bytes are taken before the save, so the check after it proves the refusal
        // wrote nothing at all, not even an unchanged key.
        const QByteArray before = [&] { QFile f(ini_file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        auto &w = harness.open<w_setzkcs>();
        w.sle_1.type(c.shop);
        w.sle_2.type(c.batch);
        harness.answer_next("错误", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, "请检查参数设置!");
        // A refused save keeps the window open for correction; only p_1 closes it.
        EXPECT_TRUE(harness.is_open("w_setzkcs"));
        QFile f(ini_file);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before);
        w.p_1.click();
        EXPECT_FALSE(harness.is_open("w_setzkcs"));
    }
}

TEST_F(CardWindows, CardParametersTakeSevenLetters)
{
    // A validity of 2001 is accepted here, and the letters below show that the codes need not be
    // digits.
    write_card_section("VAL_DATE=2001\r\n");
    auto &w = harness.open<w_setzkcs>();
    w.sle_1.type("ABCDEFG");
    w.sle_2.type("A01");
    harness.answer_next("提示", rt::Ok);
    w.p_2.click();
    EXPECT_EQ(card_key("SHOP_CODE"), "ABCDEFG");
    EXPECT_EQ(card_key("VAL_DATE"), "2001");
}

// --- Card test ---------------------------------------------------------------------------------

TEST_F(CardWindows, TheCardTestShowsTheMemberAndTheStateName)
{
    add_member("000123");
    vg_cardno = "000123";
    auto &w = harness.open<w_testcard>();
    EXPECT_EQ(w.sle_1.Text(), "000123");
    // Name, sex and mobile number come from support::member's defaults, since add_member does not
    // set them.
    EXPECT_EQ(w.sle_2.Text(), "张三");
    EXPECT_EQ(w.sle_3.Text(), "男");
    EXPECT_EQ(w.sle_4.Text(), "35");
    EXPECT_EQ(w.sle_5.Text(), "北京路1号");
    EXPECT_EQ(w.sle_6.Text(), "百货公司");
    EXPECT_EQ(w.sle_7.Text(), "7");
    EXPECT_EQ(w.sle_8.Text(), "1200.5");
    EXPECT_EQ(w.sle_9.Text(), "330");
    EXPECT_EQ(w.sle_11.Text(), "2012-06-23");
    EXPECT_EQ(w.sle_12.Text(), "020-1234567");
    EXPECT_EQ(w.sle_13.Text(), "13800000000");
    // Month and day are shown apart, taken from the 1980-05-12 birthday.
    EXPECT_EQ(w.sle_15.Text(), "5");
    EXPECT_EQ(w.sle_14.Text(), "12");
    EXPECT_EQ(w.mle_1.Text(), "老顾客");
    // The state name for the default state; a state of 4 shows the error name in the next test.
    EXPECT_EQ(w.sle_10.Text(), "正常");
    EXPECT_TRUE(w.p_1.isFocused());
    // A name typed into the card test is never saved: the committed name stays the original and
    // vg_cardno is unchanged.
    w.sle_2.type("李四");
    w.p_1.click();
    EXPECT_FALSE(harness.is_open("w_testcard"));
    EXPECT_EQ(committed("select name from sell_user where id = '000123'"), "张三");
    EXPECT_EQ(vg_cardno, "000123");
}

TEST_F(CardWindows, TheCardTestShowsNoBirthDateForTheNoDateValueAndNamesABadState)
{
    add_member("000124");
    // 1899-12-31 is taken as no date, so month and day show empty just as for a null birthday. It
    // is also the value the card data window stores when the birthday month is cleared.
    rt::sqlca().execute("update sell_user set shengri = '1899-12-31 00:00:00', bz = 4 where id = '000124'");
    add_member("000125");
    rt::sqlca().execute("update sell_user set shengri = null where id = '000125'");
    // Committed so the window's own lookup sees both changes.
    rt::sqlca().commit();
    for (const char *id : {"000124", "000125"}) {
        vg_cardno = id;
        auto &w = harness.open<w_testcard>();
        EXPECT_EQ(w.sle_15.Text(), "");
        EXPECT_EQ(w.sle_14.Text(), "");
        EXPECT_EQ(w.sle_10.Text(), QString(id) == "000124" ? "卡状态错" : "正常");
        w.p_1.click();
    }
}

TEST_F(CardWindows, TheCardTestRefusesAFailedSwipeAndAnUnknownNumber)
{
    struct Case { QString cardno; QString title, text; };
    const Case cases[] = {
        {"FFFFFF", "错误!", "划卡、划卡器错误或卡号有误!"},
        {"000999", "提示", "卡号不存在!"},
    };
    // Either refusal shows one box and closes the card test before the operator can use it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cardno.toStdString());
        vg_cardno = c.cardno;
        harness.clear_boxes();
        harness.answer_next(c.title, rt::Ok);
        harness.open("w_testcard");
        EXPECT_FALSE(harness.is_open("w_testcard"));
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(harness.boxes().back().text, c.text);
    }
}

} // namespace

namespace {

// A failing lookup shows the database's error first, then the card test's own box.
TEST_F(CardWindows, TheCardTestReportsADatabaseErrorInTwoBoxes)
{
    // Renaming the table makes the member lookup fail with a database error instead of finding no
    // row.
    rt::sqlca().execute("alter table sell_user rename to sell_user_gone");
    rt::sqlca().commit();
    vg_cardno = "000123";
    // The database error box comes first, then the card test's own box, in this order.
    harness.answer_next("数据库错误", rt::Ok);
    harness.answer_next("错误", rt::Ok);
    harness.open("w_testcard");
    EXPECT_FALSE(harness.is_open("w_testcard"));
    ASSERT_EQ(harness.boxes().size(), 2u);
    EXPECT_EQ(harness.boxes()[0].title, "数据库错误");
    EXPECT_EQ(harness.boxes()[1].text, "数据库操作错!");
}

} // namespace
