/*
 * Paints the caption buttons of a window and keeps the middle one matched to the window's state. A
 * tap acts on whatever window() returns at that moment, through the callbacks given in the
 * WindowButtons constructor. The maximise callback changes only the window; the glyph follows
 * later, when the resulting WindowStateChange event reaches eventFilter and followWindowState
 * calls setKind. The filter is installed on show, so tracking starts once the row is displayed.
 */
#include "widgets/window_buttons.h"

#include "platform/window_manager.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/focus_ring.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

QString tooltipOf(WindowCaptionButton::Kind kind)
{
    switch (kind) {
    case WindowCaptionButton::Kind::minimize:
        return translate(QStringLiteral("最小化"));
    case WindowCaptionButton::Kind::maximize:
        return translate(QStringLiteral("最大化"));
    case WindowCaptionButton::Kind::restore:
        return translate(QStringLiteral("还原"));
    case WindowCaptionButton::Kind::close:
        return translate(QStringLiteral("关闭"));
    }
    return {};
}

} // namespace

WindowCaptionButton::WindowCaptionButton(Kind kind, std::function<void()> onTap, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , kind_(kind)
{
    setFixedSize(sizeHint());
    setOnTap(std::move(onTap));
    // Caption buttons act silently, as the desktop's own do.
    setPlaysClickSound(false);
    // Clicking or tabbing never moves the keyboard focus here, so it stays with the window's
    // content.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tooltipOf(kind));
}

void WindowCaptionButton::setKind(Kind kind)
{
    // An unchanged kind returns early, so repeated state events cost no repaint.
    if (kind_ == kind)
        return;
    kind_ = kind;
    setToolTip(tooltipOf(kind));
    update();
}

void WindowCaptionButton::statesChanged()
{
    // The base class handles the new state first; the repaint is needed because paintEvent picks
    // its colours from hover and press.
    ZyTapSurface::statesChanged();
    update();
}

void WindowCaptionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = ZyContextExtensions::isDarkAt(this);
    QColor glyph = dark ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 200);
    if (isHovered() || isPressed()) {
        // Close gets an opaque red and a white glyph in both appearances; the others get a faint
        // veil of the glyph's tone, stronger while pressed.
        if (kind_ == Kind::close) {
            painter.fillRect(rect(), isPressed() ? QColor(0xC4, 0x2B, 0x1C) : QColor(0xE8, 0x11, 0x23));
            glyph = Qt::white;
        } else {
            const int alpha = isPressed() ? 40 : 22;
            painter.fillRect(rect(), dark ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha));
        }
    }
    const QPointF centre = QRectF(rect()).center();
    constexpr double half = 5;
    QPen pen(glyph, 1);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (kind_) {
    case Kind::minimize:
        // The half-pixel shift centres the one-pixel pen on a pixel row: in a 46 by 50 button the
        // centre is (23, 25), so the line runs at y 25.5 from x 18 to 28 and stays sharp.
        painter.drawLine(QPointF(centre.x() - half, centre.y() + 0.5), QPointF(centre.x() + half, centre.y() + 0.5));
        break;
    case Kind::maximize:
        painter.drawRect(QRectF(centre.x() - half + 0.5, centre.y() - half + 0.5, 2 * half - 1, 2 * half - 1));
        break;
    case Kind::restore: {
        const QRectF front(centre.x() - half + 0.5, centre.y() - half + 2.5, 2 * half - 3, 2 * half - 3);
        painter.drawRect(front);
        // Only the part of the rear square that shows past the front one is traced, as an open
        // path, so nothing needs erasing. With the centre at (23, 25) the front spans 18.5 to 25.5
        // across and the rear edge reaches 27.5, the same right edge as the maximise square.
        QPainterPath back;
        back.moveTo(front.left() + 2, front.top());
        back.lineTo(front.left() + 2, front.top() - 2);
        back.lineTo(front.right() + 2, front.top() - 2);
        back.lineTo(front.right() + 2, front.bottom() - 2);
        back.lineTo(front.right(), front.bottom() - 2);
        painter.drawPath(back);
        break;
    }
    case Kind::close:
        painter.drawLine(QPointF(centre.x() - half, centre.y() - half), QPointF(centre.x() + half, centre.y() + half));
        painter.drawLine(QPointF(centre.x() + half, centre.y() - half), QPointF(centre.x() - half, centre.y() + half));
        break;
    }
}

WindowButtons::WindowButtons(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WindowButtons"));
    setFixedSize(sizeHint());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The buttons start without a parent; addWidget below hands them to this widget, which then
    // owns them.
    minimize_ = new WindowCaptionButton(WindowCaptionButton::Kind::minimize, [this] { minimizeWindow(window()); });
    maximize_ = new WindowCaptionButton(WindowCaptionButton::Kind::maximize, [this] {
        if (window()->isMaximized())
            window()->showNormal();
        else
            window()->showMaximized();
    });
    // Asking to close lets the application confirm first.
    close_ = new WindowCaptionButton(WindowCaptionButton::Kind::close, [this] { window()->close(); });
    minimize_->setObjectName(QStringLiteral("WindowMinimize"));
    maximize_->setObjectName(QStringLiteral("WindowMaximize"));
    close_->setObjectName(QStringLiteral("WindowClose"));
    row->addWidget(minimize_);
    row->addWidget(maximize_);
    row->addWidget(close_);
}

void WindowButtons::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is known for certain only once shown, since before being placed in one this
    // widget is its own window(). Removing first keeps a single filter over repeated shows.
    window()->removeEventFilter(this);
    window()->installEventFilter(this);
    // Catches up with a state that changed before the filter was in place.
    followWindowState();
}

bool WindowButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::WindowStateChange)
        followWindowState();
    // The event is only observed, so it still reaches the window.
    return QWidget::eventFilter(watched, event);
}

void WindowButtons::followWindowState()
{
    maximize_->setKind(window()->isMaximized() ? WindowCaptionButton::Kind::restore
                                               : WindowCaptionButton::Kind::maximize);
}
