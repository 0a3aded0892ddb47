/*
 * Puts a full-size child into a tap surface and paints the press ink on the surface itself. Qt
 * paints a parent before its children, so the ink lies beneath the child and shows only where the
 * child does not cover it. A subclass can change the colours alone by overriding inkColors().
 */
#include "widgets/zy_ink_well.h"

#include "app/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ZyInkWell::ZyInkWell(QWidget *child, std::function<void()> onTap, Options options, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , child_(child)
    , options_(std::move(options))
{
    ink();
    setInkShowsFocus(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
    setOnTap(std::move(onTap));
}

InkRipple::Colors ZyInkWell::inkColors() const
{
    InkRipple::Colors colors = InkRipple::standardColors(this);
    if (options_.splashColor)
        colors.splash = *options_.splashColor;
    if (options_.highlightColor)
        colors.highlight = *options_.highlightColor;
    return colors;
}

void ZyInkWell::paintEvent(QPaintEvent *)
{
    if (!reacts())
        return;
    QPainter painter(this);
    const QRectF area(rect());
    QPainterPath clip;
    if (options_.borderRadius)
        clip = options_.borderRadius->path(area);
    else
        clip.addRect(area);
    inkIfAny()->paint(painter, clip, inkColors());
}

ZyInkResponse::ZyInkResponse(QWidget *child, std::function<void()> onTap, QWidget *parent)
    : ZyInkWell(child, std::move(onTap), Options {CornerRadii::circular(8), std::nullopt, std::nullopt}, parent)
{
}

InkRipple::Colors ZyInkResponse::inkColors() const
{
    QColor primary = AppTheme::instance().installed().schemePrimary;
    // An alpha of 38 out of 255 is about 15 percent opacity. All four ink colours are this one, so
    // the splash and highlight options have no effect in this class.
    primary.setAlpha(38);
    return {primary, primary, primary, primary};
}
