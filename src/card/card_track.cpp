#include "card/card_track.h"

#include "core/globals.h"
#include "core/settings.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"

// The check value. Every character of the card number is weighted 7, 3, 1, 7, 3, 1 ... from
// the first one; the sum of weight times character code, taken modulo 97, is written as two
// decimal digits ("00" to "96"). Any text gives exactly two characters. For card numbers of
// digits it catches every single wrong digit (a weight times a digit difference never reaches
// 97) and every swap of two neighbouring digits (the weights of neighbours differ).
//
// Every card written carries this value and every swipe recomputes it: changing the rule would
// make all cards in circulation fail their check, so it stays as it is.
QString track_check_value(const QString &cardno)
{
    static constexpr int weights[] = {7, 3, 1};
    long long sum = 0;
    for (qsizetype i = 0; i < cardno.size(); ++i)
        sum += static_cast<long long>(weights[i % 3]) * cardno.at(i).unicode();
    return QStringLiteral("%1").arg(sum % 97, 2, 10, QLatin1Char('0'));
}

QString track_image(const QString &shop_code, const QString &batch_no, const QString &val_date,
                    const QString &cardno)
{
    const QString shop = shop_code.trimmed(), batch = batch_no.trimmed();
    return QStringLiteral(";") + shop + batch + QStringLiteral("00") + cardno + QStringLiteral("=")
         + val_date.trimmed() + shop + batch + track_check_value(cardno) + QStringLiteral("?");
}

QString creat_cardno(QString in_cardno)
{
    const QString shop = read_setting(ini::CardShopCode);
    const QString batch = read_setting(ini::CardBatchNo);
    const QString valid = read_setting(ini::CardValDate);
    const QString image = track_image(shop, batch, valid, in_cardno);
    if (image.trimmed().size() == track_image_length) return image;
    rt::messagebox(QStringLiteral("错误!"), QStringLiteral("生成磁条信息时出错!请仔细检查系统配置文件"),
                   rt::Icon::StopSign, rt::Buttons::Ok);
    return QStringLiteral("FFFFFF");
}

int check_card(QString in_cardno)
{
    // A reader may deliver the image with its end sentinel; it falls away together with any
    // blanks after it, counted from the start of the text as read (blanks before the start
    // sentinel stay and shift the fields, so such a text is refused).
    const QString trimmed = in_cardno.trimmed();
    if (trimmed.endsWith(QLatin1Char('?'))) in_cardno = in_cardno.left(trimmed.size() - 1);

    if (in_cardno.trimmed().size() != track_image_length - 1) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("划卡、划卡器错误或卡号有误!"),
                       rt::Icon::StopSign, rt::Buttons::Ok);
        return -9;
    }
    const QString shop = in_cardno.mid(1, 7);
    const QString first_block = in_cardno.mid(1, 10);
    const QString cardno = in_cardno.mid(13, 6);
    const QString second_block = in_cardno.mid(24, 10);
    const QString check = in_cardno.mid(34, 2);

    // The builder writes the shop code trimmed, so the check compares with the trimmed code:
    // a code stored with blanks around it still accepts the cards made under it.
    if (shop != read_setting(ini::CardShopCode).trimmed()) {
        rt::messagebox(QStringLiteral("错误！"), QStringLiteral("非本公司卡，不得使用！"));
        return -1;
    }
    if (first_block != second_block || check != track_check_value(cardno)) {
        rt::messagebox(QStringLiteral("错误！"), QStringLiteral("卡校验错！"));
        return -1;
    }
    return 0;
}

QString track_cardno(const QString &track)
{
    return track.trimmed().mid(13, 6);
}
