#pragma once

#include "widgets/app_icons.h"

#include <QColor>

class QLabel;
class QWidget;

namespace PageKit {

// A label showing `icon` drawn `size` pixels square in `color`, sharp on the
// screen of `place`.
QLabel *iconLabel(AppIcon icon, double size, const QColor &color, const QWidget *place);

} // namespace PageKit
