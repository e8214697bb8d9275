// The string-keyed table (format registry) and the byte-string-keyed table (string table).
#include "export/xlsbase/n_cst_hash.h"
#include "export/xlsbase/n_cst_hash_blob.h"
#include "support/xlstest.h"

#include <gtest/gtest.h>

using xlstest::utf16;

namespace {

// The slot an entry lies in, found by walking the chains.
template <class Table, class Key>
qint64 slotOf(Table &t, const Key &key)
{
    // Slots start at 1, so 0 can mean "not found". An entry counts only if its stored hash matches
    // and of_find_hash_entry returns that same entry.
    for (size_t i = 1; i < t.invo_fields.size(); ++i)
        for (auto *e = t.invo_fields[i]; e; e = e->invo_next)
            if (t.of_hash(key) == e->il_hash && (e == t.of_find_hash_entry(key))) return qint64(i);
    return 0;
}

} // namespace

TEST(StringHash, HashesAndSlots)
{
    struct Case { QString key; quint32 hash; qint64 slot; };
    // Each case pins the exact hash value and, for a one-entry table of capacity 8, the slot the
    // key lands in.
    const Case cases[] = {
        {"abc", 112371, 1}, {"A", 67, 5}, {"a", 100, 3}, {QString(QChar(0x4E2D)), 20638, 3},
        {"daaaaaa", 49214886, 0}, {"", 0, 1},
    };
    n_cst_hash_long t;
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.key));
        EXPECT_EQ(t.of_hash(c.key), c.hash);
        // A slot of 0 in a case means only the hash is checked.
        if (c.slot == 0) continue;
        n_cst_hash_long fresh;
        fresh.of_set_value(c.key, 1);
        EXPECT_EQ(slotOf(fresh, c.key), c.slot);
    }
    // A null string hashes to 0, the same as the empty string.
    EXPECT_EQ(t.of_hash(QString()), 0u);
}

TEST(StringHash, ANewTableIsEmpty)
{
    n_cst_hash_long t;
    QStringList keys{"stale"};
    EXPECT_EQ(t.of_get_capacity(), 8);
    // of_get_keys clears the list before filling it, so "stale" does not survive an empty table.
    EXPECT_EQ(t.of_get_keys(keys), 0);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_FALSE(t.of_key_exists("abc"));
    EXPECT_FALSE(t.of_get_value("abc").has_value());
    EXPECT_EQ(t.il_field_count, 0);
    n_cst_hash base;
    EXPECT_EQ(base.of_get_hash_entry("x"), nullptr);   // the base table's factory yields nothing
}

TEST(StringHash, GrowsByDoublingAndKeepsEveryValue)
{
    n_cst_hash_long t;
    for (int i = 0; i < 8; ++i) ASSERT_EQ(t.of_set_value(QStringLiteral("key%1").arg(i), 1000 + i), 1);
    EXPECT_EQ(t.of_get_capacity(), 8);
    t.of_set_value("key0", 1000);   // a present key: the table still doubles first
    EXPECT_EQ(t.of_get_capacity(), 16);
    // A key that was never stored lies in no slot.
    EXPECT_EQ(slotOf(t, QStringLiteral("abc")), 0);
    t.of_set_value("abc", 5);
    // At capacity 16, "abc" lands in slot 7, though slot 1 held it at capacity 8: the slot depends
    // on the capacity.
    EXPECT_EQ(slotOf(t, QStringLiteral("abc")), 7);
    for (int i = 8; i < 16; ++i) t.of_set_value(QStringLiteral("key%1").arg(i), 1000 + i);
    // Growth comes before storing whenever the count has reached the capacity, so 16 stored
    // entries push the table to 32.
    t.of_set_value("one more", 1);
    EXPECT_EQ(t.of_get_capacity(), 32);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(t.of_get_value(QStringLiteral("key%1").arg(i)), 1000 + i);
    // 16 "key" entries plus "abc" and "one more" make 18.
    EXPECT_EQ(t.il_field_count, 18);
}

