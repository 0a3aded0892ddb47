/*
 * Paints a push button as one flat line, the month at the left edge and the figures at the right,
 * without the style's own button drawing. setParts() keeps the two strings apart for paintEvent()
 * and joins them as the button's text. setOpaque(), a theme change and a polish all lead to
 * followBackground(), which keeps Qt's opaque flag in step with what paintEvent() fills.
 */
#include "features/functions/reimburse/reimburse_month_header.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/bill_card/base_bill_card.h"
#include "widgets/focus_ring.h"
#include "widgets/page_kit/text_role.h"
#include "widgets/theme_follow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

ReimburseMonthHeader::ReimburseMonthHeader()
{
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ThemeFollow::apply(this, [this] {
        followBackground();
        update();
    });
}

void ReimburseMonthHeader::setParts(const QString &month, const QString &figures)
{
    month_ = month;
    figures_ = figures;
    setText(month + QStringLiteral("    ") + figures);
    setAccessibleName(text());
    update();
}

void ReimburseMonthHeader::setOpaque(bool opaque)
{
    opaque_ = opaque;
    followBackground();
}

bool ReimburseMonthHeader::event(QEvent *event)
{
    // The base class goes first: its polish would otherwise undo what followBackground() sets.
    const bool done = QPushButton::event(event);
    // The style's polish sets what a button paints anew.
    if (event->type() == QEvent::Polish)
        followBackground();
    return done;
}

void ReimburseMonthHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (opaque_)
        painter.fillRect(rect(), AppTheme::instance().installed().pageBackground);
    const QRect inner = rect().adjusted(12, 0, -12, 0);
    painter.setPen(ZyContextExtensions::color54(this));
    painter.setFont(PageKit::fontOf(PageKit::TextLook {.size = 12}, font()));
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, month_);
    QFont figures
        = PageKit::fontOf(PageKit::TextLook {.size = 12 * billCardSettings().fontScale, .numberFont = true}, font());
    painter.setFont(figures);
    // The figures may take half the inner width plus 60: a header 400 wide has 376 inside, so 248
    // for them. Longer ones lose their start and keep their end.
    painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(figures).elidedText(figures_, Qt::ElideLeft, inner.width() / 2 + 60));
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 6, 6);
        FocusRing::paint(painter, outline, this);
    }
}

void ReimburseMonthHeader::followBackground()
{
    // The flag promises Qt that every pixel gets painted, so a translucent page background must
    // clear it, or stale content would show through.
    setAttribute(Qt::WA_OpaquePaintEvent, opaque_ && AppTheme::instance().installed().pageBackground.alpha() == 255);
}
