/*
 * Reads the palette on each call, so a changed theme shows at the next query.
 */
#include "platform/system_theme.h"

#include <QGuiApplication>
#include <QPalette>

QColor QtSystemTheme::accentColor() const
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

bool QtSystemTheme::isDarkMode() const
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}
