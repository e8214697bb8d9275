#include "card/w_writecard.h"

#include "core/globals.h"
#include "card/card_write.h"
#include "core/style.h"

RT_REGISTER_WINDOW(w_writecard);

w_writecard::w_writecard() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::刷卡写磁:::"));
    setIconPicture(QStringLiteral("RunReport5!"));
    setBackColor(style::window_blue);
    setSizeUnits(1400, 520);
    create({
        RT_CONTROL(st_1).at(420, 190, 600, 120).text(QStringLiteral("请刷卡写磁"))
            .font(style::arial(18, 700)).textColor(style::caption_yellow)
            .backColor(style::window_blue),
    });
}

void w_writecard::open()
{
    // The card number is the opener's parameter as it stood at the open.
    cardno_ = parm();
    Timer(0.5);
}

void w_writecard::timer()
{
    Timer(0);
    written_ = true;
    vg_w_flag = write_card(cardno_);
    rt::CloseWithReturn(this, QStringLiteral("sell_ok"));
}

// Closed by the operator before the write: nothing was written, and the opener must learn
// that, so that it rolls its card data back instead of waiting for an outcome.
void w_writecard::close_event()
{
    if (!written_) vg_w_flag = write_cancelled;
}
