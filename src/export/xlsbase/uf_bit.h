#pragma once
// Shifts and bitwise operations on unsigned longs, for the sheet-password verifier.
#include <QtGlobal>

// Left shift, bits past bit 31 lost; a negative count gives 0, a count of 32 or more 0.
quint32 uf_bitshl(quint32 al_val, int ai_bitcount);
// Right shift; a negative count is the runtime's division-by-zero error (rt::RuntimeError);
// a count of 32 or more gives 0.
quint32 uf_bitshr(quint32 al_val, int ai_bitcount);
quint32 uf_bitand(quint32 al_val1, quint32 al_val2);
quint32 uf_bitor(quint32 al_val1, quint32 al_val2);
// XOR of the low 16 bits only; bits 16 to 31 of the result are 0.
quint32 uf_bitxor(quint32 al_val1, quint32 al_val2);