TEST(StringHash, ValuesKeysAndEquality)
{
    n_cst_hash_long t;
    EXPECT_EQ(t.of_set_value("k", 1), 1);
    EXPECT_EQ(t.of_set_value("k", 2), 1);
    // Setting a present key replaces its value without adding an entry.
    EXPECT_EQ(t.il_field_count, 1);
    EXPECT_EQ(t.of_get_value("k"), 2);
    t.of_set_value("big", 70000);
    t.of_set_value("neg", -5);
    EXPECT_EQ(t.of_get_value("big"), 70000);
    EXPECT_EQ(t.of_get_value("neg"), -5);
    EXPECT_FALSE(t.of_get_value("missing").has_value());
    EXPECT_EQ(t.il_field_count, 3);
    for (const char *other : {"Sheet", "sheet", "Sheet ", "a", "ab"}) t.of_set_value(other, 9);
    // Case and a trailing space make distinct keys, so all five are new: 3 + 5 = 8.
    EXPECT_EQ(t.il_field_count, 8);
    t.of_set_value("", 4);
    // Unlike a null key, the empty key is stored once and found again.
    EXPECT_EQ(t.of_get_value(QStringLiteral("")), 4);
    // A null key equals no key: stored anew each time and never found.
    t.of_set_value(QString(), 1);
    t.of_set_value(QString(), 1);
    // Nine entries before, plus one for each null-key set, makes 11.
    EXPECT_EQ(t.il_field_count, 11);
    EXPECT_FALSE(t.of_key_exists(QString()));
}

TEST(StringHash, ListingFollowsSlotsAndChains)
{
    n_cst_hash_long t;
    for (const char *k : {"A", "a", "h"}) t.of_set_value(k, 1);
    QStringList keys{"left over"};
    EXPECT_EQ(t.of_get_keys(keys), 3);
    // Listing walks slots in rising order and each chain from its head. "h" was set after "a" in
    // the same slot, so it comes first, and slot 5's "A" comes last.
    EXPECT_EQ(keys, (QStringList{"h", "a", "A"}));
}

TEST(StringHash, DeletingHeadMiddleAndEndOfAChain)
{
    // a (100), h (107) and o (114) share slot 3 of a new table; o is the head, a the end.
    for (const char *victim : {"o", "h", "a"}) {
        SCOPED_TRACE(victim);
        n_cst_hash_long t;
        for (const char *k : {"a", "h", "o"}) t.of_set_value(k, 1);
        ASSERT_EQ(slotOf(t, QStringLiteral("a")), 3);
        ASSERT_EQ(slotOf(t, QStringLiteral("o")), 3);
        // Each position in the chain (head, middle, end) is unlinked and leaves the other two
        // reachable.
        EXPECT_EQ(t.of_delete_key(victim), 1);
        EXPECT_EQ(t.il_field_count, 2);
        for (const char *k : {"a", "h", "o"}) EXPECT_EQ(t.of_key_exists(k), QString(k) != victim) << k;
    }
    n_cst_hash_long t;
    t.of_set_value("a", 1);
    // Deleting a key that is absent still returns 1 and leaves the count unchanged.
    EXPECT_EQ(t.of_delete_key("zz"), 1);
    EXPECT_EQ(t.il_field_count, 1);
}

