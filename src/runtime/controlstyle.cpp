#include "runtime/controlstyle.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionToolButton>
#include <QWidget>

namespace rt {

namespace {

constexpr int kMark = 13;          // the check or radio mark, square
constexpr int kMarkSpacing = 3;    // between the mark and the caption
constexpr int kTitleIndent = 8;    // the group box caption from the frame's left edge
constexpr int kTitlePadding = 2;   // blank on each side of the caption, over the frame line
constexpr int kListFrame = 2;      // a drop-down list's border
constexpr int kListArrow = 15;     // its arrow button, inside the border
constexpr int kFocusLine = 2;      // the focus frame's width
// Dark against every face and background of the windows: the light button face, the white and
// light-grey fields and the window blue.
const QColor kFocusColour(0, 0, 0);

// The focus frame: a line of kFocusLine pixels just inside `r`.
void drawFocusFrame(QPainter *p, const QRect &r)
{
    if (r.isEmpty()) return;
    const int line = std::min({kFocusLine, r.width(), r.height()});
    p->fillRect(QRect(r.left(), r.top(), r.width(), line), kFocusColour);
    p->fillRect(QRect(r.left(), r.bottom() - line + 1, r.width(), line), kFocusColour);
    p->fillRect(QRect(r.left(), r.top(), line, r.height()), kFocusColour);
    p->fillRect(QRect(r.right() - line + 1, r.top(), line, r.height()), kFocusColour);
}

bool focused(const QStyleOption *o) { return o && (o->state & QStyle::State_HasFocus); }

// A drop-down list's arrow button at the right end and its field over the rest, inside the
// border: the lists of the definitions are narrow (a month, a day, a scheme) and the field
// keeps all the room the arrow does not need.
QRect list_rect(QStyle::SubControl sc, const QStyleOptionComboBox &o)
{
    const QRect r = o.rect;
    const int button = kListArrow + kListFrame;   // the arrow covers the border beside it
    switch (sc) {
    case QStyle::SC_ComboBoxArrow:
        return QStyle::visualRect(o.direction, r, QRect(r.right() - button + 1, r.top() - kListFrame, button,
                                                        r.height() + 2 * kListFrame));
    case QStyle::SC_ComboBoxEditField:
        // One pixel is kept for the line between the field and the arrow.
        return QStyle::visualRect(o.direction, r, QRect(r.left() + kListFrame, r.top() + kListFrame,
                                                        r.width() - kListFrame - button - 1,
                                                        r.height() - 2 * kListFrame));
    default:
        return {};
    }
}

class ControlStyle : public QProxyStyle {
public:
    // The desktop style marks the focus with a faint tint, and only after a key moved it; the
    // frame here shows it however it came.
    void drawPrimitive(PrimitiveElement pe, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        if (pe == PE_FrameFocusRect) {
            drawFocusFrame(p, o->rect);
            return;
        }
        QProxyStyle::drawPrimitive(pe, o, p, w);
        // An edit's panel; the typing line of a drop-down list is framed with its list.
        if (pe == PE_PanelLineEdit && focused(o) && !(w && qobject_cast<const QComboBox *>(w->parentWidget())))
            drawFocusFrame(p, o->rect);
    }

    // Command buttons: the frame round the button. Multi-line edits, list boxes and grids: the
    // frame round the control, whatever its border.
    void drawControl(ControlElement ce, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        QProxyStyle::drawControl(ce, o, p, w);
        if ((ce == CE_PushButton || ce == CE_ShapedFrame) && focused(o)) drawFocusFrame(p, o->rect);
    }

    int pixelMetric(PixelMetric m, const QStyleOption *o, const QWidget *w) const override
    {
        switch (m) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return kMark;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return kMarkSpacing;
        case PM_DefaultFrameWidth:
            // A list's, a multi-line edit's or a grid's contents stand inside the whole focus
            // frame, not over its inner line.
            if (qobject_cast<const QAbstractScrollArea *>(w))
                return std::max(kFocusLine, QProxyStyle::pixelMetric(m, o, w));
            return QProxyStyle::pixelMetric(m, o, w);
        default:
            return QProxyStyle::pixelMetric(m, o, w);
        }
    }

