#pragma once

#include <QProxyStyle>

// The application's style: the platform's own, except that on a dark window
// the boxes of check boxes and radio buttons get a visible edge. The base
// style draws their outline a shade darker than the window, which on a
// near-black ground leaves an unticked box invisible.
class IndicatorOutlineStyle : public QProxyStyle
{
public:
    IndicatorOutlineStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // Makes this the application's style once; later calls keep it.
    static void install();
};