TEST(StringHash, CapacityAndMaximum)
{
    struct Case { qint32 request; qint32 capacity; };
    // A requested capacity is rounded up to a power of two, never below 8; for example, 100 gives
    // 128 and 9 gives 16.
    const Case cases[] = {{100, 128}, {5, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {64, 64}, {65, 128}, {1000, 1024}};
    for (const auto &c : cases) {
        n_cst_hash_long t;
        EXPECT_EQ(t.of_set_capacity(c.request), 1);
        EXPECT_EQ(t.of_get_capacity(), c.capacity) << c.request;
    }

    n_cst_hash_long fixed;
    // A maximum of 0 becomes 8, the current capacity, so the table cannot grow and 100 keys share
    // 8 chains.
    fixed.of_set_max_capacity(0);
    EXPECT_EQ(fixed.il_max_capacity, 8);
    EXPECT_EQ(fixed.of_extend_hash(1), -1);
    for (int i = 0; i < 100; ++i) fixed.of_set_value(QString::number(i), i);
    EXPECT_EQ(fixed.of_get_capacity(), 8);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(fixed.of_get_value(QString::number(i)), i);
    // A negative maximum is stored as -1 and lifts the limit: the next set, with 100 entries in 8
    // slots, doubles the table to 16.
    fixed.of_set_max_capacity(-5);
    EXPECT_EQ(fixed.il_max_capacity, -1);
    fixed.of_set_value("again", 1);
    EXPECT_EQ(fixed.of_get_capacity(), 16);

    n_cst_hash_long twenty;
    // With a maximum of 20, growth stops at 16 because the next doubling, 32, would pass it; an
    // explicit request for 100 is refused.
    twenty.of_set_max_capacity(20);
    for (int i = 0; i < 100; ++i) twenty.of_set_value(QString::number(i), i);
    EXPECT_EQ(twenty.of_get_capacity(), 16);
    EXPECT_EQ(twenty.of_set_capacity(100), -1);
}

TEST(BlobHash, HashesAndSlots)
{
    n_cst_unicode_hash_long t;
    EXPECT_EQ(t.of_hash("abc"), 112371u);
    // Keys are raw bytes: the UTF-16 bytes of "abc" are a different key, with a different hash,
    // from its one-byte form.
    EXPECT_NE(t.of_hash(utf16("abc")), 112371u);
    EXPECT_EQ(t.of_hash(QByteArray()), 0u);
    t.of_set_value("abc", 1);
    EXPECT_EQ(slotOf(t, QByteArray("abc")), 1);
    t.of_set_value(QByteArray(""), 7);
    EXPECT_EQ(t.of_get_value(QByteArray("")), 7u);
}

TEST(BlobHash, KeysAreTheirBytes)
{
    n_cst_unicode_hash_long t;
    QByteArrayList keys{"x"};
    EXPECT_EQ(t.of_get_capacity(), 8);
    EXPECT_EQ(t.of_get_keys(keys), 0);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_FALSE(t.of_key_exists(utf16("a")));
    for (const QString k : {QString("a"), QString("ab"), QString("A")}) t.of_set_value(utf16(k), 1);
    EXPECT_EQ(t.il_field_count, 3);
    EXPECT_EQ(t.of_set_value(utf16("a"), 40000), 1);
    EXPECT_EQ(t.of_set_value(utf16("ab"), 70000), 1);
    EXPECT_EQ(t.il_field_count, 3);
    EXPECT_EQ(t.of_get_value(utf16("a")), 40000u);
    EXPECT_EQ(t.of_get_value(utf16("ab")), 70000u);
    EXPECT_FALSE(t.of_get_value(utf16("b")).has_value());
    EXPECT_EQ(t.il_field_count, 3);
    EXPECT_EQ(t.of_delete_key(utf16("ab")), 1);
    // After one of the three keys is deleted, two are listed, and the leftover "x" is cleared.
    EXPECT_EQ(t.of_get_keys(keys), 2);
}

TEST(BlobHash, GrowthCapacityAndMaximum)
{
    n_cst_unicode_hash_long t;
    for (int i = 0; i < 8; ++i) t.of_set_value(utf16(QString::number(i)), i);
    EXPECT_EQ(t.of_get_capacity(), 8);
    // As in the string table, the ninth key doubles a full table of 8.
    t.of_set_value(utf16("8"), 8);
    EXPECT_EQ(t.of_get_capacity(), 16);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t.of_get_value(utf16(QString::number(i))), quint32(i));

    n_cst_unicode_hash_long wide;
    // The request of 100 rounds up to 128 here too.
    wide.of_set_capacity(100);
    EXPECT_EQ(wide.of_get_capacity(), 128);

    n_cst_unicode_hash_long fixed;
    fixed.of_set_max_capacity(0);
    for (int i = 0; i < 100; ++i) fixed.of_set_value(utf16(QString::number(i)), i);
    EXPECT_EQ(fixed.of_get_capacity(), 8);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(fixed.of_get_value(utf16(QString::number(i))), quint32(i));
}
