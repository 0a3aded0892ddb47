#pragma once

#include <QColor>

// Fixed swatches of the material palette that status marks use whatever the
// theme: they name a state (under review, taken off, overspent), so they do
// not follow the tint. Red, green and blue are AppTheme's.
namespace MaterialColors {

inline QColor orange()
{
    return QColor::fromRgba(0xFFFF9800);
}

inline QColor grey()
{
    return QColor::fromRgba(0xFF9E9E9E);
}

// The ring of a budget that is used up.
inline QColor budgetAmber()
{
    return QColor::fromRgb(255, 202, 0);
}

} // namespace MaterialColors
