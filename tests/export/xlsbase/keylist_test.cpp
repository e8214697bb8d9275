// The sorted key list and the bit functions of the password verifier.
#include "export/xlsbase/n_associated_ulong_srv.h"
#include "export/xlsbase/uf_bit.h"
#include "runtime/runtimeerror.h"

#include <gtest/gtest.h>

TEST(KeyList, ANewList)
{
    n_associated_ulong_srv list;
    EXPECT_EQ(list.of_get_keys_count(), 0u);
    // Positions count from 1, so 0 from of_find_key means the key is absent; on an empty list
    // every lookup misses.
    EXPECT_EQ(list.of_find_key(5u), 0u);
    EXPECT_FALSE(list.of_get_key(1).has_value());
    // Sorting an empty list still reports 1 and leaves the count at zero.
    EXPECT_EQ(list.of_sort_keys(), 1);
    EXPECT_EQ(list.of_get_keys_count(), 0u);
}

TEST(KeyList, AddFindAndSort)
{
    n_associated_ulong_srv list;
    // of_add_key appends without checking for duplicates and returns the new key's position, so
    // the second 7 lands at position 3; an absent key adds nothing and returns 0.
    EXPECT_EQ(list.of_add_key(7u), 1u);
    EXPECT_EQ(list.of_add_key(3u), 2u);
    EXPECT_EQ(list.of_add_key(7u), 3u);
    EXPECT_EQ(list.of_add_key(std::nullopt), 0u);
    // With 7 held twice, of_find_key gives the first position, 1.
    EXPECT_EQ(list.of_find_key(7u), 1u);
    EXPECT_EQ(list.of_get_key_index(std::nullopt), 0u);
    EXPECT_EQ(list.of_get_keys_count(), 3u);
    EXPECT_EQ(list.of_get_key(3), 7u);
    EXPECT_FALSE(list.of_get_key(4).has_value());
    // Sorting also drops duplicates: 7, 3, 7 becomes 3, 7, and the count falls from 3 to 2.
    EXPECT_EQ(list.of_sort_keys(), 1);
    EXPECT_EQ(list.of_get_keys_count(), 2u);
    EXPECT_EQ(list.of_get_key(1), 3u);
    EXPECT_EQ(list.of_get_key(2), 7u);
    EXPECT_EQ(list.of_add_key(1u), 3u);   // continues after the sorted keys
    // A position past the end gives an empty optional, but position 0 throws a runtime error
    // instead.
    EXPECT_THROW(list.of_get_key(0), rt::RuntimeError);
}

TEST(KeyList, SmallestKeyFromABound)
{
    n_associated_ulong_srv list;
    for (quint32 k : {5u, 2u, 5u}) list.of_add_key(k);
    struct Case { quint32 bound; quint32 position; };
    // The result is the position of the smallest key not below the bound, the later one among
    // equal keys: with keys 5, 2, 5, bound 3 and bound 5 give 3, bound 2 gives 2, and bound 6
    // gives 0 since every key lies below it.
    for (const Case c : {Case{3, 3}, Case{0, 2}, Case{6, 0}, Case{5, 3}, Case{2, 2}})
        EXPECT_EQ(list.of_get_index_min_key(c.bound), c.position) << c.bound;
    EXPECT_EQ(list.of_get_index_min_key(std::nullopt), 0u);
}

TEST(KeyList, SortingKeepsZeroAndEndsAfterTheLargestKey)
{
    struct Case { std::vector<quint32> in, out; };
    // Zero stays as an ordinary key, and 4294967295, the largest 32-bit value, sorts last without
    // wrapping.
    const Case cases[] = {
        {{4, 0}, {0, 4}},
        {{9, 1, 9, 65535, 1}, {1, 9, 65535}},
        {{4294967295u, 2, 4294967295u}, {2, 4294967295u}},
    };
    for (const auto &c : cases) {
        n_associated_ulong_srv list;
        for (quint32 k : c.in) list.of_add_key(k);
        list.of_sort_keys();
        // il_keys is read directly, so after sorting it must hold exactly the distinct keys in
        // order, with no leftover entries.
        EXPECT_EQ(list.il_keys, c.out);
        EXPECT_EQ(list.of_get_keys_count(), quint32(c.out.size()));
    }
}

TEST(BitOperations, Values)
{
    struct Case { const char *what; quint32 got, expected; };
    // A left shift keeps only 32 bits (3 << 31 loses its top bit) and a negative count gives 0;
    // AND keeps the full width (65541 & 65536 is 65536) while XOR keeps only the low 16 bits, so
    // 65541 ^ 3, which is 0x10006, gives 6.
    const Case cases[] = {
        {"1 << 0", uf_bitshl(1, 0), 1},
        {"32767 << 15", uf_bitshl(32767, 15), 1073709056},
        {"3 << 31", uf_bitshl(3, 31), 2147483648u},
        {"5 << -1", uf_bitshl(5, -1), 0},
        {"1073709056 >> 15", uf_bitshr(1073709056, 15), 32767},
        {"7 >> 0", uf_bitshr(7, 0), 7},
        {"12 & 10", uf_bitand(12, 10), 8},
        {"12 | 10", uf_bitor(12, 10), 14},
        {"12 ^ 10", uf_bitxor(12, 10), 6},
        {"65541 & 65536", uf_bitand(65541, 65536), 65536},
        {"65541 ^ 3 (16 bits)", uf_bitxor(65541, 3), 6},
        {"0 & 0", uf_bitand(0, 0), 0},
        {"0 | 0", uf_bitor(0, 0), 0},
        {"0 ^ 0", uf_bitxor(0, 0), 0},
    };
    for (const auto &c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(BitOperations, ANegativeRightShiftIsADivisionByZero)
{
    try {
        // A negative count for the right shift raises a runtime error of the divide-by-zero kind
        // instead of returning a value.
        uf_bitshr(8, -1);
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError &e) {
        EXPECT_EQ(e.kind(), rt::RuntimeError::DivideByZero);
    }
}

// The sheet-protection verifier as the worksheets compute it, for a known password.
TEST(BitOperations, PasswordVerifier)
{
    const QString password = QStringLiteral("abcdefghij");
    quint32 verifier = 0;
    for (int i = 0; i < password.size(); ++i) {
        // Each character code is shifted by its 1-based position; bits 0 to 14 and bits 15 to 29
        // are then folded together, so a code below 32768 is rotated left within 15 bits rather
        // than cut.
        const quint32 shifted = uf_bitshl(password[i].unicode(), i + 1);
        const quint32 low = uf_bitand(shifted, 32767);
        const quint32 high = uf_bitshr(uf_bitand(shifted, uf_bitshl(32767, 15)), 15);
        verifier = uf_bitxor(verifier, uf_bitor(low, high));
    }
    // The length and the constant 0xCE4B are XORed in after all characters.
    verifier = uf_bitxor(verifier, quint32(password.size()));
    verifier = uf_bitxor(verifier, 0xCE4B);
    EXPECT_EQ(verifier, 0xFEF1u);
}
