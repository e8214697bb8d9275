#pragma once
// A working folder with daru.ini whose [CARD] section the test sets, the globals at their
// start values, and every message box recorded.
#include "core/globals.h"
#include "runtime/profile.h"
#include "support/harness.h"

#include <QFile>
#include <gtest/gtest.h>

namespace cardtest {

inline support::Options no_database()
{
    support::Options o;
    o.database = false;
    return o;
}

class CardFiles : public ::testing::Test {
protected:
    CardFiles() : harness(no_database()) {}
    void SetUp() override
    {
        ini_file = harness.ini_file();
        // The card functions' boxes are the subject of these tests: they look at boxes().
        harness.strict_boxes(false);
    }

    void set_card_key(const QString &key, const QString &value)
    {
        ASSERT_EQ(rt::SetProfileString(ini_file, "CARD", key, value), 1);
    }
    // Replaces the whole [CARD] section by `lines` ("KEY=value" each).
    void write_card_section(const QString &lines)
    {
        QFile f(ini_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("[CARD]\r\n" + lines).toUtf8());
    }
    QString last_box() const
    {
        return harness.boxes().empty() ? QString()
                                       : harness.boxes().back().title + " / " + harness.boxes().back().text;
    }

    support::Harness harness;
};

} // namespace cardtest
