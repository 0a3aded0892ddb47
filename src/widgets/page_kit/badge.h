#pragma once

#include "widgets/theme_follow.h"

#include <QString>

class QLabel;

namespace PageKit {

// A small rounded tag: `color`'s text (11 pixels unless given) on `color`
// at `fillAlpha`, 4-pixel corners.
QLabel *badge(const QString &text, const ThemeColor &color, double fillAlpha = 0.12, int size = 11);

} // namespace PageKit
