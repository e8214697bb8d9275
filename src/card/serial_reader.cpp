// The serial back end of both reader families.
//
// Line protocol between this program and a reader (our own; tools/cardsim speaks it). Every
// message is one line of UTF-8 text ended by "\n"; a "\r" before the "\n" is ignored.
//
//   program -> reader                     reader -> program
//   HELLO                                 READER <family>        family 1 or 2
//   READ <track>                          TRACK <text>           after a swipe: the track as read
//                                         FAIL <reason>          the swipe gave nothing usable
//   WRITE <track> <text>                  DONE                   after a swipe: <text> is on the card
//                                         FAIL <reason>          the card could not be written
//
// <track> is 1, 2 or 3. <text> is everything after the one blank that follows the track (or
// after "TRACK "), blanks included; it holds no line break. <reason> is free text for a person.
//
// Each access greets the reader first and accepts only a reader of the configured family.
// The reader has hello_wait_ms to answer the greeting and the swipe wait (the first family's
// own, the second family's cmto) to answer READ or WRITE; a reader that stays silent ends
// the call with reader::timeout. Lines that arrived before a command (a late answer to an
// earlier one) are dropped when the port opens.
#include "core/reader_library.h"
#include "card/serial_line.h"

#include <QByteArray>

namespace reader {

QString com_device(int port)
{
    if (port < 1) return QString();
    const QByteArray over = qgetenv(QStringLiteral("POINTS_COM%1").arg(port).toLatin1().constData());
    if (!over.isEmpty()) return QString::fromLocal8Bit(over);
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

namespace {

short greet(LineChannel &line, int family)
{
    if (!line.send("HELLO", hello_wait_ms)) return no_port;
    const auto answer = line.receive(hello_wait_ms);
    if (!answer) return timeout;
    if (*answer != "READER " + QByteArray::number(family)) return wrong_answer;
    return 0;
}

bool valid_track(short track) { return track >= 1 && track <= 3; }

// One READ: 0 and `data` set to the track, or an error code with `data` untouched.
short read_track(LineChannel &line, short track, QString &data, int wait_ms)
{
    if (!valid_track(track)) return bad_track;
    if (!line.send("READ " + QByteArray::number(track), hello_wait_ms)) return no_port;
    const auto answer = line.receive(wait_ms);
    if (!answer) return timeout;
    if (answer->startsWith("FAIL")) return card_failed;
    if (*answer == "TRACK") { data.clear(); return 0; }
    if (!answer->startsWith("TRACK ")) return wrong_answer;
    data = QString::fromUtf8(answer->mid(6));
    return 0;
}

short write_track(LineChannel &line, short track, const QString &text, int wait_ms)
{
    if (!valid_track(track) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return bad_track;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > LineChannel::max_line - 16) return bad_track;
    if (!line.send("WRITE " + QByteArray::number(track) + ' ' + bytes, hello_wait_ms)) return no_port;
    const auto answer = line.receive(wait_ms);
    if (!answer) return timeout;
    if (*answer == "DONE") return 0;
    if (answer->startsWith("FAIL")) return card_failed;
    return wrong_answer;
}

// First family: the port stays open from Init_com to close_com.
class SerialIccard final : public IccardLibrary {
public:
    explicit SerialIccard(int swipe_wait_ms) : swipe_wait_ms_(swipe_wait_ms) {}

    short Init_com(const QString &sett) override
    {
        port_.close();
        int port = 0;
        LineSettings settings;
        if (!parse_settings(sett, port, settings)) return bad_settings;
        if (const short rc = port_.open(com_device(port), settings)) return rc;
        if (const short rc = greet(port_.line(), 1)) { port_.close(); return rc; }
        return iccard_ok;
    }
    short Rcard(QString &rdata, short track) override
    {
        if (!port_.is_open()) return port_closed;
        const short rc = read_track(port_.line(), track, rdata, swipe_wait_ms_);
        return rc == 0 ? iccard_ok : rc;
    }
    short Wcard(QString &wdata, short track) override
    {
        if (!port_.is_open()) return port_closed;
        const short rc = write_track(port_.line(), track, wdata, swipe_wait_ms_);
        return rc == 0 ? iccard_ok : rc;
    }
    void close_com() override { port_.close(); }

private:
    int swipe_wait_ms_;
    SerialPort port_;
};

// Second family: every call opens the port, greets, reads or writes, and closes. Its speed is
// the family's fixed 9600 bits per second, 8 data bits, no parity, one stop bit.
class SerialGhc715 final : public Ghc715Library {
public:
    short readcard(short port, short track, QString &data1, QString &, short, short cmto) override
    {
        return access(port, [&](LineChannel &line) { return read_track(line, track, data1, cmto); });
    }
    short writecard(short port, short track, QString &data1, QString &, short, short cmto) override
    {
        return access(port, [&](LineChannel &line) { return write_track(line, track, data1, cmto); });
    }

private:
    template <class F>
    short access(short port, F &&exchange)
    {
        SerialPort serial;
        if (const short rc = serial.open(com_device(port), LineSettings{})) return rc;
        if (const short rc = greet(serial.line(), 2)) return rc;
        return exchange(serial.line());
    }
};

} // namespace

std::unique_ptr<IccardLibrary> serial_iccard(int swipe_wait_ms)
{
    return std::make_unique<SerialIccard>(swipe_wait_ms);
}

std::unique_ptr<Ghc715Library> serial_ghc715() { return std::make_unique<SerialGhc715>(); }

} // namespace reader
