// The serial back end against the reader simulator on a pseudo-terminal pair: reads, writes,
// refusals and readers that do not answer, which end in a time-out code and never hang.
#include "core/reader_library.h"
#include "card/serial_line.h"
#include "cardsim.h"
#include "support/waits.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kTrack = ";000000100100000123=30120000001001" "42?";
const QString kForty(40, QLatin1Char('1'));

// A simulated reader of `family` as COM1, answering from a thread of its own.
class SerialReader : public ::testing::Test {
protected:
    void attach(CardSim &sim)
    {
        qputenv("POINTS_COM1", sim.device().toLocal8Bit());
        sim.start();
    }
    void TearDown() override { qunsetenv("POINTS_COM1"); }

    // Waits (at most five seconds, stretched as every bounded wait is) until the simulator has
    // sent `answer`.
    static bool sent(const CardSim &sim, const QString &answer)
    {
        const QDeadlineTimer deadline(support::wait_ms(5000));
        while (!deadline.hasExpired()) {
            if (sim.sent().contains(answer)) return true;
            QThread::msleep(10);
        }
        return false;
    }
};

TEST_F(SerialReader, FirstFamilyReadsAndWritesTheCardAtTheReader)
{
    CardSim sim(1);
    sim.present(kTrack);
    attach(sim);
    auto lib = reader::serial_iccard(support::wait_ms(2000));

    // 3600 bits per second, which the reader settings offer, has no speed constant of its own.
    ASSERT_EQ(lib->Init_com("1,3600,N,8,1"), 1);
    QString data = kForty;
    EXPECT_EQ(lib->Rcard(data, 2), 1);
    EXPECT_EQ(data, kTrack);
    QString image = ";000000100100000456=30120000001001" "77?";
    EXPECT_EQ(lib->Wcard(image, 2), 1);
    lib->close_com();
    EXPECT_EQ(sim.card(), image);
    EXPECT_EQ(sim.received(), (QStringList{"HELLO", "READ 2", "WRITE 2 " + image}));
}

TEST_F(SerialReader, SecondFamilyOpensThePortForEachCall)
{
    CardSim sim(2);
    sim.present(kTrack);
    attach(sim);
    auto lib = reader::serial_ghc715();

    QString data = kForty, spare(200, QLatin1Char(' '));
    EXPECT_EQ(lib->readcard(1, 3, data, spare, 1, 2000), 0);
    EXPECT_EQ(data, kTrack);
    QString image = "  a track with blanks  ";
    EXPECT_EQ(lib->writecard(1, 1, image, spare, 1, 2000), 0);
    EXPECT_EQ(sim.card(), image);
    EXPECT_EQ(sim.received(), (QStringList{"HELLO", "READ 3", "HELLO", "WRITE 1 " + image}));
}

// Every failure gives its code and leaves the buffer as it was.
TEST_F(SerialReader, FailuresGiveTheirCodeAndLeaveTheBuffer)
{
    struct Case {
        const char *what; int sim_family; bool silent, card, fail; QString sett; short track; short code;
    };
    const Case cases[] = {
        {"reader switched off", 1, true, true, false, "1,9600,N,8,1", 2, reader::timeout},
        {"reader of the other family", 2, false, true, false, "1,9600,N,8,1", 2, reader::wrong_answer},
        {"settings text error", 1, false, true, false, "error", 2, reader::bad_settings},
        {"port without a device", 1, false, true, false, "4,9600,N,8,1", 2, reader::no_port},
        {"no card swiped", 1, false, false, false, "1,9600,N,8,1", 2, reader::timeout},
        {"unreadable card", 1, false, true, true, "1,9600,N,8,1", 2, reader::card_failed},
        {"track 0", 1, false, true, false, "1,9600,N,8,1", 0, reader::bad_track},
    };
    qputenv("POINTS_COM4", "/nonexistent/tty");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CardSim sim(c.sim_family);
        if (c.card) sim.present(kTrack);
        sim.set_silent(c.silent);
        if (c.fail) sim.fail_next_swipe();
        attach(sim);
        // A reader that answers does so within it; one that does not runs it out.
        auto lib = reader::serial_iccard(support::wait_ms(300));
        QString data = kForty;
        short rc = lib->Init_com(c.sett);
        if (rc == 1) rc = lib->Rcard(data, c.track);
        lib->close_com();
        EXPECT_EQ(rc, c.code);
        EXPECT_EQ(data, kForty);
    }
    qunsetenv("POINTS_COM4");
}

