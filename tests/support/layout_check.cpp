#include "support/layout_check.h"

#include "runtime/controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <cmath>
#include <optional>

namespace support {

namespace {

struct Need {
    int width = 0;
    int height = 0;
};

// The room a single line of text in `font` needs: its advance, and the font's em height (the
// glyphs; the space below them that a line adds may fall outside the control).
Need line_need(const QWidget *w, const QString &text)
{
    const QFontMetrics fm(w->font());
    return {fm.horizontalAdvance(text), QFontInfo(w->font()).pixelSize()};
}

QString fault(const rt::Control &c, const QString &text, Need need, QSize room)
{
    return QStringLiteral("%1 \"%2\": needs %3 x %4 pixels, has %5 x %6")
        .arg(c.name(), text)
        .arg(need.width)
        .arg(need.height)
        .arg(room.width())
        .arg(room.height());
}

// A static text: wrapped at its width when it wraps, each line one line spacing below the last.
std::optional<QString> label_fault(const rt::Control &c, const QString &text)
{
    const auto *label = qobject_cast<const QLabel *>(c.widget());
    if (text.trimmed().isEmpty()) return std::nullopt;
    const QRect room = label->contentsRect();
    const QFontMetrics fm(label->font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect used = fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text);
    const int lines = std::max(1, (used.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
    const Need need{used.width(), (lines - 1) * fm.lineSpacing() + QFontInfo(label->font()).pixelSize()};
    if (need.width <= room.width() && need.height <= room.height()) return std::nullopt;
    // A text wrapped onto more lines shows as much as its first line's width.
    return fault(c, text, {std::max(need.width, fm.horizontalAdvance(text)), need.height}, room.size());
}

std::optional<QString> button_fault(const rt::Control &c, QStyle::SubElement contents)
{
    const auto *b = qobject_cast<const QAbstractButton *>(c.widget());
    const QString text = b->text();
    if (text.trimmed().isEmpty()) return std::nullopt;
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = text;
    o.rect = b->rect();
    const QRect room = b->style()->subElementRect(contents, &o, b);
    const Need need = line_need(b, text);
    if (need.width <= room.width() && need.height <= room.height()) return std::nullopt;
    return fault(c, text, need, room.size());
}

QStyleOptionGroupBox group_box_option(const QGroupBox *g)
{
    QStyleOptionGroupBox o;
    o.initFrom(g);
    o.text = g->title();
    o.rect = g->rect();
    o.subControls = QStyle::SC_GroupBoxFrame | (o.text.isEmpty() ? QStyle::SC_None : QStyle::SC_GroupBoxLabel);
    o.lineWidth = 1;
    return o;
}

std::optional<QString> group_box_fault(const rt::Control &c)
{
    const auto *g = qobject_cast<const QGroupBox *>(c.widget());
    const QString text = g->title();
    if (text.trimmed().isEmpty()) return std::nullopt;
    const QStyleOptionGroupBox o = group_box_option(g);
    const QRect room = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
    const Need need = line_need(g, text);
    if (need.width <= room.width() && need.height <= room.height()) return std::nullopt;
    return fault(c, text, need, room.size());
}

bool shown(const rt::Control &c)
{
    const QWidget *w = c.widget();
    return w->isVisibleTo(w->parentWidget());
}

QString rect_text(const QRect &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The blank a typing line keeps on each side of its text, and the pixel after the text that
// its cursor takes.
constexpr int kTypingMargin = 2;
constexpr int kCursor = 1;

QRect line_edit_room(const QLineEdit *e)
{
    QStyleOptionFrame o;
    o.initFrom(e);
    o.rect = e->contentsRect();
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    o.midLineWidth = 0;
    o.state |= QStyle::State_Sunken;
    if (e->isReadOnly()) o.state |= QStyle::State_ReadOnly;
    o.features = QStyleOptionFrame::None;
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e)
                               .marginsRemoved(e->textMargins());
    return contents.adjusted(kTypingMargin, 0, -kTypingMargin - kCursor, 0);
}

QRect combo_room(const QComboBox *c)
{
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.editable = c->isEditable();
    o.frame = c->hasFrame();
    o.rect = c->rect();
    o.subControls = QStyle::SC_All;
    o.currentText = c->currentText();
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
    // A closed list draws its text one pixel in from the field's edges; one that takes typing
    // has a frameless typing line over the whole field.
    return c->isEditable() ? field.adjusted(kTypingMargin, 0, -kTypingMargin - kCursor, 0) : field.adjusted(1, 0, -1, 0);
}

} // namespace

QRect value_room(const rt::Control &c)
{
    if (c.kind() == rt::ControlKind::StaticText) return c.widget()->contentsRect();
    if (const auto *e = qobject_cast<const QLineEdit *>(c.widget())) return line_edit_room(e);
    if (const auto *l = qobject_cast<const QComboBox *>(c.widget())) return combo_room(l);
    return {};
}

std::optional<QString> clipped_value(const rt::Control &c, const QString &text)
{
    if (c.kind() == rt::ControlKind::StaticText) return label_fault(c, text);
    const QRect room = value_room(c);
    const QFont font = c.widget()->font();
    const Need need{int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))), QFontInfo(font).pixelSize()};
    if (need.width <= room.width() && need.height <= room.height()) return std::nullopt;
    return fault(c, text, need, room.size());
}

