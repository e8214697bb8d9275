#pragma once
// The program started on the working folder as an operator starts it after a crash or a power
// cut: the application's open event checks the file, connects and opens the login window. A
// start that shows any box or opens no login window fails. Afterwards the login window is
// closed and sqlca disconnected, so the test goes on with the file as the start left it.
#include "support/harness.h"

#include <gtest/gtest.h>

namespace support {

::testing::AssertionResult program_starts(Harness &harness);

} // namespace support