TEST_F(SerialReader, SecondFamilyTimesOutWithItsOwnWait)
{
    CardSim sim(2);
    attach(sim);
    auto lib = reader::serial_ghc715();
    QString data = kForty, spare(200, QLatin1Char(' '));
    EXPECT_EQ(lib->readcard(1, 2, data, spare, 1, 200), reader::timeout);
    EXPECT_EQ(data, kForty);
    QString image = kTrack;
    EXPECT_EQ(lib->writecard(1, 2, image, spare, 1, 200), reader::timeout);
    EXPECT_FALSE(sim.card().has_value());
}

TEST_F(SerialReader, WithoutAnOpenPortNothingIsReadOrWritten)
{
    auto lib = reader::serial_iccard(300);
    QString data = kForty;
    EXPECT_EQ(lib->Rcard(data, 2), reader::port_closed);
    EXPECT_EQ(lib->Wcard(data, 2), reader::port_closed);
    lib->close_com();
}

TEST_F(SerialReader, ATrackWithALineBreakIsNotSent)
{
    CardSim sim(1);
    sim.present(kTrack);
    attach(sim);
    auto lib = reader::serial_iccard(300);
    ASSERT_EQ(lib->Init_com("1,9600,N,8,1"), 1);
    QString image = "two\nlines";
    EXPECT_EQ(lib->Wcard(image, 2), reader::bad_track);
    lib->close_com();
    EXPECT_EQ(sim.card(), kTrack);
}

// A card swiped after the program gave up is answered late; the next access does not take
// that stale answer for its own.
TEST_F(SerialReader, ALateAnswerIsNotTakenByTheNextRead)
{
    CardSim sim(1);
    attach(sim);
    auto lib = reader::serial_iccard(support::wait_ms(200));
    ASSERT_EQ(lib->Init_com("1,9600,N,8,1"), 1);
    QString data = kForty;
    EXPECT_EQ(lib->Rcard(data, 2), reader::timeout);
    sim.present("old card");
    ASSERT_TRUE(sent(sim, "TRACK old card"));
    lib->close_com();

    sim.present(kTrack);
    ASSERT_EQ(lib->Init_com("1,9600,N,8,1"), 1);
    EXPECT_EQ(lib->Rcard(data, 2), 1);
    EXPECT_EQ(data, kTrack);
    lib->close_com();
}

TEST(SerialSettings, ReadsTheSettingsString)
{
    struct Case { const char *sett; bool ok; int port, baud; char parity; int data, stop; };
    const Case cases[] = {
        {"1,9600,N,8,1", true, 1, 9600, 'N', 8, 1},
        {"3,3600,e,7,2", true, 3, 3600, 'E', 7, 2},
        {"error", false, 0, 0, 0, 0, 0},
        {"1,,N,8,1", false, 0, 0, 0, 0, 0},
        {"0,9600,N,8,1", false, 0, 0, 0, 0, 0},
        {"1,9600,X,8,1", false, 0, 0, 0, 0, 0},
        {"1,9600,N,9,1", false, 0, 0, 0, 0, 0},
        {"1,9600,N,8", false, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sett);
        int port = 0;
        reader::LineSettings s;
        ASSERT_EQ(reader::parse_settings(c.sett, port, s), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(s.baud, c.baud);
        EXPECT_EQ(s.parity, c.parity);
        EXPECT_EQ(s.data_bits, c.data);
        EXPECT_EQ(s.stop_bits, c.stop);
    }
}

TEST(ComDevice, EnvironmentNamesThePortsDevice)
{
    qunsetenv("POINTS_COM2");
    EXPECT_EQ(reader::com_device(2), "/dev/ttyS1");
    qputenv("POINTS_COM2", "/dev/ttyUSB0");
    EXPECT_EQ(reader::com_device(2), "/dev/ttyUSB0");
    qunsetenv("POINTS_COM2");
    EXPECT_EQ(reader::com_device(0), "");
}

} // namespace
