/*
 * Checks a card number against the configured length and the track's fixed six characters, builds
 * its track image, then hands the image to the configured reader. Every refusal shows a box before
 * it returns.
 */
#include "card/card_write.h"

#include "core/globals.h"
#include "card/card_track.h"
#include "card/reader_access.h"
#include "runtime/messagebox.h"

namespace {

// The number of characters of a card number in the track image.
constexpr int track_cardno_length = 6;

void refuse(const QString &text)
{
    rt::messagebox(QStringLiteral("错误!"), text, rt::Icon::StopSign, rt::Buttons::Ok);
}

} // namespace

bool card_length_fits_track()
{
    if (g_cardlen == track_cardno_length) return true;
    refuse(QStringLiteral("磁卡只能存放6位卡号，系统设置的卡号长度为%1位，不能刷卡或写卡!").arg(g_cardlen));
    return false;
}

int write_card(const QString &cardno)
{
    // v_set is refreshed before any test, so even a refused write leaves the current serial
    // settings behind.
    v_set = get_port();
    // isEmpty still refuses an empty number when g_cardlen is 0.
    if (cardno.size() != g_cardlen || cardno.isEmpty()) {
        refuse(QStringLiteral("卡号\"%1\"不是%2位，没有写卡!").arg(cardno).arg(g_cardlen));
        return write_wrong_length;
    }
    if (!card_length_fits_track()) return -1;
    const QString image = creat_cardno(cardno);
    // On a bad image creat_cardno returns "FFFFFF", which has only 6 characters. This test ends
    // the write without a second box.
    if (image.size() != track_image_length) return -1;
    if (!reader_family_configured()) {
        refuse(QStringLiteral("没有设置划卡器类型，没有写卡!"));
        return write_no_reader;
    }
    return write_card_image(image);
}
