#pragma once

class QPainter;

// The device pixel ratio of what `painter` really draws on, times the scale
// it already applies. A widget painted into a picture (QWidget::render) has
// its painter redirected, and the widget's own ratio is then not the one of
// the picture: layers rendered at paint time must be sized by this one.
double paintTargetPixelRatio(const QPainter &painter);

// The scale at which a painter's strokes reach the device's pixels: the
// larger of its device transform's scale and the device's pixel ratio, at
// least 1. Icons rasterised at paint time are drawn at this many pixels a
// point.
double paintDeviceScale(const QPainter &painter);
