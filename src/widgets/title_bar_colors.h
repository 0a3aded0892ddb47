#pragma once

#include <QColor>

#include <optional>

class QWidget;

namespace TitleBarColors {

// The title text colour of the title bar when the bar is not the plain page
// colour (the dark theme, or the user's coloured title bars); none on a plain
// light bar, where each control keeps its own colour.
std::optional<QColor> titleColorOverride(const QWidget *place);

// The title text colour of the title bar in effect at `place`.
QColor titleColor(const QWidget *place);

} // namespace TitleBarColors
