/*
 * Lets the base style paint every element, then strokes an extra outline over check boxes and
 * radio buttons whose palette has a dark window. install() sets the style on the application,
 * which takes ownership of it.
 */
#include "app/indicator_outline_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace {

bool onDarkWindow(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 127 still counts as dark and 128 does not.
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

IndicatorOutlineStyle::IndicatorOutlineStyle() = default;

void IndicatorOutlineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                          const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
        return;
    if (option == nullptr || painter == nullptr || !onDarkWindow(option->palette))
        return;
    const bool enabled = option->state.testFlag(State_Enabled);
    const QColor edge = enabled ? option->palette.color(QPalette::PlaceholderText)
                                : option->palette.color(QPalette::Disabled, QPalette::Text);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (element == PE_IndicatorRadioButton) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(edge, 1.0));
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps
        // the stroke inside: a 16 pixel box gets a path from 0.5 to 15.5 and a stroke from 0 to
        // 16.
        painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(edge, 0));
        // drawRect with this pen covers one pixel more than the given width and height, so a 16
        // pixel box is passed as 15.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

void IndicatorOutlineStyle::install()
{
    if (qApp == nullptr || dynamic_cast<IndicatorOutlineStyle *>(QApplication::style()) != nullptr)
        return;
    QApplication::setStyle(new IndicatorOutlineStyle);
}
