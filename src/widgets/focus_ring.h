#pragma once

#include <Qt>

class QPainter;
class QPainterPath;
class QWidget;

// The ring a control draws while it holds the keyboard focus. It shows only
// for focus that came from the keyboard, so that a click does not leave a
// ring behind on the control it changed.
namespace FocusRing {

bool isKeyboardReason(Qt::FocusReason reason);
// Strokes `outline` in the focus colour of `place`, 2 points wide.
void paint(QPainter &painter, const QPainterPath &outline, const QWidget *place);

} // namespace FocusRing
