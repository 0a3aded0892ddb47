/*
 * Draws the keyword pill and the header strip of a list, and moves a list by an animation or by a
 * forwarded key. The pill works out its size from the same paddings, gaps and font that its
 * painting uses, so a change to one has to be made in the other. The strip knows no list: a double
 * click runs the callback it was given. ListScrollToTop keeps one animation for its runs, and
 * forwardArrowIntoRows() keeps no state.
 */
#include "widgets/list_sheet_header.h"

#include "widgets/app_icons.h"
#include "widgets/focus_ring.h"
#include "widgets/title_bar_colors.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

KeywordPill::KeywordPill(std::function<void()> onTap, double iconSize, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , iconSize_(iconSize)
{
    setObjectName(QStringLiteral("keywordPill"));
    setOnTap(std::move(onTap));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void KeywordPill::setKeyword(const QString &keyword)
{
    keyword_ = keyword;
    setAccessibleName(keyword);
    // The size hint depends on the keyword, so the layout has to hear of the change as well as the
    // painting.
    updateGeometry();
    update();
}

void KeywordPill::setInk(std::optional<QColor> ink)
{
    ink_ = ink;
    update();
}

QSize KeywordPill::sizeHint() const
{
    // The keyword gets what two paddings, two icons and two gaps leave. With icons of 16 these
    // take 20 + 32 + 12 = 64; a keyword 50.3 wide gives ceil(114.3) + 1 = 116, so the painted text
    // box is 52 wide and nothing is elided.
    const double text = QFontMetricsF(textFont()).horizontalAdvance(keyword_);
    return {int(std::ceil(kPadding * 2 + iconSize_ * 2 + kGap * 2 + text)) + 1, kHeight};
}

QSize KeywordPill::minimumSizeHint() const
{
    // Leaves 24 px for the keyword, 88 in all with icons of 16; a longer keyword is elided when
    // painted.
    return {int(kPadding * 2 + iconSize_ * 2 + kGap * 2 + 24), kHeight};
}

QFont KeywordPill::textFont() const
{
    QFont font = this->font();
    font.setPixelSize(14);
    return font;
}

QColor KeywordPill::inkNow() const
{
    return ink_.value_or(TitleBarColors::titleColor(this));
}

void KeywordPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = inkNow();
    // Half a pixel in on each side, so that the 1 px outline runs along pixel centres and stays
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = frame.height() / 2;
    if (isPressed() || isHovered() || showsFocus()) {
        QPainterPath wash;
        wash.addRoundedRect(frame, radius, radius);
        QColor fill = ink;
        fill.setAlphaF(isPressed() ? 0.12 : 0.06);
        painter.fillPath(wash, fill);
    }
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, radius, radius);
    const double iconTop = (height() - iconSize_) / 2.0;
    AppIcons::paint(painter, QRectF(kPadding, iconTop, iconSize_, iconSize_), AppIcon::search, ink, iconSize_);
    const QRectF closeBox(width() - kPadding - iconSize_, iconTop, iconSize_, iconSize_);
    AppIcons::paint(painter, closeBox, AppIcon::close, ink, iconSize_);
    const QRectF text(kPadding + iconSize_ + kGap, 0, closeBox.left() - kGap - (kPadding + iconSize_ + kGap), height());
    painter.setFont(textFont());
    painter.setPen(ink);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(textFont()).elidedText(keyword_, Qt::ElideRight, text.width()));
    if (showsFocus()) {
        QPainterPath outline;
        outline.addRoundedRect(frame.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
        FocusRing::paint(painter, outline, this);
    }
}

ListSheetHeader::ListSheetHeader(std::function<void()> onDoubleClick, Fill fill, QWidget *parent)
    : QWidget(parent)
    , onDoubleClick_(std::move(onDoubleClick))
    , fill_(std::move(fill))
{
}

void ListSheetHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (fill_)
        painter.fillRect(rect(), fill_(this));
}

void ListSheetHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (onDoubleClick_)
        onDoubleClick_();
}

ListScrollToTop::ListScrollToTop(QAbstractScrollArea *list)
    : list_(list)
{
}

void ListScrollToTop::run()
{
    QScrollBar *bar = list_->verticalScrollBar();
    if (!animation_) {
        // Made at the first run and owned by the list, so it goes with the list; later runs use it
        // again without a second connection.
        animation_ = new QVariantAnimation(list_);
        animation_->setDuration(kDurationMs);
        animation_->setEasingCurve(QEasingCurve::InOutCubic);
        QObject::connect(animation_, &QVariantAnimation::valueChanged, list_,
                         [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    }
    // Stopped before its ends are set, so that the start value is the place an interrupted run has
    // reached.
    animation_->stop();
    animation_->setStartValue(bar->value());
    animation_->setEndValue(0);
    animation_->start();
}

bool forwardArrowIntoRows(QKeyEvent *event, QAbstractItemView *rows)
{
    // Arrows on the numeric keypad carry KeypadModifier and count as plain ones.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (!plain || (event->key() != Qt::Key_Down && event->key() != Qt::Key_Up) || rows->hasFocus())
        return false;
    event->accept();
    // Focus moves first, then the rows get a copy of the key, so one press does both. sendEvent()
    // delivers before it returns, which lets the copy live on the stack.
    rows->setFocus(Qt::TabFocusReason);
    QKeyEvent forwarded(QEvent::KeyPress, event->key(), Qt::NoModifier);
    QCoreApplication::sendEvent(rows, &forwarded);
    return true;
}
