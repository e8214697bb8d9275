// The serial settings string, the numbers taken from the reader settings, and which library
// calls a read and a write make, with recording libraries in place of the reader.
#include "core/outside.h"
#include "card/card_track.h"
#include "card/card_write.h"
#include "card/reader_access.h"
#include "cardsim.h"
#include "card_fixture.h"

#include <QStringList>

namespace {

using cardtest::CardFiles;

// The forty '1's are what read_card returns when no track came back: no reader family set, a
// refused port, or a reader that wrote nothing.
const QString kForty(40, QLatin1Char('1'));

// What the reader calls did, in order, and what they answer.
struct Reader {
    // Each call the recording libraries get is logged here as text and compared whole with a
    // case's expected list.
    QStringList calls;
    // Answers returned by the calls. 1 lets Init_com open the port, and any other value is a
    // refusal shown as "错误返回值:N". For the second family, readcard and writecard answer 0 on
    // success.
    short init = 1, rcard = 1, wcard = 1, readcard = 0, writecard = 0;
    // An empty track leaves the caller's buffer as it was, which is how a reader that returns
    // nothing is played.
    QString track;        // written into the buffer by a read, when not empty
};
// The factories given to provide_iccard and provide_ghc715 take no arguments, so the recording
// libraries reach the fixture's Reader through this pointer. It is set in SetUp and cleared in
// TearDown, and it must be set whenever a recording library is called.
Reader *reader_now = nullptr;

// Stands in for the first family's library: open the port, read or write one track, close.
class RecordingIccard final : public IccardLibrary {
public:
    short Init_com(const QString &sett) override { reader_now->calls << "Init_com " + sett; return reader_now->init; }
    // Logs the track number and hands back the stored track and answer.
    short Rcard(QString &rdata, short track) override
    {
        reader_now->calls << QStringLiteral("Rcard %1").arg(track);
        if (!reader_now->track.isEmpty()) rdata = reader_now->track;
        return reader_now->rcard;
    }
    short Wcard(QString &wdata, short track) override
    {
        reader_now->calls << QStringLiteral("Wcard %1 ").arg(track) + wdata;
        return reader_now->wcard;
    }
    void close_com() override { reader_now->calls << "close_com"; }
};

// Stands in for the second family, whose read and write take the port and track in a single call
// without opening the port first.
class RecordingGhc715 final : public Ghc715Library {
public:
    short readcard(short port, short track, QString &data1, QString &data2, short model, short cmto) override
    {
        // data2.size() is logged because the caller's second buffer length (200 in the cases) is
        // part of the expected call.
        reader_now->calls << QStringLiteral("readcard %1 %2 %3 %4 %5").arg(port).arg(track).arg(data2.size()).arg(model).arg(cmto);
        if (!reader_now->track.isEmpty()) data1 = reader_now->track;
        return reader_now->readcard;
    }
    // The write logs only port, track and data; the second buffer, model and timeout are ignored.
    short writecard(short port, short track, QString &data1, QString &, short, short) override
    {
        reader_now->calls << QStringLiteral("writecard %1 %2 ").arg(port).arg(track) + data1;
        return reader_now->writecard;
    }
};

class ReaderAccess : public CardFiles {
protected:
    void SetUp() override
    {
        // The card files and box recording come first, then the pointer, so that a library made by
        // the factories has a Reader.
        CardFiles::SetUp();
        reader_now = &reader;
        provide_iccard([] { return std::make_unique<RecordingIccard>(); });
        provide_ghc715([] { return std::make_unique<RecordingGhc715>(); });
    }
    void TearDown() override
    {
        // The recording factories are removed before the pointer they read is cleared.
        provide_iccard(nullptr);
        provide_ghc715(nullptr);
        reader_now = nullptr;
    }
    Reader reader;
};

// Keys "COMn", a baud rate and a track give "n,baud,N,8,1". An empty baud rate stays empty. A
// blank after the name, a two-digit port, an empty, lower-case or "COM0" name each give "error".
// The port and track numbers are taken on their own: "COM12" and "com1" still give 12 and 1, and a
// missing or non-numeric track gives 0.
TEST_F(ReaderAccess, SettingsStringAndNumbersFromTheKeys)
{
    struct Case { const char *serial, *baudrate, *track; const char *sett; short port, trackno; };
    const Case cases[] = {
        {"COM1", "9600", "2", "1,9600,N,8,1", 1, 2},
        {"COM3", "2400", "1", "3,2400,N,8,1", 3, 1},
        {"COM9", "", "3", "9,,N,8,1", 9, 3},
        {"\"COM3 \"", "9600", "", "error", 3, 0},   // a blank after the name
        {"COM12", "9600", "x", "error", 12, 0},
        {"", "9600", "2", "error", 0, 2},
        {"com1", "9600", "2", "error", 1, 2},
        {"COM0", "9600", "2", "error", 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        write_card_section(QStringLiteral("SERIAL=%1\r\nBAUDRATE=%2\r\nTRACK=%3\r\n")
                               .arg(QString::fromUtf8(c.serial), c.baudrate, c.track));
        EXPECT_EQ(get_port(), QString::fromUtf8(c.sett));
        EXPECT_EQ(card_port_number(), c.port);
        EXPECT_EQ(card_track_number(), c.trackno);
    }
}

TEST_F(ReaderAccess, AReadCallsTheConfiguredFamilyOnly)
{
    const QString track = ";000000100100000123=30120000001001" "42?";
    struct Case {
        const char *what; QString type; short init; QStringList calls; QString result; QString box;
    };
    // The first family opens with v_set, reads track 2 and always closes, and it skips the read
    // when the port is refused. The second family makes one readcard call. An empty type, or a
    // type with a trailing blank, makes no call at all.
    const Case cases[] = {
        {"first family", reader_family_1, 1, {"Init_com 3,2400,N,8,1", "Rcard 2", "close_com"}, track, ""},
        {"first family, port refused", reader_family_1, 0, {"Init_com 3,2400,N,8,1", "close_com"}, kForty,
         "错误! / 错误返回值:0"},
        {"second family", reader_family_2, 1, {"readcard 3 2 200 1 5000"}, track, ""},
        {"no family", "", 1, {}, kForty, ""},
        {"another text", reader_family_1 + " ", 1, {}, kForty, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_card_section("SERIAL=COM3\r\nTRACK=2\r\nBAUDRATE=2400\r\n");
        // The quotes keep the trailing blank of the "another text" case in the stored type.
        set_card_key("TYPE", "\"" + c.type + "\"");
        // Init_com is expected to receive this string, which the cases set in v_set directly
        // rather than through get_port.
        v_set = "3,2400,N,8,1";
        reader.calls.clear();
        reader.init = c.init;
        reader.track = track;
        harness.clear_boxes();
        EXPECT_EQ(read_card(), c.result);
        EXPECT_EQ(reader.calls, c.calls);
        EXPECT_EQ(last_box(), c.box);
    }
}

TEST_F(ReaderAccess, AReaderThatWritesNothingLeavesTheFortyOnes)
{
    write_card_section(QStringLiteral("TYPE=%1\r\nSERIAL=COM2\r\n").arg(reader_family_2));
    // readcard answers 3 and the track is empty, so nothing is written into the buffer. With no
    // TRACK key the logged track is 0 and the port is 2 from COM2.
    reader.readcard = 3;
    EXPECT_EQ(read_card(), kForty);
    EXPECT_EQ(reader.calls, QStringList{"readcard 2 0 200 1 5000"});
}

TEST_F(ReaderAccess, AWriteGivesTheOutcomeOfTheCall)
{
    struct Case {
        const char *what; QString type; short init, wcard, writecard; int outcome; QStringList calls; QString box;
    };
    // For the first family the outcome is Init_com's answer when the port is refused, and
    // otherwise Wcard's answer, with no box when the write fails (6). For the second family a
    // writecard answer of 0 gives 1, and any other answer is returned with a box. No family gives
    // 0 and no call.
    const Case cases[] = {
        {"first family written", reader_family_1, 1, 1, 0, 1, {"Init_com 1,9600,N,8,1", "Wcard 2 IMG", "close_com"}, ""},
        {"first family port refused", reader_family_1, 2, 1, 0, 2, {"Init_com 1,9600,N,8,1", "close_com"},
         "错误! / 错误返回值:2"},
        {"first family write failed", reader_family_1, 1, 6, 0, 6, {"Init_com 1,9600,N,8,1", "Wcard 2 IMG", "close_com"}, ""},
        {"second family written", reader_family_2, 1, 1, 0, 1, {"writecard 1 2 IMG"}, ""},
        {"second family failed", reader_family_2, 1, 1, 3, 3, {"writecard 1 2 IMG"}, "错误! / 错误返回值:3"},
        {"no family", "", 1, 1, 0, 0, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_card_section(QStringLiteral("SERIAL=COM1\r\nTRACK=2\r\nTYPE=%1\r\n").arg(c.type));
        v_set = "1,9600,N,8,1";
        // A fresh Reader clears the log and sets every answer back to its default, with an empty
        // track.
        reader = Reader{};
        reader.init = c.init; reader.wcard = c.wcard; reader.writecard = c.writecard;
        harness.clear_boxes();
        EXPECT_EQ(write_card_image("IMG"), c.outcome);
        EXPECT_EQ(reader.calls, c.calls);
        EXPECT_EQ(last_box(), c.box);
    }
}

// A card write: which calls it makes and the outcome it leaves, with the reason shown for
// every outcome but "written".
TEST_F(ReaderAccess, ACardWriteEndsWithAnOutcome)
{
    const QString params = "SHOP_CODE=0000001\r\nBATCH_NO=001\r\nVAL_DATE=3012\r\n"
                           "SERIAL=COM1\r\nBAUDRATE=9600\r\nTRACK=2\r\n";
    write_card_section(params);
    // The expected image is built from the same section the cases use, so a write must carry
    // exactly this image.
    const QString image = creat_cardno("000123");
    const QString length_box = "错误! / 磁卡只能存放6位卡号，系统设置的卡号长度为8位，不能刷卡或写卡!";
    struct Case {
        const char *what; QString section; int cardlen; QString cardno;
        short init, wcard, writecard; int outcome; QStringList calls; QString box;
    };
    // A number whose length is not g_cardlen, including a length of 0, gives write_wrong_length
    // before any call. A card length of 8 gives -1 with its own box. A missing type gives
    // write_no_reader, and missing card-making parameters give -1 with the build box.
    const Case cases[] = {
        {"first family", params + "TYPE=" + reader_family_1, 6, "000123", 1, 1, 0, 1,
         {"Init_com 1,9600,N,8,1", "Wcard 2 " + image, "close_com"}, ""},
        {"first family port refused", params + "TYPE=" + reader_family_1, 6, "000123", 2, 1, 0, 2,
         {"Init_com 1,9600,N,8,1", "close_com"}, "错误! / 错误返回值:2"},
        {"second family", params + "TYPE=" + reader_family_2, 6, "000123", 1, 1, 0, 1,
         {"writecard 1 2 " + image}, ""},
        {"second family fails", params + "TYPE=" + reader_family_2, 6, "000123", 1, 1, 3, 3,
         {"writecard 1 2 " + image}, "错误! / 错误返回值:3"},
        {"number too short", params + "TYPE=" + reader_family_1, 6, "00012", 1, 1, 0, write_wrong_length,
         {}, "错误! / 卡号\"00012\"不是6位，没有写卡!"},
        {"no card length", params + "TYPE=" + reader_family_1, 0, "000123", 1, 1, 0, write_wrong_length,
         {}, "错误! / 卡号\"000123\"不是0位，没有写卡!"},
        {"eight-character numbers", params + "TYPE=" + reader_family_1, 8, "00000123", 1, 1, 0, -1,
         {}, length_box},
        {"no family", params, 6, "000123", 1, 1, 0, write_no_reader, {}, "错误! / 没有设置划卡器类型，没有写卡!"},
        {"no card-making parameters", "SERIAL=COM1\r\nBAUDRATE=9600\r\nTRACK=2\r\nTYPE=" + reader_family_1, 6, "000123", 1, 1, 0, -1,
         {}, "错误! / 生成磁条信息时出错!请仔细检查系统配置文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_card_section(c.section);
        g_cardlen = c.cardlen;
        reader = Reader{};
        reader.init = c.init; reader.wcard = c.wcard; reader.writecard = c.writecard;
        harness.clear_boxes();
        EXPECT_EQ(write_card(c.cardno), c.outcome);
        EXPECT_EQ(reader.calls, c.calls);
        EXPECT_EQ(last_box(), c.box);
        // A refused or failed write shows exactly one box, and a successful one none.
        EXPECT_EQ(harness.boxes().size(), c.box.isEmpty() ? 0u : 1u);
        // Every case leaves v_set at the string for COM1 at 9600 baud, even when no reader call
        // was made.
        EXPECT_EQ(v_set, "1,9600,N,8,1");
    }
}

} // namespace

namespace {

// The reader functions through the libraries bound by default (the serial back end) and the
// simulated reader of each family on COM1.
TEST_F(CardFiles, SwipeAndWriteThroughTheSimulatedReader)
{
    for (int family : {1, 2}) {
        SCOPED_TRACE(family);
        write_card_section(QStringLiteral("SHOP_CODE=0000001\r\nBATCH_NO=001\r\nVAL_DATE=3012\r\n"
                                          "TYPE=%1\r\nSERIAL=COM1\r\nBAUDRATE=9600\r\nTRACK=2\r\n")
                               .arg(family == 1 ? reader_family_1 : reader_family_2));
        CardSim sim(family);
        // The simulator holds the card built from these parameters before it starts serving.
        sim.present(creat_cardno("000123"));
        // POINTS_COM1 names the device that COM1 opens, here the simulator's device for this
        // family.
        qputenv("POINTS_COM1", sim.device().toLocal8Bit());
        sim.start();

        // The first family's Init_com receives v_set, so it is taken from the settings before the
        // read.
        v_set = get_port();
        const QString track = read_card();
        EXPECT_EQ(check_card(track), 0);
        EXPECT_EQ(track_cardno(track), "000123");

        const QString image = creat_cardno("000456");
        // A write answered 1 leaves the new image on the simulated card and shows no box.
        EXPECT_EQ(write_card_image(image), 1);
        EXPECT_EQ(sim.card(), image);
        EXPECT_TRUE(harness.boxes().empty());
        // Unset each round, so the next family and later tests do not reach this simulator.
        qunsetenv("POINTS_COM1");
    }
}

} // namespace
