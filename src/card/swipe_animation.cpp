/*
 * A widget draws a card swiped through a reader, one frame at a time. A timer owned by the widget
 * advances frame_ every 60 ms and schedules a repaint. paintEvent draws the reader, the card at
 * the position for the current frame, and a lamp that shows whether the stripe is over the head.
 * play and stop only start and stop the timer, and stop also puts the card back at its first
 * position.
 */
#include "card/swipe_animation.h"

#include "core/style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

SwipeAnimation::SwipeAnimation(QWidget *parent) : QWidget(parent), timer_(new QTimer(this))
{
    timer_->setInterval(60);
    connect(timer_, &QTimer::timeout, this, [this] {
        // After the last frame the card jumps back to frame 0, so the swipe repeats while the
        // timer runs.
        frame_ = (frame_ + 1) % frame_count;
        update();
    });
}

void SwipeAnimation::play() { timer_->start(); }

void SwipeAnimation::stop()
{
    timer_->stop();
    // Resetting the frame and repainting shows the card at its starting place once stopped.
    frame_ = 0;
    update();
}

bool SwipeAnimation::playing() const { return timer_->isActive(); }

void SwipeAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto colour = [](long code) { return rt::colorFromLong(code); };
    const QRectF area = rect();
    p.fillRect(area, colour(style::window_blue));

    // The reader: a dark block with a slot along its top, in the lower half.
    const QRectF body(area.width() * 0.12, area.height() * 0.55, area.width() * 0.76, area.height() * 0.3);
    p.setPen(QPen(colour(style::swipe::reader_edge), 2));
    p.setBrush(colour(style::swipe::reader_body));
    p.drawRoundedRect(body, 8, 8);
    const QRectF slot(body.left() + 6, body.top() + 6, body.width() - 12, body.height() * 0.18);
    p.setBrush(colour(style::swipe::slot));
    p.drawRect(slot);

    // The card moves from left to right through the slot, standing up out of it.
    const qreal t = static_cast<qreal>(frame_) / (frame_count - 1);
    const qreal card_w = area.width() * 0.36, card_h = area.height() * 0.42;
    // The card's centre travels from the reader's left edge to its right edge. At a width of 200,
    // body starts at 24 and is 152 wide, and the card is 72 wide, so x runs from -12 to 140.
    const qreal x = body.left() - card_w * 0.5 + t * (body.width());
    const QRectF card(x, slot.bottom() - card_h, card_w, card_h);
    p.save();
    // Drawing is clipped at the slot's bottom, so the card seems to stand up out of the slot and
    // its lower part stays hidden.
    p.setClipRect(QRectF(area.left(), area.top(), area.width(), slot.bottom() - area.top()));
    QLinearGradient g(card.topLeft(), card.bottomRight());
    g.setColorAt(0, colour(style::swipe::card_light));
    g.setColorAt(1, colour(style::swipe::card_dark));
    p.setPen(QPen(colour(style::swipe::card_edge), 2));
    p.setBrush(g);
    p.drawRoundedRect(card, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(colour(style::swipe::stripe));
    p.drawRect(QRectF(card.left() + 1, card.bottom() - card_h * 0.3, card_w - 2, card_h * 0.16));
    p.restore();

    // The reader's lamp turns green while the stripe passes the head in the middle.
    const bool reading = qAbs(card.center().x() - body.center().x()) < card_w * 0.4;
    p.setPen(QPen(colour(style::swipe::lamp_edge), 1));
    p.setBrush(reading ? colour(style::swipe::lamp_reading) : colour(style::swipe::lamp_waiting));
    p.drawEllipse(QPointF(body.right() - 18, body.bottom() - 16), 6, 6);
}
