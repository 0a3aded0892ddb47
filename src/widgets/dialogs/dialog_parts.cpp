/*
 * Supplies the pieces that dialogs are put together from: cards, button rows, a divider, a round
 * icon button and a scroll area that asks for its content's height. A move dialog is built from
 * the top down: moveDialogColumn() makes the column, addMoveDialogHead() fills it and returns the
 * target's widgets, and addMoveDialogFoot() adds the buttons. Later choices go through
 * setMoveTargetIcon(), which relies on the placeholder page that the head put into the stack.
 * Widgets are created without a parent and get one when their layout is installed or joined to
 * another.
 */
#include "widgets/dialogs/dialog_parts.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/tip_view.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

DecoratedBox *surfaceCard(QWidget *child, double radius, const QMargins &margin, const QMargins &padding)
{
    return dialogCard(child, &StandardThemeData::schemeSurface, radius, margin, padding);
}

DecoratedBox *dialogCard(QWidget *child, QColor StandardThemeData::*fill, double radius, const QMargins &margin,
                         const QMargins &padding)
{
    // The lambda captures by value because the box calls it after this function has returned.
    return new DecoratedBox(
        child,
        [fill, radius](const QWidget *place) {
            BoxDecoration decoration;
            decoration.fill = standardThemeAt(place).*fill;
            decoration.radius = radius;
            decoration.shadowColor = Qt::transparent;
            return decoration;
        },
        margin, padding);
}

// `owner` must not have a layout yet, as bareColumn() installs one and Qt keeps only the first.
void setDialogCardBody(QWidget *owner, QWidget *body, double radius)
{
    DecoratedBox *card = dialogCard(body, &StandardThemeData::card, radius, QMargins());
    QVBoxLayout *column = bareColumn(owner);
    column->addWidget(card);
}

QWidget *iconOverName(QWidget *icon, QLabel *name)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(name, 0, Qt::AlignHCenter);
    return box;
}

MoveDialogTarget addMoveDialogHead(QVBoxLayout *column, const QString &title, const QString &tip, QWidget *sourceIcon,
                                   const QString &sourceName, double iconSize, std::function<void()> choose,
                                   const QString &targetObjectName)
{
    column->addWidget(PageKit::text(title,
                                    PageKit::TextLook {.size = 17,
                                                       .weight = QFont::DemiBold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignHCenter,
                                                       .wrap = true}));
    column->addWidget(new TipView(tip));
    const PageKit::TextLook nameLook {.size = 13, .color = ZyContextExtensions::color87, .alignment = Qt::AlignHCenter};
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The source and the target get the same stretch and the arrow none, so the arrow stays
    // between two matching halves.
    row->addWidget(iconOverName(sourceIcon, PageKit::text(sourceName, nameLook)), 1);
    row->addWidget(new ZyIconView(AppIcon::arrowForward, 22, ZyContextExtensions::color54), 0, Qt::AlignVCenter);
    MoveDialogTarget target;
    target.icon = new QStackedWidget;
    target.icon->setFixedSize(int(iconSize), int(iconSize));
    // This must stay page 0: setMoveTargetIcon() goes back to index 0 when nothing is chosen.
    target.icon->addWidget(new ZyIconView(AppIcon::helpOutline, iconSize, ZyContextExtensions::color38));
    // Empty until the caller sets the chosen name through the returned target.
    target.name = PageKit::text(QString(), nameLook);
    // The label's object name is derived from the area's: "target" gives "targetName".
    target.name->setObjectName(targetObjectName + QStringLiteral("Name"));
    // The detector wraps icon and name together, so a tap on either one starts the choice.
    target.area = new ZyGestureDetector(iconOverName(target.icon, target.name), std::move(choose));
    target.area->setObjectName(targetObjectName);
    row->addWidget(target.area, 1);
    column->addLayout(row);
    return target;
}

QVBoxLayout *moveDialogColumn(QWidget *body)
{
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    return column;
}

QWidget *addMoveDialogFoot(QWidget *dialog, QVBoxLayout *column, QWidget *confirm)
{
    // The button's callback can outlast the dialog; the QPointer turns null when the dialog is
    // destroyed, and the callback then does nothing.
    QPointer<QWidget> self(dialog);
    auto *cancel = greyCancelButton(
        translate(QStringLiteral("取消")),
        [self] {
            if (self)
                closeZyDialog(self);
        },
        15);
    column->addLayout(buttonRow({cancel, confirm}, 12));
    return cancel;
}

// `shown` is the caller's own pointer to the page added last. It must start as null and stay with
// one stack, and `chosen` must be a new widget, since the one shown before is deleted. The stack
// thus holds at most the placeholder and one chosen icon.
void setMoveTargetIcon(QStackedWidget *stack, QWidget *&shown, QWidget *chosen)
{
    if (shown) {
        stack->removeWidget(shown);
        // removeWidget() takes the page out of the stack without deleting it. Deleting it later
        // lets an event that is still being handled finish first.
        shown->deleteLater();
    }
    // Set before the early return, so that the caller's pointer never keeps the address of the
    // icon being deleted.
    shown = chosen;
    if (!chosen) {
        stack->setCurrentIndex(0);
        return;
    }
    stack->addWidget(chosen);
    stack->setCurrentWidget(chosen);
}

