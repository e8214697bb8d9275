#include "runtime/runtimeerror.h"
#include "runtime/value.h"

#include <gtest/gtest.h>

#include <limits>

using rt::Value;

// A number converted to an integer keeps its whole part towards zero, or is refused as money
// beyond its range is: never a number of another size.
TEST(Value, ToIntKeepsTheWholePartOrRaisesOverflow)
{
    struct Case { double in; qint64 out; };
    const Case kept[] = {
        {-3.9, -3}, {3.9, 3}, {9.2e18, 9200000000000000000LL}, {-0x1p63, std::numeric_limits<qint64>::min()},
    };
    for (const Case &c : kept) EXPECT_EQ(Value(c.in).toInt(), c.out) << c.in;
    for (double beyond : {1e20, -1e20, 0x1p63, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(beyond);
        try {
            const qint64 wrapped = Value(beyond).toInt();
            ADD_FAILURE() << "gave " << wrapped;
        } catch (const rt::RuntimeError &e) {
            EXPECT_EQ(e.kind(), rt::RuntimeError::Overflow);
        }
    }
}
