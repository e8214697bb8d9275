/*
 * Bit helpers on 32-bit unsigned values: the two shifts check their count first, and the three
 * bitwise operations apply their operator directly.
 */
#include "export/xlsbase/uf_bit.h"

#include "runtime/runtimeerror.h"

quint32 uf_bitshl(quint32 al_val, int ai_bitcount)
{
    // Checked before shifting because a shift by a negative count or by 32 or more is undefined in
    // C++.
    if (ai_bitcount < 0 || ai_bitcount > 31) return 0;
    return al_val << ai_bitcount;
}

quint32 uf_bitshr(quint32 al_val, int ai_bitcount)
{
    if (ai_bitcount < 0)
        throw rt::RuntimeError(rt::RuntimeError::DivideByZero, QStringLiteral("Divide by zero"));
    if (ai_bitcount > 31) return 0;
    return al_val >> ai_bitcount;
}

quint32 uf_bitand(quint32 al_val1, quint32 al_val2) { return al_val1 & al_val2; }
quint32 uf_bitor(quint32 al_val1, quint32 al_val2) { return al_val1 | al_val2; }
quint32 uf_bitxor(quint32 al_val1, quint32 al_val2) { return (al_val1 ^ al_val2) & 0xFFFFu; }
