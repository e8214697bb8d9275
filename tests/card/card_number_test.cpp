// Card numbers as typed, and the names of card states.
#include "core/globals.h"
#include "card/card_number.h"

#include <gtest/gtest.h>

namespace {

TEST(ChgCardno, NormalisesTypedNumbersToTheCardLength)
{
    struct Case { int cardlen; const char *text; const char *result; };
    const Case cases[] = {
        {6, " 123 ", "000123"},
        {6, ";123?", "000123"},
        {6, "；123？", "000123"},
        {6, ";123？", "000123"},
        {6, "；123?", "000123"},
        {6, ";123", "00;123"},
        {6, "123?", "00123?"},
        {6, ";;123??", "0;123?"},
        {6, "123456", "123456"},
        {6, "1234567", "1234567"},
        {6, "", "000000"},
        {6, "   ", "000000"},
        {6, ";?", "000000"},
        {6, "; 12?", "000 12"},
        {6, ";000000100100000123=30120000001001" "42?", "000000100100000123=3012000000100142"},
        {8, "123", "00000123"},
        {0, "123", "123"},    // no card length configured
        {6, "?", "00000?"},
        {6, ";", "00000;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.cardlen));
        // chg_cardno reads the card length from the global, so each case sets it first.
        g_cardlen = c.cardlen;
        EXPECT_EQ(chg_cardno(QString::fromUtf8(c.text)), QString::fromUtf8(c.result));
    }
    // The last case leaves g_cardlen at 6; resetting keeps that from later tests.
    reset_globals();
}

// Only the exact codes "0" to "3" have names. Null, empty, padded and two-digit codes all give the
// error name.
TEST(GetCardbz, NamesEveryStateAndRefusesTheRest)
{
    struct Case { QString code; const char *name; };
    const Case cases[] = {
        {"0", "正常"}, {"1", "冻结"}, {"2", "挂失"}, {"3", "销户"},
        {"4", "卡状态错"}, {"", "卡状态错"}, {QString(), "卡状态错"}, {" 0", "卡状态错"}, {"00", "卡状态错"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(get_cardbz(c.code), QString::fromUtf8(c.name));
    }
}

} // namespace
