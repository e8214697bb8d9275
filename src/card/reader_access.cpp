/*
 * Gives uniform access to both reader families. The settings are read afresh at each call. The
 * first family opens with v_set, reads or writes, and is always closed again. The second family
 * gets the port and track numbers at each call. Returns follow the card-write outcome convention,
 * with the first family's success code passed on and the second family's 0 turned into 1.
 */
#include "card/reader_access.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/outside.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"

#include <QRegularExpression>
#include <limits>

namespace {

short to_short(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // A non-number, or a value outside short's range, becomes 0. A track of 0 is refused by the
    // reader back end.
    if (!ok || n < std::numeric_limits<short>::min() || n > std::numeric_limits<short>::max()) return 0;
    return static_cast<short>(n);
}

void show_reader_code(int code)
{
    rt::messagebox(QStringLiteral("错误!"), QStringLiteral("错误返回值:") + QString::number(code));
}

// The second family's spare buffer and call arguments.
QString spare_buffer() { return QString(200, QLatin1Char(' ')); }
constexpr short ghc715_model = 1;
constexpr short ghc715_wait_ms = 5000;

} // namespace

// Forty characters trimmed is not the 36 that check_card needs, and the text has no "?" to drop,
// so an unfilled buffer is refused as a bad swipe.
QString unread_track() { return QString(40, QLatin1Char('1')); }

QString get_port()
{
    const QString serial = read_setting(ini::CardSerial);
    const QString baudrate = read_setting(ini::CardBaudrate);
    static const QRegularExpression com(QStringLiteral("^COM[1-9]$"));
    if (!com.match(serial).hasMatch()) return QStringLiteral("error");
    // "COM3" with BAUDRATE "9600" gives "3,9600,N,8,1".
    return serial.mid(3, 1) + QLatin1Char(',') + baudrate + QStringLiteral(",N,8,1");
}

bool reader_family_configured()
{
    const QString type = read_setting(ini::CardType);
    return type == reader_family_1 || type == reader_family_2;
}

short card_track_number() { return to_short(read_setting(ini::CardTrack)); }

short card_port_number() { return to_short(read_setting(ini::CardSerial).trimmed().mid(3)); }

QString read_card()
{
    QString spare = spare_buffer();
    QString data = unread_track();
    const short track = card_track_number();
    const QString type = read_setting(ini::CardType);
    const short port = card_port_number();

    if (type == reader_family_1) {
        const short rc = init_com(v_set);
        // A failed open still goes on to close_com, so a port half opened is released.
        if (rc != 1) show_reader_code(rc);
        else rcard(data, track);
        close_com();
    } else if (type == reader_family_2) {
        // The return code is not examined. Only the buffer shows whether a track arrived.
        readcard(port, track, data, spare, ghc715_model, ghc715_wait_ms);
    }
    return data;
}

int write_card_image(QString image)
{
    QString spare = spare_buffer();
    const QString type = read_setting(ini::CardType);
    const short track = card_track_number();
    const short port = card_port_number();

    if (type == reader_family_1) {
        // outcome keeps Init_com's code when the open fails, and otherwise takes Wcard's, which is
        // returned as it stands.
        int outcome = init_com(v_set);
        if (outcome != 1) show_reader_code(outcome);
        else outcome = wcard(image, track);
        close_com();
        return outcome;
    }
    if (type == reader_family_2) {
        const short rc = writecard(port, track, image, spare, ghc715_model, ghc715_wait_ms);
        // The second family reports success as 0. It becomes 1, the written outcome that vg_w_flag
        // expects.
        if (rc == 0) return 1;
        show_reader_code(rc);
        return rc;
    }
    // No family configured: nothing is called and 0 is returned, the no-outcome-yet value.
    return 0;
}
