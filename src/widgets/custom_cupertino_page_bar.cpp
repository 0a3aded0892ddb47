/*
 * Adopts up to three views as children, places them at the middle and the two edges, and paints
 * the background and the title beneath them. A resize and a child's layout request both end in the
 * same placing pass. Painting then reads the widths that pass gave the side views, so the title
 * can stay centred without running under them. The title's font and colour are looked up from the
 * theme at each paint.
 */
#include "widgets/custom_cupertino_page_bar.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/part_size.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

CustomCupertinoPageBar::CustomCupertinoPageBar(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    // Changing a widget's parent hides it, so each part is shown again after it is adopted. Slots
    // left null are skipped.
    for (QWidget *part : {options_.middle, options_.leading, options_.trailing}) {
        if (part) {
            part->setParent(this);
            part->show();
        }
    }
    // Later parts lie over earlier ones, as they are layered.
    if (options_.leading)
        options_.leading->raise();
    if (options_.trailing)
        options_.trailing->raise();
    setFixedHeight(std::max(0, int(std::lround(options_.height))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont CustomCupertinoPageBar::titleFont() const
{
    return AppTheme::instance().desktopThemeData().subtitle.font();
}

QColor CustomCupertinoPageBar::titleColor() const
{
    if (!ZyContextExtensions::isDarkAt(this))
        return QColor(0, 0, 0, 221);
    return AppTheme::instance().fluentDarkThemeData().subtitle.color;
}

QSize CustomCupertinoPageBar::sizeHint() const
{
    // The width is whatever the slot gives; this is what the parts need.
    const int sides = 2 * std::max(partSizeHint(options_.leading).width(), partSizeHint(options_.trailing).width());
    // The wider side counts twice because the middle stays centred: leading 40, trailing 24 and a
    // middle of 100 give 16 + 80 + 100 = 196.
    const int middle
        = std::max(partSizeHint(options_.middle).width(), QFontMetrics(titleFont()).horizontalAdvance(options_.title));
    return QSize(2 * kSideSpace + sides + middle, kPreferredHeight);
}

// Here each side counts once and the middle not at all, since the title can be elided: 16 + 40 +
// 24 = 80.
QSize CustomCupertinoPageBar::minimumSizeHint() const
{
    return QSize(2 * kSideSpace + partSizeHint(options_.leading).width() + partSizeHint(options_.trailing).width(),
                 kPreferredHeight);
}

void CustomCupertinoPageBar::layoutParts()
{
    const QRect box = rect().adjusted(kSideSpace, 0, -kSideSpace, 0);
    const auto place = [&](QWidget *part, Qt::Alignment alignment) {
        if (!part)
            return;
        // A part never gets more than the bar's inner box. In a bar 320 wide the box starts at 8
        // and is 304 wide, so a part of 100 is centred at 8 + 102 = 110.
        const QSize size = partSizeHint(part).boundedTo(box.size());
        int x = box.left() + (box.width() - size.width()) / 2;
        if (alignment & Qt::AlignLeft)
            x = box.left();
        else if (alignment & Qt::AlignRight)
            x = box.left() + box.width() - size.width();
        part->setGeometry(x, box.top() + (box.height() - size.height()) / 2, size.width(), size.height());
    };
    place(options_.middle, Qt::AlignHCenter);
    place(options_.leading, Qt::AlignLeft);
    place(options_.trailing, Qt::AlignRight);
}

void CustomCupertinoPageBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool CustomCupertinoPageBar::event(QEvent *event)
{
    // The bar has no QLayout, so it must answer a part's changed size hint itself: first tell the
    // outer layout, then place the parts again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        layoutParts();
        return true;
    }
    return QWidget::event(event);
}

void CustomCupertinoPageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (options_.backgroundColor) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*options_.backgroundColor);
        painter.drawPath(options_.borderRadius.path(QRectF(rect())));
    }
    if (options_.title.isEmpty())
        return;
    // The title stays centred on the bar and keeps clear of the side views.
    const int sides = std::max(options_.leading ? options_.leading->width() : 0,
                               options_.trailing ? options_.trailing->width() : 0);
    // Both sides give up the wider view's width: 320 with views of 40 and 24 leaves 320 - 2 × 48 =
    // 224 for the title.
    const QRect box = rect().adjusted(kSideSpace + sides, 0, -kSideSpace - sides, 0);
    if (box.width() <= 0)
        return;
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    painter.drawText(box, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(options_.title, Qt::ElideRight, box.width()));
}
