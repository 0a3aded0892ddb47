#pragma once

#include "widgets/clip_path_box.h"

// The outline of a pop-up that points at what opened it: a rounded box
// below an arrow standing on its top edge. The arrow is twice as wide as it
// is high and its tip lies `arrowX` from the box's left edge; near an edge
// the part of it beyond the box is cut off.
class BillArrowClipper : public CustomClipper
{
public:
    explicit BillArrowClipper(double radius = 5, double arrowX = 0, double arrowHeight = 6);

    double radius() const { return radius_; }
    double arrowX() const { return arrowX_; }
    double arrowHeight() const { return arrowHeight_; }

    QPainterPath getClip(const QSizeF &size) const override;
    // A new arrow position, corner radius or arrow height shows at once.
    bool shouldReclip(const CustomClipper &old) const override;

private:
    double radius_;
    double arrowX_;
    double arrowHeight_;
};
