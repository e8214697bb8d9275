#pragma once
// The program started on the working folder as an operator starts it after a crash or a power
// cut: the application's open event checks the file, connects and opens the login window.
// Afterwards the login window is closed and sqlca disconnected, so the test goes on with the
// file as the start left it.
#include "support/harness.h"

#include <gtest/gtest.h>

namespace support {

// A start that shows any box or opens no login window fails.
::testing::AssertionResult program_starts(Harness &harness);

// What the operator saw at the start: "" when the login window opened without a box, the box
// the start showed ("title / text", answered with its default button: the start refused the
// file in its own words), or "no login window". The box is the test's to look at, not an
// unscripted one; the harness's boxes are strict again afterwards.
QString what_the_start_shows(Harness &harness);

} // namespace support
