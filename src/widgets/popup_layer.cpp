/*
 * Lays a view over a whole window, fades it in and out, and deletes itself after closing. The
 * constructor puts the content inside the layer, places it and starts the fade; Escape or a press
 * beside the content leads to `close`, which starts the fade back. Both fades share one animation,
 * and `closing_` tells its finished handler whether to drop the effect or delete the layer.
 */
#include "widgets/popup_layer.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

PopupLayer *PopupLayer::open(QWidget *anchor, QWidget *content, Options options)
{
    Q_ASSERT(anchor && content);
    return new PopupLayer(anchor->window(), content, std::move(options));
}

// The focused widget is noted before the layer takes the focus, so that `close` can give it back.
PopupLayer::PopupLayer(QWidget *window, QWidget *content, Options options)
    : QWidget(window)
    , window_(window)
    , content_(content)
    , options_(std::move(options))
    , focusBefore_(QApplication::focusWidget())
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    content_->setParent(this);
    // The layer is a child without a layout, so it must watch the window to follow its size.
    window_->installEventFilter(this);
    relayout();
    content_->show();

    fade_ = new QGraphicsOpacityEffect(this);
    fade_->setOpacity(0);
    setGraphicsEffect(fade_);
    motion_ = new QVariantAnimation(this);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (fade_)
            fade_->setOpacity(value.toDouble());
    });
    connect(motion_, &QVariantAnimation::finished, this, [this] {
        if (closing_) {
            deleteLater();
            return;
        }
        // Shown in full the layer paints directly, so nothing goes through
        // an intermediate picture.
        setGraphicsEffect(nullptr);
        // Removing the effect deletes it, so the pointer is cleared; `fadeTo` makes a new one when
        // needed.
        fade_ = nullptr;
    });

    show();
    raise();
    // Escape must reach the layer; a view inside that takes the focus keeps
    // the keys it handles and passes the rest up.
    setFocus(Qt::PopupFocusReason);
    fadeTo(1, options_.fadeInMs);
}

void PopupLayer::fadeTo(double opacity, int durationMs)
{
    motion_->stop();
    if (!fade_) {
        fade_ = new QGraphicsOpacityEffect(this);
        fade_->setOpacity(1);
        setGraphicsEffect(fade_);
    }
    // Starts from the current opacity: closing at 0.4 fades from 0.4 to 0 without a jump.
    motion_->setStartValue(fade_->opacity());
    motion_->setEndValue(opacity);
    // At least 1 ms, since Qt refuses negative durations.
    motion_->setDuration(std::max(1, durationMs));
    motion_->start();
}

void PopupLayer::close()
{
    if (closing_)
        return;
    // Set before the fade, whose end deletes the layer only with this flag; it also makes a second
    // call return early.
    closing_ = true;
    window_->removeEventFilter(this);
    // The page gets its keyboard back at once, not after the fade.
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->window() == window_)
        focusBefore_->setFocus(Qt::PopupFocusReason);
    // While fading out the layer lets clicks through to the page.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Q_EMIT closing();
    fadeTo(0, options_.fadeOutMs);
}

void PopupLayer::settleForPreview()
{
    if (closing_)
        return;
    // Stopped midway the animation does not emit finished, so the effect is removed here.
    motion_->stop();
    setGraphicsEffect(nullptr);
    fade_ = nullptr;
}

// Both corners are mapped to the shared window and subtracted: a widget at (120, 80) and a layer
// at (20, 30) give (100, 50). The widget must lie in the layer's window.
QRect PopupLayer::rectIn(const QWidget *layer, const QWidget *widget)
{
    const QWidget *window = layer->window();
    return QRect(widget->mapTo(window, QPoint(0, 0)) - layer->mapTo(window, QPoint(0, 0)), widget->size());
}

void PopupLayer::relayout()
{
    setGeometry(window_->rect());
    // `place` gets the layer's size and answers in its coordinates; without it the content keeps
    // its geometry.
    if (options_.place)
        content_->setGeometry(options_.place(size()));
}

void PopupLayer::paintEvent(QPaintEvent *)
{
    if (options_.barrierColor.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), options_.barrierColor);
}

void PopupLayer::mousePressEvent(QMouseEvent *event)
{
    // Presses beside the view, and those on the view that nothing in it
    // took, end here.
    event->accept();
    const bool onContent = content_->geometry().contains(event->position().toPoint());
    if (!onContent || options_.closesOnContentPress)
        close();
}

void PopupLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PopupLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}
