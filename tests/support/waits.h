#pragma once
// How long a test waits for what another process, a thread or the program does: a child's next
// line, a busy wait the test hands the program where the test is not about that wait's length,
// a loop bounded by time. Each such wait is written as it holds on a machine several times
// slower than a developer's (two cores, a busy CI machine) and goes through wait_ms, which
// stretches it by the factor in POINTS_TEST_WAIT_FACTOR (a whole number; 1 when it is unset).
// tests/valgrind/run multiplies that factor by ten, since under valgrind every step takes many
// times longer; the scripts read it as wait_factor() does (tests/support/wait_factor.sh).
//
// A wait a test is about (a restore refused once its wait has run out while another program
// keeps the lock) stays as it is, or is stretched only where the test still shows what it shows.
#include <cstdlib>

namespace support {

// The factor every bounded wait of the tests is stretched by (at least 1).
inline int wait_factor()
{
    static const int factor = [] {
        const char *set = std::getenv("POINTS_TEST_WAIT_FACTOR");
        const int n = set ? std::atoi(set) : 1;
        return n > 1 ? n : 1;
    }();
    return factor;
}

// `ms` stretched by the factor: the bound to use for a wait written as `ms`.
inline int wait_ms(int ms) { return ms * wait_factor(); }

} // namespace support