    // The focus frame of a button goes round its edge; that of a check box or radio button round
    // the whole control, mark and caption.
    QRect subElementRect(SubElement se, const QStyleOption *o, const QWidget *w) const override
    {
        if (se == SE_PushButtonFocusRect || se == SE_CheckBoxFocusRect || se == SE_RadioButtonFocusRect) return o->rect;
        return QProxyStyle::subElementRect(se, o, w);
    }

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex *o, SubControl sc,
                         const QWidget *w) const override
    {
        const auto *list = qstyleoption_cast<const QStyleOptionComboBox *>(o);
        if (cc == CC_ComboBox && list && (sc == SC_ComboBoxArrow || sc == SC_ComboBoxEditField))
            return list_rect(sc, *list);
        const auto *gb = qstyleoption_cast<const QStyleOptionGroupBox *>(o);
        if (cc != CC_GroupBox || !gb) return QProxyStyle::subControlRect(cc, o, sc, w);
        const QRect r = gb->rect;
        const int titleHeight = gb->text.isEmpty() ? 0 : gb->fontMetrics.height();
        switch (sc) {
        case SC_GroupBoxLabel: {
            if (gb->text.isEmpty()) return {};
            const int width = gb->fontMetrics.horizontalAdvance(gb->text) + 2 * kTitlePadding;
            QRect label(r.left() + kTitleIndent, r.top(), width, titleHeight);
            return label.intersected(r.adjusted(kTitleIndent, 0, -kTitleIndent, 0));
        }
        case SC_GroupBoxFrame:
            return r.adjusted(0, titleHeight / 2, 0, 0);
        case SC_GroupBoxContents:
            return r.adjusted(3, std::max(titleHeight, 3), -3, -3);
        default:
            return {};
        }
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *o, QPainter *p,
                            const QWidget *w) const override
    {
        // Tool buttons (the file dialogs' view, parent-folder and new-folder buttons): the frame
        // round the whole button, in place of the desktop style's tint or the mark it would draw
        // a few pixels inside, over the button's icon.
        const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(o);
        if (cc == CC_ToolButton && tool && focused(o)) {
            QStyleOptionToolButton unmarked = *tool;
            unmarked.state &= ~State_HasFocus;
            QProxyStyle::drawComplexControl(cc, &unmarked, p, w);
            drawFocusFrame(p, o->rect);
            return;
        }
        const auto *gb = qstyleoption_cast<const QStyleOptionGroupBox *>(o);
        if (cc != CC_GroupBox || !gb || (gb->subControls & SC_GroupBoxCheckBox)) {
            QProxyStyle::drawComplexControl(cc, o, p, w);
            // Drop-down lists and date pickers: the frame round the closed box.
            if ((cc == CC_ComboBox || cc == CC_SpinBox) && focused(o)) drawFocusFrame(p, o->rect);
            return;
        }
        const QRect label = subControlRect(cc, o, SC_GroupBoxLabel, w);
        p->save();
        if (!label.isEmpty()) p->setClipRegion(QRegion(gb->rect).subtracted(label));
        // An etched line: a dark line with a light one just inside it. The desktop style's own
        // group box frame would stand a whole caption height lower.
        const QRect frame = subControlRect(cc, o, SC_GroupBoxFrame, w).adjusted(0, 0, -1, -1);
        p->setPen(gb->palette.color(QPalette::Dark));
        p->drawRect(frame.adjusted(0, 0, -1, -1));
        p->setPen(gb->palette.color(QPalette::Light));
        p->drawRect(frame.adjusted(1, 1, 0, 0));
        p->restore();
        if (label.isEmpty()) return;
        p->save();
        const QColor text = gb->textColor;
        if (text.isValid()) p->setPen(text);
        proxy()->drawItemText(p, label, Qt::AlignCenter | Qt::TextShowMnemonic, gb->palette,
                              gb->state & State_Enabled, gb->text,
                              text.isValid() ? QPalette::NoRole : QPalette::WindowText);
        p->restore();
    }
};

} // namespace

QStyle *controlStyle()
{
    // Lives as long as the program: controls of every window share it.
    static ControlStyle *style = new ControlStyle;
    return style;
}

void useControlStyle(QWidget *root)
{
    if (!root) return;
    root->setStyle(controlStyle());
    for (QWidget *w : root->findChildren<QWidget *>()) w->setStyle(controlStyle());
}

} // namespace rt
