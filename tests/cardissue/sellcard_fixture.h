#pragma once
// A logged-in session on the delivered database with the card-issue window's helpers: the
// [SHOW] keys, the reader simulator for swipe mode, and a look at what a kill of the process
// would leave on disk.
#include "core/globals.h"
#include "card/card_track.h"
#include "card/reader_access.h"
#include "cardissue/w_sellcard.h"
#include "cardsim.h"
#include "runtime/message.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace cardissue_test {

class SellCard : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        ASSERT_EQ(g_cardlen, 6);
        g_hkbz = "1";
    }
    void TearDown() override { qunsetenv("POINTS_COM1"); }

    void set_show(const char *key, const QString &value)
    {
        ASSERT_EQ(rt::SetProfileString(ini_file, "SHOW", key, value), 1);
    }
    // Swipe mode with a reader of `family` on COM1 holding a blank card.
    CardSim &swipe_reader(int family = 1)
    {
        g_hkbz = "0";
        for (const auto &[key, value] : {std::pair<const char *, const char *>{"SHOP_CODE", "0000001"},
                                          {"BATCH_NO", "001"}, {"VAL_DATE", "3012"}})
            rt::SetProfileString(ini_file, "CARD", key, value);
        rt::SetProfileString(ini_file, "CARD", "SERIAL", "COM1");
        rt::SetProfileString(ini_file, "CARD", "BAUDRATE", "9600");
        rt::SetProfileString(ini_file, "CARD", "TRACK", "2");
        rt::SetProfileString(ini_file, "CARD", "TYPE", family == 1 ? reader_family_1 : reader_family_2);
        sim = std::make_unique<CardSim>(family);
        sim->present("blank card");
        qputenv("POINTS_COM1", sim->device().toLocal8Bit());
        sim->start();
        return *sim;
    }
    // The card-write window does its write as soon as it opens.
    void write_when_asked()
    {
        harness.on_open("w_writecard", [](rt::Window &w) { w.fireTimer(); });
    }
    // A card number typed and confirmed, a name typed.
    void enter_card(w_sellcard &w, const QString &cardno, const QString &name = "李四")
    {
        w.sle_1.type(cardno);
        w.sle_1.pressEnter();
        w.sle_2.type(name);
    }
    QString count(const QString &table, const QString &where)
    {
        return committed(("select count(*) from " + table + " where " + where).toUtf8().constData());
    }
    // What a kill of the process now would leave: the database files as they are on disk,
    // copied and opened afresh by a connection of the program's own (which rolls an unfinished
    // transaction back, as a restart does). The count `sql` gives there.
    QString after_kill(const char *sql)
    {
        const QString dir = harness.path("killed");
        QDir().mkpath(dir);
        for (const char *suffix : {"", "-journal", "-wal"}) {
            QFile::remove(dir + "/points" + suffix);
            if (QFile::exists(harness.database() + suffix)) QFile::copy(harness.database() + suffix, dir + "/points" + suffix);
        }
        rt::Transaction reopened;
        reopened.database = dir + "/points";
        reopened.connect();
        if (reopened.sqlcode != 0) return "<cannot open>";
        QString n;
        reopened.select_into(QString::fromUtf8(sql), {}, {&n});
        return reopened.sqlcode == 0 ? n : "<error>";
    }

    std::unique_ptr<CardSim> sim;
};

} // namespace cardissue_test
