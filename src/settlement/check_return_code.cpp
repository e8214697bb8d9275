/*
 * Maps an FTP return code, as FtpClient produces it, to its short English message by a linear
 * search of a fixed table. A code that is not in the table yields an empty string.
 */
#include "settlement/check_return_code.h"

QString check_return_code(int local_lnrc)
{
    // The table holds pairs of code and message. Each code appears once, so the first match is the
    // only match.
    static const struct {
        int code;
        const char *text;
    } texts[] = {
        {0, "O.K."},
        {1, "User Needs a Password"},
        {2, "Account Needed"},
        {-1, "Transfer Aborted By User"},
        {1000, "Error In Parameters"},
        {1001, "User Already Has An FTP Session Open"},
        {1002, "FTPinit Has Not Been Called"},
        {1003, "User Is Not Connected"},
        {1004, "Cannot Open Specified File"},
        {1005, "Cannot Open Or Cannot Write Into File"},
        {1006, "FTPrelease Without FTPinit"},
        {1007, "FTPrelease Without Any Close"},
        {1008, "File Action Not Taken"},
        {1009, "Server Rejects User ID & Password"},
        {1010, "Server Cannot Open Specified File"},
        {1011, "Host Refused The Transfer"},
        {1012, "Winsock Version Is Wrong"},
        {1013, "Close Failed - Probably A CMD In Progress"},
        {1014, "Delete Error - File Is Probably Locked"},
        {2001, "Cannot Resolve Host Address"},
        {2002, "Host Does Not Send An Answer"},
        {2003, "Error During Connection"},
        {2004, "Host Has No FTP Server"},
        {2005, "Can't Send Data - Network Down Error"},
        {2006, "Connection On Data-Port Failed"},
        {2007, "Time Out Occurred"},
        {3001, "Unexpected Answer"},
        {3002, "Host Rejects The TYPE Command"},
        {3003, "Host Does Not Recognize The Command"},
        {3005, "Server Doesn't Support Passive Mode"},
        {5002, "Insufficient Free Resources"},
    };
    // Example: 1011 matches its row and returns "Host Refused The Transfer". 3004 has no row, so
    // the loop ends and the empty QString is returned. The texts are plain ASCII, so fromLatin1
    // keeps them unchanged.
    for (const auto &t : texts)
        if (t.code == local_lnrc) return QString::fromLatin1(t.text);
    return {};
}
