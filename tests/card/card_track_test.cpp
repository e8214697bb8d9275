// The track image: what the builder makes from the card-making parameters and which texts the
// check accepts, with the one box each refusal shows.
#include "card/card_track.h"
#include "card_fixture.h"

namespace {

using cardtest::CardFiles;

// Each text is "title / message" as last_box builds it. The length and build boxes use an ASCII
// '!' and the other two a full-width '！', and the comparisons are exact.
const QString kLength = "错误! / 划卡、划卡器错误或卡号有误!";
const QString kForeign = "错误！ / 非本公司卡，不得使用！";
const QString kCheck = "错误！ / 卡校验错！";
const QString kBuild = "错误! / 生成磁条信息时出错!请仔细检查系统配置文件";

// The [CARD] section holds a 7-character shop code, a 3-character batch and a 4-character
// validity.
class TrackImage : public CardFiles {
protected:
    void SetUp() override
    {
        CardFiles::SetUp();
        write_card_section("SHOP_CODE=0000001\r\nBATCH_NO=001\r\nVAL_DATE=3012\r\n");
    }
};

TEST_F(TrackImage, ASixCharacterNumberGivesTheFullImage)
{
    // The image is ';', 18 characters up to '=' at index 19, the validity at 20 to 23, a repeat of
    // characters 1 to 10 (shop code and batch) at 24 to 33, the two-character check value at 34
    // and 35, and '?' at 36: 1+18+1+4+10+2+1 = 37.
    const QString image = creat_cardno("000123");
    ASSERT_EQ(image.size(), 37);
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(image.left(20), ";000000100100000123=");
    EXPECT_EQ(image.mid(20, 4), "3012");
    EXPECT_EQ(image.mid(1, 10), image.mid(24, 10));
    EXPECT_EQ(image.mid(34, 2), track_check_value("000123"));
    EXPECT_EQ(image.right(1), "?");
    // Reading the number back from the image gives the 6-character number it was built from.
    EXPECT_EQ(track_cardno(image), "000123");
}

// Wrong number lengths, an empty section, a 6-character shop code and a missing validity each end
// in "FFFFFF" and exactly one stop box.
TEST_F(TrackImage, TheBuilderRefusesWhatDoesNotMakeThirtySevenCharacters)
{
    struct Case { const char *section; const char *cardno; };
    const Case cases[] = {
        {"SHOP_CODE=0000001\r\nBATCH_NO=001\r\nVAL_DATE=3012\r\n", "12345"},
        {"SHOP_CODE=0000001\r\nBATCH_NO=001\r\nVAL_DATE=3012\r\n", "1234567"},
        {"SHOP_CODE=0000001\r\nBATCH_NO=001\r\nVAL_DATE=3012\r\n", "00000123"},
        {"", "000123"},                                                  // empty [CARD]: 13 characters
        {"SHOP_CODE=000001\r\nBATCH_NO=001\r\nVAL_DATE=3012\r\n", "000123"},
        {"SHOP_CODE=0000001\r\nBATCH_NO=001\r\n", "000123"},             // no validity
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.cardno);
        write_card_section(QString::fromUtf8(c.section));
        // Boxes are cleared each round, so the count of 1 holds only this case's box.
        harness.clear_boxes();
        EXPECT_EQ(creat_cardno(QString::fromUtf8(c.cardno)), "FFFFFF");
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(last_box(), kBuild);
        EXPECT_EQ(harness.boxes().back().icon, rt::Icon::StopSign);
    }
}

