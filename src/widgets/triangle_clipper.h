#pragma once

#include "widgets/clip_path_box.h"

// A right triangle filling half of a box, its right angle in one corner of
// the box (the corner mark of the chosen entry of a card).
class TriangleClipper : public CustomClipper
{
public:
    explicit TriangleClipper(Qt::Corner alignment = Qt::BottomRightCorner);

    Qt::Corner alignment() const { return alignment_; }

    QPainterPath getClip(const QSizeF &size) const override;
    bool shouldReclip(const CustomClipper &) const override { return true; }

private:
    Qt::Corner alignment_;
};
