/*
 * Draws, measures and drives the rounded pill buttons used while a bill is edited. A pill's look
 * is one value holding label, leading painter, colours and flags: setLook swaps it, sizeHint
 * measures it and paintEvent draws it. The last two repeat the same width sums, so a change to a
 * gap or icon size has to be made in both. The base button adds the keyboard handling, and a small
 * helper here folds repeated requests into one run per event loop turn.
 */
#include "features/functions/bill_edit/bill_params_button.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/app_icons.h"
#include "widgets/focus_ring.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

// The timer holds `queued` by reference, so the flag must live as long as `context`; once
// `context` is destroyed the timer no longer fires. The flag is cleared before the action runs, so
// a request raised by the action itself queues another run instead of being lost.
void runOncePerTurn(QObject *context, bool &queued, std::function<void()> action)
{
    if (queued)
        return;
    queued = true;
    QTimer::singleShot(0, context, [&queued, action = std::move(action)] {
        queued = false;
        action();
    });
}

BillEditKeyButton::BillEditKeyButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the focus where it was, so the keys
    // typed next still reach the amount and Enter still saves.
    setFocusPolicy(Qt::TabFocus);
}

void BillEditKeyButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        // Returning without the base call leaves the event accepted, so Enter presses this button
        // and does not travel on to the parent.
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void BillEditKeyButton::focusInEvent(QFocusEvent *event)
{
    // A pop-up handing the focus back leaves the ring as it was before the
    // pop-up opened.
    if (event->reason() != Qt::PopupFocusReason)
        focusByKeyboard_ = FocusRing::isKeyboardReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

BillParamsButton::BillParamsButton(Look look, double height, int outerMargin, QWidget *parent)
    : BillEditKeyButton(parent)
    , look_(std::move(look))
    , height_(height)
    , outerMargin_(outerMargin)
{
    setText(look_.label);
    setAccessibleName(look_.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BillParamsButton::setLook(Look look)
{
    // Painter functions cannot be compared, and the width depends only on whether there is one, so
    // only presence counts. Swapping one icon for another repaints without a new layout.
    const bool resized = look.label != look_.label || bool(look.leading) != bool(look_.leading)
        || look.checkTrailing != look_.checkTrailing;
    look_ = std::move(look);
    setText(look_.label);
    setAccessibleName(look_.label);
    if (resized)
        updateGeometry();
    update();
}

std::optional<QColor> BillParamsButton::menuColor() const
{
    return DataCenter::instance().profile().get().bill_setting.menuColor;
}

QColor BillParamsButton::fillColor() const
{
    if (look_.highlighted)
        return menuColor().value_or(ZyContextExtensions::tintColor(this));
    return look_.backgroundColor.value_or(ZyContextExtensions::buttonBackground(this));
}

QColor BillParamsButton::textColor() const
{
    // The text is picked against the fill actually used, so a custom menu colour stays readable.
    if (look_.highlighted)
        return ColorExt::blackOrWhiteOnColor(fillColor());
    if (look_.primaryColor)
        return *look_.primaryColor;
    if (ZyContextExtensions::isDarkAt(this))
        return QColor(255, 255, 255, 138);
    return menuColor().value_or(ZyContextExtensions::foregroundColor(this));
}

QFont BillParamsButton::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(13);
    return font;
}

QSize BillParamsButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    double width = kPadding * 2 + std::ceil(metrics.horizontalAdvance(look_.label));
    if (look_.leading)
        width += kLeadingSize + 4;
    if (look_.checkTrailing)
        width += 4 + 14;
    // Short labels are widened to the minimum here; paintEvent then centres the content in the
    // spare room. A check mark adds 4 + 14 = 18 px.
    width = std::max<double>(width, kMinWidth);
    return {int(std::ceil(width)) + outerMargin_ * 2, int(std::ceil(height_))};
}

void BillParamsButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outer margin belongs to the widget but stays unpainted, which gives neighbouring pills
    // their gap in a layout without spacing.
    const QRectF pill = QRectF(rect()).adjusted(outerMargin_, 0, -outerMargin_, 0);
    QPainterPath outline;
    outline.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(outline, fillColor());
    if (isDown())
        painter.fillPath(outline, ZyContextExtensions::color12(this));

    const QColor color = textColor();
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    double contentWidth = metrics.horizontalAdvance(look_.label);
    if (look_.leading)
        contentWidth += kLeadingSize + 4;
    if (look_.checkTrailing)
        contentWidth += 4 + 14;
    double x = pill.center().x() - contentWidth / 2;
    if (look_.leading) {
        look_.leading(painter, QRectF(x, pill.center().y() - kLeadingSize / 2.0, kLeadingSize, kLeadingSize), color);
        x += kLeadingSize + 4;
    }
    painter.setFont(font);
    painter.setPen(color);
    const double textWidth = metrics.horizontalAdvance(look_.label);
    // The extra pixel leaves room for rounding, as the box is otherwise exactly as wide as the
    // text.
    painter.drawText(QRectF(x, pill.top(), textWidth + 1, pill.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     look_.label);
    x += textWidth + 4;
    if (look_.checkTrailing)
        AppIcons::paint(painter, QRectF(x, pill.center().y() - 7, 14, 14), AppIcon::check, color, 14);

    if (showsFocusRing())
        FocusRing::paint(painter, outline, this);
}