TEST_F(TrackImage, TheCheckAcceptsOrRefusesEachTextWithOneBox)
{
    const QString image = creat_cardno("000123");
    // Drops the '?' end sentinel, leaving 36 characters.
    const QString bare = image.chopped(1);
    QString second_block = image;
    // Index 30 lies in the repeated block at 24 to 33, so only the repeat stops matching the head.
    second_block[30] = QLatin1Char('9');
    QString wrong_check = image;
    // Index 35 is the second check character, switched between '0' and '1' so that it differs from
    // the original whatever its value was.
    wrong_check[35] = wrong_check[35] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const QString foreign = track_image("0000002", "001", "3012", "000123");
    // A validity of 0001 lies in the past, yet the case list expects that image to be accepted.
    const QString expired = track_image("0000001", "001", "0001", "000123");

    struct Case { const char *what; QString text; int result; QString box; };
    const Case cases[] = {
        {"image", image, 0, ""},
        {"image without its end sentinel", bare, 0, ""},
        {"image and blanks after it", image + "   ", 0, ""},
        {"validity in the past", expired, 0, ""},
        {"empty text", "", -9, kLength},
        {"forty 1 (nothing read)", QString(40, QLatin1Char('1')), -9, kLength},
        {"two end sentinels", image + "?", -9, kLength},
        {"blank before the image", " " + image, -9, kLength},
        {"blank before the image without ?", " " + bare, -1, kForeign},
        {"another shop's card", foreign, -1, kForeign},
        {"second block differs", second_block, -1, kCheck},
        {"check value of another number", wrong_check, -1, kCheck},
    };
    // Each text gives 0 with no box, -9 with the length text under a stop sign, or -1 with the
    // foreign or check text under an information icon. A leading blank gives -9 when the '?' is
    // there and -1 when it is not.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        harness.clear_boxes();
        EXPECT_EQ(check_card(c.text), c.result);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(harness.boxes().empty());
        } else {
            ASSERT_EQ(harness.boxes().size(), 1u);
            EXPECT_EQ(last_box(), c.box);
            EXPECT_EQ(harness.boxes().back().icon,
                      c.result == -9 ? rt::Icon::StopSign : rt::Icon::Information);
        }
    }
}

TEST_F(TrackImage, ALongShopCodeMakesACardTheCheckRefuses)
{
    // An 8-character shop code with a 2-character batch still fills 10 characters, so the builder
    // makes 37, but the check reads it as another shop's card.
    write_card_section("SHOP_CODE=00000001\r\nBATCH_NO=01\r\nVAL_DATE=3012\r\n");
    const QString image = creat_cardno("000123");
    ASSERT_EQ(image.size(), 37);
    EXPECT_EQ(check_card(image), -1);
    EXPECT_EQ(last_box(), kForeign);
}

// The builder writes the shop code trimmed; the check compares with the trimmed code too, so
// a code stored with blanks around it accepts its own cards.
TEST_F(TrackImage, AShopCodeStoredWithBlanksAcceptsItsOwnCards)
{
    // The quotes keep the blanks in the ini value; the assert below shows that the profile read
    // returns them.
    set_card_key("SHOP_CODE", "\" 0000001 \"");
    ASSERT_EQ(rt::ProfileString(ini_file, "CARD", "SHOP_CODE", ""), " 0000001 ");
    const QString image = creat_cardno("000123");
    ASSERT_EQ(image.size(), 37);
    EXPECT_EQ(check_card(image), 0);
    EXPECT_TRUE(harness.boxes().empty());
}

// The check reads the shop code from the ini each time it runs, so changing it refuses images
// built under the old code.
TEST_F(TrackImage, ANewShopCodeRefusesTheCardsOfTheOldOne)
{
    const QString image = creat_cardno("000123");
    set_card_key("SHOP_CODE", "0000009");
    EXPECT_EQ(check_card(image), -1);
    EXPECT_EQ(last_box(), kForeign);
}

// The check value catches every single wrong digit and every swap of two neighbouring digits
// of a card number, and always has two characters.
TEST(TrackCheckValue, CatchesOneWrongDigitAndSwappedNeighbours)
{
    // The step of 7919 samples 127 numbers, from 000000 to 997794.
    for (int n = 0; n < 1000000; n += 7919) {
        const QString number = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        const QString value = track_check_value(number);
        ASSERT_EQ(value.size(), 2);
        for (int i = 0; i < 6; ++i) {
            for (char d = '0'; d <= '9'; ++d) {
                if (number[i] == QLatin1Char(d)) continue;
                QString other = number;
                other[i] = QLatin1Char(d);
                ASSERT_NE(track_check_value(other), value) << qPrintable(number) << " " << qPrintable(other);
            }
            // Swapping two equal digits gives the same number, so only differing neighbours are
            // swapped.
            if (i < 5 && number[i] != number[i + 1]) {
                QString swapped = number;
                std::swap(swapped[i], swapped[i + 1]);
                ASSERT_NE(track_check_value(swapped), value) << qPrintable(number);
            }
        }
    }
    // Null, one-letter and non-digit input still give a two-character value.
    for (const QString &odd : {QString(), QStringLiteral("x"), QStringLiteral("卡号卡号卡号卡号")})
        EXPECT_EQ(track_check_value(odd).size(), 2);
}

} // namespace
