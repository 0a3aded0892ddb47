#include "widgets/tip_bubble.h"

#include "app/zy_context_extensions.h"
#include "widgets/box_shadow.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

TipBubble *TipBubble::open(QWidget *anchor, QWidget *content, Options options)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    if (!window || !anchor->isVisible()) {
        delete content;
        return nullptr;
    }
    return new TipBubble(anchor, content, options, window);
}

TipBubble::TipBubble(QWidget *anchor, QWidget *content, Options options, QWidget *window)
    : QWidget(window)
    , anchor_(anchor)
    , content_(content)
    , options_(options)
    , direction_(options.direction)
    , opacity_(new QGraphicsOpacityEffect(this))
    , fade_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // The bubble takes the appearance of the place it points at.
    ZyContextExtensions::setPlaceDark(this, ZyContextExtensions::isDarkAt(anchor));
    content_->setParent(this);
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    place();
    window->installEventFilter(this);
    anchor->installEventFilter(this);

    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { opacity_->setOpacity(value.toDouble()); });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        if (closing_)
            deleteLater();
    });
    fade_->setDuration(kFadeInMs);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->start();

    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void TipBubble::place()
{
    const QSize inner = content_->sizeHint().expandedTo(QSize(0, 0));
    const QSize box(inner.width() + 2 * kPadding, inner.height() + 2 * kPadding);
    const QRect anchorRect(anchor_->mapTo(parentWidget(), QPoint(0, 0)), anchor_->size());
    const int total = box.height() + kArrowHeight + kAnchorGap;
    const bool roomBelow = anchorRect.bottom() + total <= height() - kWindowMargin;
    const bool roomAbove = anchorRect.top() - total >= kWindowMargin;
    direction_ = options_.direction;
    if (direction_ == Options::Direction::down && !roomBelow && roomAbove)
        direction_ = Options::Direction::up;
    else if (direction_ == Options::Direction::up && !roomAbove && roomBelow)
        direction_ = Options::Direction::down;

    arrowX_ = anchorRect.center().x() + 0.5;
    const int maxLeft = std::max(kWindowMargin, width() - kWindowMargin - box.width());
    const int left = std::clamp(int(arrowX_ - box.width() / 2.0), kWindowMargin, maxLeft);
    const int top
        = direction_ == Options::Direction::down ? anchorRect.bottom() + 1 + kAnchorGap : anchorRect.top() - total;
    bubbleRect_ = QRect(left, top, box.width(), box.height() + kArrowHeight);
    // The arrow keeps clear of the rounded corners.
    arrowX_ = std::clamp(arrowX_, left + kRadius + kArrowWidth / 2.0, left + box.width() - kRadius - kArrowWidth / 2.0);
    const int boxTop = direction_ == Options::Direction::down ? top + kArrowHeight : top;
    content_->setGeometry(left + kPadding, boxTop + kPadding, inner.width(), inner.height());
    update();
}

QPainterPath TipBubble::shapePath() const
{
    const bool down = direction_ == Options::Direction::down;
    const QRectF box = QRectF(bubbleRect_).adjusted(0, down ? kArrowHeight : 0, 0, down ? 0 : -kArrowHeight);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    QPainterPath arrow;
    const double edge = down ? box.top() + 0.5 : box.bottom() - 0.5;
    const double tip = down ? bubbleRect_.top() : bubbleRect_.bottom() + 1;
    arrow.moveTo(arrowX_ - kArrowWidth / 2.0, edge);
    arrow.lineTo(arrowX_, tip);
    arrow.lineTo(arrowX_ + kArrowWidth / 2.0, edge);
    arrow.closeSubpath();
    return path.united(arrow);
}

void TipBubble::close()
{
    if (closing_)
        return;
    closing_ = true;
    if (anchor_) {
        anchor_->removeEventFilter(this);
        if (hasFocus())
            anchor_->setFocus(Qt::OtherFocusReason);
    }
    fade_->stop();
    fade_->setDuration(kFadeOutMs);
    fade_->setStartValue(opacity_->opacity());
    fade_->setEndValue(0.0);
    fade_->start();
}

void TipBubble::finishFade()
{
    fade_->stop();
    opacity_->setOpacity(closing_ ? 0.0 : 1.0);
    if (closing_)
        deleteLater();
}

void TipBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (options_.barrier.alpha() > 0)
        painter.fillRect(rect(), options_.barrier);
    const QPainterPath shape = shapePath();
    BoxShadows::paint(painter, shape, {QColor(0, 0, 0, 10), QPointF(), 2});
    painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
    painter.setBrush(ZyContextExtensions::popupBackgroundColor(this));
    painter.drawPath(shape);
}

void TipBubble::mousePressEvent(QMouseEvent *event)
{
    // A click on the bubble or beside it closes it and goes no further.
    event->accept();
    close();
}

void TipBubble::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TipBubble::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize)
        close();
    else if (watched == anchor_ && (type == QEvent::Hide || type == QEvent::Move || type == QEvent::Destroy))
        close();
    return QWidget::eventFilter(watched, event);
}
