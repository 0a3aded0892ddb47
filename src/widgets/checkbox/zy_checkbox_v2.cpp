/*
 * Draws a square checkbox with an optional label and keeps its two states, the value and whether
 * the pointer is over it. The setters and the enter and leave events change the state and ask for
 * a repaint, and paintEvent() derives the colours from it. sizeHint() and paintEvent() share
 * labelFont() and the same box and gap widths, so the space asked for matches what is drawn.
 */
#include "widgets/checkbox/zy_checkbox_v2.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kBox = 15;
constexpr double kRadius = 3;
constexpr double kGap = 8;
constexpr double kCheckSize = 10;
constexpr int kOverAlpha = 30;

const QColor kIdleBorder = QColor::fromRgba(0xFFA6A6A6);

} // namespace

ZyCheckboxV2::ZyCheckboxV2(const QString &label, bool value, QWidget *parent)
    : QWidget(parent)
    , label_(label)
    , value_(value)
{
    // With a fixed policy the layout keeps to sizeHint(), which is why setLabel() has to call
    // updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void ZyCheckboxV2::setLabel(const QString &label)
{
    label_ = label;
    updateGeometry();
    update();
}

void ZyCheckboxV2::setValue(bool value)
{
    if (value_ == value)
        return;
    value_ = value;
    update();
}

QFont ZyCheckboxV2::labelFont() const
{
    return AppTheme::instance().desktopThemeData().body.font();
}

QSize ZyCheckboxV2::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // The gap counts only with a label: a text 40 wide gives 15 + 8 + 40 = 63, an empty one just
    // 15. Fractions are rounded up so the text is not cut short.
    const double width = kBox + (label_.isEmpty() ? 0 : kGap + metrics.horizontalAdvance(label_));
    return QSize(int(std::ceil(width)), int(std::ceil(std::max(kBox, metrics.height()))));
}

void ZyCheckboxV2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = AppTheme::instance().tintColor();
    const QRectF box(0, (height() - kBox) / 2, kBox, kBox);

    QColor fill = Qt::transparent;
    if (value_) {
        // The value is tested before the pointer, so a checked box keeps its full tint under the
        // pointer; only an unchecked one gets the faint wash.
        fill = tint;
    } else if (pointerOver_) {
        fill = tint;
        fill.setAlpha(kOverAlpha);
    }
    // The one-point border sits inside the box.
    painter.setPen(QPen(value_ || pointerOver_ ? tint : kIdleBorder, 1));
    painter.setBrush(fill);
    // A pen 1 wide straddles its path, so insetting the path by 0.5 keeps the stroke within the 15
    // × 15 box; the radius shrinks by the same 0.5 to leave the outer corner at 3.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    if (value_)
        AppIcons::paint(painter, box, AppIcon::check, Qt::white, kCheckSize);

    if (label_.isEmpty())
        return;
    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(pointerOver_ ? tint : ZyContextExtensions::color87(this));
    const QRectF text(kBox + kGap, 0, width() - kBox - kGap, height());
    // When the widget is narrower than its hint, the label ends in an ellipsis.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(label_, Qt::ElideRight, text.width()));
}

void ZyCheckboxV2::enterEvent(QEnterEvent *event)
{
    pointerOver_ = true;
    update();
    QWidget::enterEvent(event);
}

void ZyCheckboxV2::leaveEvent(QEvent *event)
{
    pointerOver_ = false;
    update();
    QWidget::leaveEvent(event);
}
