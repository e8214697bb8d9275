// Decimal texts (typed amounts, stored money read back) and the arithmetic on them: a result is
// the exact one or the runtime error, never a wrapped number.
#include "fuzz_support.h"
#include "runtime/decimal.h"
#include "runtime/runtimeerror.h"
#include "runtime/value.h"

using rt::Decimal;

namespace {

void expect(bool ok) { if (!ok) __builtin_trap(); }

// `op` gives either the exact value (when it lies in the range) or the runtime error.
template <typename Op>
void exactOrRefused(Op op, __int128 exact)
{
    const bool inRange = exact <= Decimal::kMaxUnits && exact >= -Decimal::kMaxUnits;
    try {
        const Decimal d = op();
        expect(inRange && d.units() == exact);
    } catch (const rt::RuntimeError &) {
        expect(!inRange);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const qsizetype cut = text.indexOf(u'\n');
    const auto a = Decimal::parse(cut < 0 ? text : text.left(cut));
    if (!a) return 0;
    // The shortest text reads back as the same amount; every rounding still shows.
    expect(Decimal::parse(a->toString()) == a);
    for (int places = 0; places <= Decimal::kScale; ++places) (void)a->toString(places);
    try { (void)Decimal::fromDouble(a->toDouble()); } catch (const rt::RuntimeError &) {}
    const __int128 x = a->units();
    exactOrRefused([&] { return -*a; }, -x);
    exactOrRefused([&] { return a->abs(); }, x < 0 ? -x : x);
    if (cut < 0) return 0;
    const auto b = Decimal::parse(text.mid(cut + 1));
    if (!b) return 0;
    const __int128 y = b->units();
    exactOrRefused([&] { return *a + *b; }, x + y);
    exactOrRefused([&] { return *a - *b; }, x - y);
    try { (void)(*a * *b); } catch (const rt::RuntimeError &) {}
    // A product of doubles as a script converts it to an integer: the number or the error.
    try { (void)rt::Value(a->toDouble() * b->toDouble()).toInt(); } catch (const rt::RuntimeError &) {}
    try { (void)(*a / *b); } catch (const rt::RuntimeError &) {}
    try { (void)a->rounded(int(b->toInt64() % 6)); } catch (const rt::RuntimeError &) {}
    (void)a->truncated(int(b->toInt64() % 6));
    return 0;
}
