#pragma once

#include "app/app_theme.h"

#include <QFont>

class QWidget;

// The standard theme's small body text (12, regular) in the secondary text
// colour of the appearance at `place`: 54 % black on light pages, 70 % white
// on dark ones, where 54 % would sink into the background.
TextStyleData smallBodyStyle(const QWidget *place);

// `style` as a font. A style without a family of its own keeps the family of
// `base` (normally the widget's font, which follows the theme).
QFont fontOfStyle(const TextStyleData &style, const QFont &base);