std::vector<QString> clipped_list_items(const rt::Window &w)
{
    std::vector<QString> faults;
    for (const rt::Control *c : w.controls()) {
        // A list hidden at first is one its window shows later.
        const auto *list = qobject_cast<const QComboBox *>(c->widget());
        if (!list) continue;
        for (int i = 0; i < list->count(); ++i)
            if (auto f = clipped_value(*c, list->itemText(i))) faults.push_back(*f);
    }
    return faults;
}

std::vector<QString> clipped_captions(const rt::Window &w)
{
    std::vector<QString> faults;
    for (const rt::Control *c : w.controls()) {
        if (!shown(*c)) continue;
        std::optional<QString> f;
        switch (c->kind()) {
        case rt::ControlKind::StaticText: f = label_fault(*c, c->Text()); break;
        case rt::ControlKind::CheckBox: f = button_fault(*c, QStyle::SE_CheckBoxContents); break;
        case rt::ControlKind::RadioButton: f = button_fault(*c, QStyle::SE_RadioButtonContents); break;
        case rt::ControlKind::CommandButton: f = button_fault(*c, QStyle::SE_PushButtonContents); break;
        case rt::ControlKind::GroupBox: f = group_box_fault(*c); break;
        default: break;
        }
        if (f) faults.push_back(*f);
    }
    return faults;
}

std::vector<QString> controls_on_group_box_edges(const rt::Window &w)
{
    std::vector<QString> faults;
    for (const rt::Control *box : w.controls()) {
        if (box->kind() != rt::ControlKind::GroupBox || !shown(*box)) continue;
        const auto *g = qobject_cast<const QGroupBox *>(box->widget());
        const QStyleOptionGroupBox o = group_box_option(g);
        const QPoint at = g->pos();
        const QRect frame = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxFrame, g)
                                .translated(at);
        const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g)
                                .translated(at);
        // Inside the frame's etched line, two pixels wide.
        const QRect inside = frame.adjusted(2, 2, -2, -2);
        for (const rt::Control *c : w.controls()) {
            if (c == box || !shown(*c)) continue;
            // A control on another panel (a tab page) stands on no frame of this one.
            if (c->widget()->parentWidget() != g->parentWidget()) continue;
            const QRect r = c->widget()->geometry();
            if (!r.intersects(g->geometry())) continue;
            // A group box wholly around this one is no fault of this one's.
            if (c->kind() == rt::ControlKind::GroupBox && r.contains(g->geometry())) continue;
            if (inside.contains(r) && !r.intersects(title)) continue;
            faults.push_back(QStringLiteral("%1 %2 stands on the frame of %3 %4 (caption %5)")
                                 .arg(c->name(), rect_text(r), box->name(), rect_text(frame), rect_text(title)));
        }
    }
    return faults;
}

} // namespace support
