// The FTP return-code texts: listed codes give their text, every other code the empty text.
#include "settlement/check_return_code.h"

#include <gtest/gtest.h>

// Each case pairs a code with its expected text; the codes expecting an empty text sit right
// beside listed ones (1015 after 1014, 2000 before 2001, -2 below -1).
TEST(CheckReturnCode, ListedCodesGiveTheirTextOthersNone)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "O.K."},
        {-1, "Transfer Aborted By User"},
        {1, "User Needs a Password"},
        {1009, "Server Rejects User ID & Password"},
        {1014, "Delete Error - File Is Probably Locked"},
        {2001, "Cannot Resolve Host Address"},
        {2007, "Time Out Occurred"},
        {3005, "Server Doesn't Support Passive Mode"},
        {5002, "Insufficient Free Resources"},
        {1015, ""},
        {2000, ""},
        {3004, ""},
        {-2, ""},
        {5001, ""},
    };
    // The expected text is read as Latin-1. Streaming the code onto a failure shows which case
    // failed, since all cases run in one test.
    for (const auto &c : cases) EXPECT_EQ(check_return_code(c.code), QString::fromLatin1(c.text)) << c.code;
}
