// The record builder: header, fields little-endian in order, short and long records alike,
// and copies that stand on their own.
#include "export/xlsbase/xls_record.h"
#include "support/xlstest.h"

#include <gtest/gtest.h>

using xlstest::hex;

namespace {

TEST(RecordBuilder, FieldsFollowTheHeaderInOrder)
{
    xls::Record r(0x0203, 14);
    r.v(0x12345).V(0x0A0B0C0D).C(0x1FF).d(1.5);
    EXPECT_EQ(hex(r.data()), "03 02 0E 00 45 23 0D 0C 0B 0A FF 00 00 00 00 00 00 F8 3F");
    EXPECT_EQ(r.size(), 19);
}

// Records longer than the builder keeps in place (continued texts, fonts with long names)
// grow on the heap; copies, short or long, keep their own bytes.
TEST(RecordBuilder, LongRecordsAndCopies)
{
    for (const int length : {0, 10, 60, 61, 200, 9000}) {
        SCOPED_TRACE(length);
        QByteArray body;
        for (int i = 0; i < length; ++i) body.append(char(i * 7));
        xls::Record r(0x00FC, quint16(length));
        r.bytes(body.left(length / 2)).bytes(QByteArray()).bytes(body.mid(length / 2));
        ASSERT_EQ(r.size(), 4 + length);
        EXPECT_EQ(r.data().mid(4), body);
        xls::Record copy(r);
        xls::Record assigned(0x0001, 0);
        assigned = r;
        r.C(0xEE);   // the first record changes after the copies were made
        EXPECT_EQ(copy.data(), assigned.data());
        EXPECT_EQ(copy.data().mid(4), body);
        EXPECT_EQ(r.size(), 5 + length);
        assigned = assigned;
        EXPECT_EQ(assigned.data().mid(4), body);
    }
}

} // namespace
