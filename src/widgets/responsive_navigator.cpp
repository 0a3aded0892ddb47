#include "widgets/responsive_navigator.h"

ResponsiveNavigator::ResponsiveNavigator(QWidget *parent)
    : QWidget(parent)
{
}

ResponsiveNavigator *ResponsiveNavigator::of(const QWidget *context)
{
    for (QWidget *widget = const_cast<QWidget *>(context); widget; widget = widget->parentWidget()) {
        if (auto *navigator = qobject_cast<ResponsiveNavigator *>(widget))
            return navigator;
    }
    return nullptr;
}

std::optional<bool> ResponsiveNavigator::maybeRouteIsDialog(const QWidget *context)
{
    if (const ResponsiveNavigator *navigator = of(context))
        return navigator->routeIsDialog();
    return std::nullopt;
}
