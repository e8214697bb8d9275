#pragma once
// The short English message of an FTP transfer's return code.
#include <QString>

// The text of `local_lnrc` ("O.K." for 0, "Server Rejects User ID & Password" for 1009 ...);
// the empty text for a code without one.
QString check_return_code(int local_lnrc);
