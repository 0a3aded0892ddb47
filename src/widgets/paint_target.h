#pragma once

class QPainter;

// The device pixel ratio of what `painter` really draws on, times the scale
// it already applies. A widget painted into a picture (QWidget::render) has
// its painter redirected, and the widget's own ratio is then not the one of
// the picture: layers rendered at paint time must be sized by this one.
double paintTargetPixelRatio(const QPainter &painter);
