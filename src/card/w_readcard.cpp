#include "card/w_readcard.h"

#include "core/globals.h"
#include "card/card_track.h"
#include "card/card_write.h"
#include "card/reader_access.h"

RT_REGISTER_WINDOW(w_readcard);

QString after_swipe_window(const QString &open_flag)
{
    if (open_flag == QLatin1String("w_addvalue")) return QStringLiteral("w_addvalue");
    if (open_flag == QLatin1String("w_post")) return QStringLiteral("w_usepoint");
    if (open_flag == QLatin1String("w_testcard")) return QStringLiteral("w_testcard");
    return QString();
}

w_readcard::w_readcard() : rt::Window(rt::WindowKind::Popup)
{
    setTitle(QStringLiteral(":::请刷卡:::"));
    setIconPicture(QStringLiteral("App.ico"));
    setSizeUnits(1600, 1000);
    ole_1.setObjectName(QStringLiteral("ole_1"));
    ole_1.setParent(this);
    placeUnits(&ole_1, 0, 0, 1600, 1000);
}

void w_readcard::open()
{
    ole_1.play();
    Timer(1.2);
}

void w_readcard::timer()
{
    QString track;
    vg_cardno.clear();
    // The card is read in swipe mode, and for a card test in either mode.
    const bool read = g_hkbz == QLatin1String("0") || vg_open_flag == QLatin1String("w_testcard");
    // A track holds six characters of card number: other lengths cannot be served by a swipe,
    // which the operator is told plainly below instead of getting a refusal of the card.
    const bool fits = g_cardlen == 6;
    if (read && fits) {
        v_set = get_port();
        track = read_card();
    }
    rt::Close(this);

    if (read && !fits) {
        card_length_fits_track();
        vg_cardno = QStringLiteral("FFFFFF");
        return;
    }
    if (check_card(track) != 0) {
        vg_cardno = QStringLiteral("FFFFFF");
        return;
    }
    vg_cardno = track_cardno(track);
    const QString next = after_swipe_window(vg_open_flag);
    if (!next.isEmpty()) rt::Open(next);
}
