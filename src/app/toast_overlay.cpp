/*
 * Draws the notices and the loading mask raised through the toast presenter as child widgets of a
 * host window. setOverlayHost() names that window and installs the presenter; without a host
 * nothing is drawn. An information bar is made anew for each message and deletes itself, while a
 * single loading overlay is created on first use and then shown and hidden again. Both kinds
 * follow the host's size through an event filter and fade through an opacity effect. The hosts are
 * held in QPointers, so a destroyed window reads as null.
 */
#include "app/toast_overlay.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

// Set by setOverlayHost(). While it is null no bar is shown, even if g_toastHost is set, and no
// overlay is created.
QPointer<QWidget> g_host;
// Where the information bars go when it differs from the host: the lock's
// wrapper, so that they stay above the lock screen.
QPointer<QWidget> g_toastHost;

constexpr int kFadeMs = 250;
constexpr int kSideMargin = 16;
constexpr int kBottomMargin = 24;

// One information bar: severity mark, message, close button; it places
// itself at the bottom centre of the host and removes itself after its time,
// counted on the timer source in effect when it was raised.
class InfoBar : public QWidget
{
public:
    // The bar belongs to host as its child. Its own children are added before place() runs, since
    // the size hints used there come from the filled layout.
    InfoBar(QWidget *host, const QString &message, int seconds, bool iconVisible, InfoBarSeverity severity,
            const ToastAction &action = {})
        : QWidget(host)
        , severity_(severity)
        , iconVisible_(iconVisible)
        , timers_(&TimerSource::current())
    {
        setObjectName(QStringLiteral("InfoBar"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QHBoxLayout(this);
        // The mark is painted from x 14 to 30, so 40 leaves 10 px between it and the text.
        layout->setContentsMargins(iconVisible ? 40 : 14, 10, 8, 10);
        layout->setSpacing(8);
        auto *label = new QLabel(message, this);
        // Messages come from the server too: never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("InfoBarMessage"));
        label->setWordWrap(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ZyContextExtensions::color99(host));
        label->setPalette(palette);
        layout->addWidget(label, 1);
        if (!action.text.isEmpty()) {
            auto *button = new QToolButton(this);
            button->setObjectName(QStringLiteral("InfoBarAction"));
            button->setText(action.text);
            button->setAutoRaise(true);
            QPalette accent = palette;
            accent.setColor(QPalette::ButtonText, AppTheme::instance().desktopThemeData().accent);
            button->setPalette(accent);
            // run is captured by copy because action is only a reference to the caller's object,
            // which may be gone at the click. The bar starts to leave before run is called, and
            // with an empty run the button just closes the bar.
            connect(button, &QToolButton::clicked, this, [this, run = action.run] {
                fadeOut();
                if (run)
                    run();
            });
            layout->addWidget(button);
        }
        auto *close = new QToolButton(this);
        close->setObjectName(QStringLiteral("InfoBarClose"));
        close->setText(QStringLiteral("✕"));
        close->setAutoRaise(true);
        close->setFixedSize(24, 24);
        close->setPalette(palette);
        connect(close, &QToolButton::clicked, this, &InfoBar::fadeOut);
        layout->addWidget(close);

        opacity_ = new QGraphicsOpacityEffect(this);
        opacity_->setOpacity(0);
        setGraphicsEffect(opacity_);
        host->installEventFilter(this);
        place();
        show();
        raise();

        // With seconds at 2 the bar starts to fade in at 250 ms, is opaque at about 500, starts to
        // fade out at 250 + 2250 = 2500 and is gone at about 2750. So seconds counts the time at
        // full opacity.
        timers_->start(std::chrono::milliseconds(kFadeMs), this, [this, seconds] {
            animateOpacity(1, [] {});
            timers_->start(std::chrono::milliseconds(kFadeMs + seconds * 1000), this, [this] { fadeOut(); });
        });
    }

    void fadeOut()
    {
        // The close button, the action button and the timer can each end up here; only the first
        // call starts the fade and the deletion.
        if (leaving_)
            return;
        leaving_ = true;
        animateOpacity(0, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The bar is not placed by a layout of the host, so it moves itself when the host is
        // resized. Returning false lets the host handle the event too.
        if (watched == parent() && event->type() == QEvent::Resize)
            place();
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        const DesktopThemeData theme = AppTheme::instance().desktopThemeData();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(theme.color(QStringLiteral("surfaceStrokeFlyout")), 1));
        painter.setBrush(theme.infoBarFill);
        painter.drawRoundedRect(box, theme.infoBarRadius, theme.infoBarRadius);
        if (!iconVisible_)
            return;
        const QColor mark = severity_ == InfoBarSeverity::success ? AppTheme::googleGreen() : theme.accent;
        const QRectF circle(14, height() / 2.0 - 8, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        painter.drawEllipse(circle);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (severity_ == InfoBarSeverity::success) {
            QPainterPath check;
            // In a bar 44 high the circle spans y 14 to 30 with its centre at 22, and the tick
            // runs through (18.5, 22), (21, 24.5) and (26, 19).
            check.moveTo(circle.left() + 4.5, circle.center().y());
            check.lineTo(circle.left() + 7, circle.center().y() + 2.5);
            check.lineTo(circle.right() - 4, circle.center().y() - 3);
            painter.drawPath(check);
        } else {
            painter.drawLine(QPointF(circle.center().x(), circle.top() + 7),
                             QPointF(circle.center().x(), circle.bottom() - 4));
            painter.drawPoint(QPointF(circle.center().x(), circle.top() + 4.5));
        }
    }

private:
    void place()
    {
        auto *host = parentWidget();
        const int maxWidth = std::max(0, host->width() - 2 * kSideMargin);
        // The 200 px minimum gives way in a narrow host: one 180 wide leaves 148. In a host of
        // 1000 by 700, a bar of 300 by 44 lands at x 350, y 632.
        const int width = std::min(maxWidth, std::max(sizeHint().width(), 200));
        // Wrapped text needs more height at a smaller width, so heightForWidth() decides; a result
        // of 0 or less falls back to the size hint.
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        setGeometry((host->width() - width) / 2, host->height() - kBottomMargin - height, width, height);
    }

    template<class F> void animateOpacity(double to, F done)
    {
        // No start value is set, so the animation begins at the opacity the bar has at that
        // moment.
        auto *animation = new QPropertyAnimation(opacity_, "opacity", this);
        animation->setDuration(kFadeMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setEndValue(to);
        connect(animation, &QPropertyAnimation::finished, this, done);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    InfoBarSeverity severity_;
    bool iconVisible_;
    TimerSource *timers_;
    bool leaving_ = false;
    QGraphicsOpacityEffect *opacity_ = nullptr;
};

void showInfoBar(const QString &message, int seconds = 2, bool iconVisible = true,
                 InfoBarSeverity severity = InfoBarSeverity::info)
{
    if (message.isEmpty() || !g_host)
        return;
    new InfoBar(g_toastHost ? g_toastHost.data() : g_host.data(), message, seconds, iconVisible, severity);
}

void showInfoBarWithAction(const QString &message, int seconds, InfoBarSeverity severity, const ToastAction &action)
{
    if (message.isEmpty() || !g_host)
        return;
    new InfoBar(g_toastHost ? g_toastHost.data() : g_host.data(), message, seconds, true, severity, action);
}

// The loading overlay: a mask over the whole host with a box in the middle
// holding a turning ring and the text. It takes every click and key press
// while it shows.
class LoadingOverlay : public QWidget
{
public:
    static LoadingOverlay *instance(bool create)
    {
        static QPointer<LoadingOverlay> overlay;
        // The QPointer empties when the overlay is destroyed with its host, and the next call with
        // create builds a new one. The result is null when there is no overlay and either create
        // is false or no host is set.
        if (!overlay && create && g_host)
            overlay = new LoadingOverlay(g_host);
        return overlay;
    }

    LoadingStyle style;

    void present(const QString &text)
    {
        text_ = text;
        // Shown again while it fades out: the fade stops without finishing, so
        // it is no longer hiding, or the next hide would be taken as done.
        fade_->stop();
        hiding_ = false;
        opacity_->setOpacity(1);
        // The host's size is taken again here, and the focus below is needed for keyPressEvent()
        // to see the keys.
        setGeometry(parentWidget()->rect());
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
        spin_->start();
        update();
    }

    void dismiss()
    {
        if (!isVisible() || hiding_)
            return;
        hiding_ = true;
        fade_->setStartValue(opacity_->opacity());
        fade_->setEndValue(0.0);
        fade_->start();
    }

    bool isShown() const { return isVisible() && !hiding_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    // Accepting the mouse and wheel events keeps them from passing on to the host.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (isLoadingCancellable() && cancelRect().contains(event->position()))
            cancelLoading();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        event->accept();
        if (event->key() == Qt::Key_Escape && isLoadingCancellable())
            cancelLoading();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), style.dark ? QColor::fromRgba(0x3DFFFFFF) : QColor::fromRgba(0x42000000));

        const QColor primary = AppTheme::instance().installed().schemePrimary;
        QFont font = this->font();
        const QFontMetrics metrics(font);
        const QRectF box = boxRect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.dark ? QColor::fromRgba(0xFF222222) : QColor::fromRgba(0xDD000000));
        painter.drawRoundedRect(box, 8, 8);

        const QRectF ring(box.center().x() - 30, box.top() + 20, 60, 60);
        painter.setPen(QPen(primary, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // drawArc() counts in sixteenths of a degree and anticlockwise, so the minus turns the
        // ring clockwise; at angle_ 90 the start is -1440. The span of 270 degrees leaves a
        // quarter open.
        painter.drawArc(ring.adjusted(1, 1, -1, -1), -angle_ * 16, 270 * 16);
        // The add mark in the middle of the ring, in the primary colour.
        painter.setPen(QPen(primary, 3, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre = ring.center();
        painter.drawLine(centre - QPointF(9, 0), centre + QPointF(9, 0));
        painter.drawLine(centre - QPointF(0, 9), centre + QPointF(0, 9));

        if (!text_.isEmpty()) {
            painter.setPen(Qt::white);
            painter.setFont(font);
            painter.drawText(QRectF(box.left(), ring.bottom() + 12, box.width(), metrics.height()), Qt::AlignCenter,
                             text_);
        }
        if (isLoadingCancellable()) {
            const QRectF cancel = cancelRect();
            painter.setPen(QPen(QColor::fromRgba(0x99FFFFFF), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(cancel.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter.setPen(Qt::white);
            painter.drawText(cancel, Qt::AlignCenter, translate(QStringLiteral("取消")));
        }
    }

private:
    // The content has 20 px of padding on each side: the 60 px ring, then 12 and the text, then 12
    // and the cancel button, the last two only when present. A text 150 wide and 16 high without a
    // cancel button gives content of 150 by 88 and a box of 190 by 128. paintEvent() places its
    // parts with the same numbers, so they have to change together.
    QRectF boxRect() const
    {
        const QFontMetrics metrics(font());
        const int textWidth = text_.isEmpty() ? 0 : metrics.horizontalAdvance(text_);
        const int contentWidth = std::max(isLoadingCancellable() ? 100 : 60, textWidth);
        const int contentHeight = 60 + (text_.isEmpty() ? 0 : 12 + metrics.height())
            + (isLoadingCancellable() ? 12 + kCancelHeight : 0);
        return QRectF(QPointF((width() - contentWidth) / 2.0 - 20, (height() - contentHeight) / 2.0 - 20),
                      QSizeF(contentWidth + 40, contentHeight + 40));
    }

    // The cancel button at the foot of the box, while there is a way out.
    QRectF cancelRect() const
    {
        // Both the painting and the click test use this rectangle, so the clickable area is the
        // button as drawn.
        const QRectF box = boxRect();
        return QRectF(box.center().x() - 40, box.bottom() - 20 - kCancelHeight, 80, kCancelHeight);
    }

    static constexpr int kCancelHeight = 28;

    explicit LoadingOverlay(QWidget *host)
        : QWidget(host)
    {
        setObjectName(QStringLiteral("LoadingOverlay"));
        setFocusPolicy(Qt::StrongFocus);
        opacity_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(opacity_);
        fade_ = new QPropertyAnimation(opacity_, "opacity", this);
        fade_->setDuration(200);
        connect(fade_, &QPropertyAnimation::finished, this, [this] {
            // present() clears hiding_, and a fade that no longer counts must not hide the
            // overlay.
            if (!hiding_)
                return;
            hiding_ = false;
            spin_->stop();
            hide();
        });
        spin_ = new QTimer(this);
        spin_->setInterval(16);
        connect(spin_, &QTimer::timeout, this, [this] {
            // Steps of 6 degrees every 16 ms make a full turn in 60 ticks, about 960 ms. Each tick
            // repaints the overlay, so a new style or a change in whether loading can be cancelled
            // shows up by itself.
            angle_ = (angle_ + 6) % 360;
            update();
        });
        host->installEventFilter(this);
        hide();
    }

    QString text_;
    int angle_ = 0;
    bool hiding_ = false;
    QGraphicsOpacityEffect *opacity_ = nullptr;
    QPropertyAnimation *fade_ = nullptr;
    QTimer *spin_ = nullptr;
};

// Kept apart from the overlay, so that a style set before the overlay exists is not lost.
LoadingStyle g_loadingStyle;


// Shows the notices of every layer on the named window.
class OverlayToastPresenter : public ToastPresenter
{
public:
    // The leading :: reaches the free function; without it the member would call itself.
    void showInfoBar(const QString &message, int seconds, bool iconVisible, InfoBarSeverity severity) override
    {
        ::showInfoBar(message, seconds, iconVisible, severity);
    }

    void showActionBar(const QString &message, int seconds, InfoBarSeverity severity,
                       const ToastAction &action) override
    {
        showInfoBarWithAction(message, seconds, severity, action);
    }

    void showLoading(const QString &text) override
    {
        if (auto *overlay = LoadingOverlay::instance(true)) {
            overlay->style = g_loadingStyle;
            overlay->present(text);
        }
    }

    void hideLoading() override
    {
        // Passing false avoids creating an overlay just to hide it.
        if (auto *overlay = LoadingOverlay::instance(false))
            overlay->dismiss();
    }

    bool isLoadingShown() const override
    {
        auto *overlay = LoadingOverlay::instance(false);
        return overlay && overlay->isShown();
    }
};

} // namespace

void setOverlayHost(QWidget *host)
{
    // Static, so that the pointer handed to setToastPresenter() stays valid after this function
    // returns.
    static OverlayToastPresenter presenter;
    g_host = host;
    // Notices raised before a window exists (or after it went) only reach the log.
    setToastPresenter(host ? &presenter : nullptr);
}

QWidget *overlayHost()
{
    return g_host;
}

// Null sends the bars back to the overlay host; the loading overlay does not use this window.
void setToastHost(QWidget *host)
{
    g_toastHost = host;
}

QWidget *toastHost()
{
    return g_toastHost;
}

void configLoading(const LoadingStyle &style)
{
    g_loadingStyle = style;
    if (auto *overlay = LoadingOverlay::instance(false))
        overlay->style = style;
}