ZyDialogOptions cardDialogOptions(double maxWidth)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = QColor(Qt::transparent);
    // Zero minimums and an infinite height leave the width as the only limit, so the card's
    // content decides how high the dialog is.
    options.constraints = SizeLimits {0, maxWidth, 0, std::numeric_limits<double>::infinity()};
    return options;
}

// The plain filled cancel button of these dialogs: the text in black at
// 54 % on a light grey.
ZyCupertinoButton *greyCancelButton(const QString &text, std::function<void()> onPressed, int size)
{
    QLabel *label = PageKit::text(text,
                                  PageKit::TextLook {.size = double(size),
                                                     .weight = QFont::Normal,
                                                     .color = ColorExt::withSafeOpacity(Qt::black, 0.54),
                                                     .alignment = Qt::AlignCenter,
                                                     .wrap = true});
    // Must follow the building of the label, whose look asks for wrapping; the caption is to stay
    // on one line.
    label->setWordWrap(false);
    ZyCupertinoButton::Options options;
    options.padding = QMargins(8, 0, 8, 0);
    // Text and fill are both fixed colours, so they keep their contrast in a dark theme too;
    // making one follow the theme means changing the other as well.
    options.color = QColor(227, 227, 227);
    auto *button = new ZyCupertinoButton(label, std::move(onPressed), options);
    button->setObjectName(QStringLiteral("DialogCancelButton"));
    return button;
}

ZyCupertinoButton *tintButton(const QString &text, std::function<void()> onPressed, const QWidget *place,
                              int pixelSize, QFont::Weight weight, QMargins padding)
{
    QLabel *label = PageKit::text(text,
                                  PageKit::TextLook {.size = double(pixelSize),
                                                     .weight = weight,
                                                     .color = ZyContextExtensions::blackOrWhiteOnTintColor,
                                                     .alignment = Qt::AlignCenter,
                                                     .wrap = true});
    label->setWordWrap(false);
    ZyCupertinoButton::Options options;
    options.padding = padding;
    // The fill is looked up once, at `place`, while the text colour is handed over as a function.
    // `place` is not kept after the call.
    options.color = ZyContextExtensions::tintColor(place);
    return new ZyCupertinoButton(label, std::move(onPressed), options);
}

ZyCupertinoButton *tintConfirmButton(const QString &text, std::function<void()> onPressed, const QWidget *place)
{
    return tintButton(text, std::move(onPressed), place, 14, QFont::Normal, QMargins(8, 0, 8, 0));
}

// Buttons of a row share its width equally.
QHBoxLayout *buttonRow(const QList<QWidget *> &buttons, int gap)
{
    // The row has no parent, so the caller must add it to a layout; only then do the buttons get
    // their parent widget.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    for (QWidget *button : buttons) {
        // Replaces whatever size policy the button had. With equal stretch, two buttons in a row
        // 312 wide with a gap of 12 get (312 - 12) / 2 = 150 each.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    return row;
}

QVBoxLayout *bareColumn(QWidget *owner)
{
    auto *column = new QVBoxLayout(owner);
    // Without these two calls the style's default margins and spacing would show around the
    // content.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

DialogDivider::DialogDivider(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DialogDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Looked up at each paint, so the line takes the new colour after a theme change once it is
    // repainted.
    painter.fillRect(rect(), standardThemeAt(this).divider);
}

namespace {

ZyIconButton::Options roundOptions(double diameter, double iconSize)
{
    ZyIconButton::Options options;
    options.iconSize = iconSize;
    // The padding fills the space between icon and edge: a diameter of 32 with an icon of 18 gives
    // 7 on each side, and 7 + 18 + 7 = 32.
    const int inset = int(std::round((diameter - iconSize) / 2));
    options.padding = QMargins(inset, inset, inset, inset);
    options.constraints = QSize(int(std::round(diameter)), int(std::round(diameter)));
    options.visualDensity = {};
    options.radius = diameter / 2;
    return options;
}

} // namespace

RoundIconButton::RoundIconButton(AppIcon icon, double diameter, double iconSize, std::function<void()> onPressed,
                                 QWidget *parent)
    : ZyIconButton(icon, std::move(onPressed), roundOptions(diameter, iconSize), parent)
{
    // value() would throw on empty constraints; roundOptions() always sets them.
    setFixedSize(options().constraints.value());
}

QColor RoundIconButton::restColor() const
{
    return ZyContextExtensions::color87(this);
}

void RoundIconButton::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before the base class paints, since a widget can have
        // only one active painter at a time. The disc comes first so that the icon lies on top of
        // it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(standardThemeAt(this).pageBackground);
        painter.drawEllipse(QRectF(rect()));
    }
    ZyIconButton::paintEvent(event);
}

// `content` must not be null: it is used right here and in both size methods. The scroll area
// takes ownership of it.
FittedScrollArea::FittedScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Keeps the content as wide as the viewport, so its height for that width is the one that
    // counts.
    setWidgetResizable(true);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the content's background filling on; otherwise
    // the card behind would be covered.
    content->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int FittedScrollArea::heightForWidth(int width) const
{
    // A negative answer means that the content's height does not depend on its width, and its
    // plain size hint is used instead.
    const int wanted = widget()->heightForWidth(width);
    return wanted >= 0 ? wanted : widget()->sizeHint().height();
}

QSize FittedScrollArea::sizeHint() const
{
    // Asks for the content's full size, where QScrollArea's own hint is capped. A parent with less
    // room can still make the area smaller, and it then scrolls.
    const int width = widget()->sizeHint().width();
    return QSize(width, heightForWidth(width));
}
