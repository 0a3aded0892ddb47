/*
 * Draws the connector lines of a small tree with QPainter and supplies the text scale they follow.
 * TreeNodeView creates a TreeNodePainter for each paint and reads the scale at that moment.
 */
#include "features/home/analysis/tree_node_painter.h"

#include "app/data_center.h"
#include "core/beans/profile/profile_bean.h"

#include <QPainter>

// A scale of 0 or less counts as not set and gives 1, so callers can multiply by the result
// directly.
double analyseFontScale()
{
    const ProfileBean &profile = DataCenter::instance().profile().get();
    if (profile.ext_setting.pcSetting && profile.ext_setting.pcSetting->fontScale > 0)
        return profile.ext_setting.pcSetting->fontScale;
    return 1;
}

TreeNodePainter::TreeNodePainter(bool isLast, const QColor &color, double strokeWidth, double textScale)
    : isLast_(isLast)
    , color_(color)
    , strokeWidth_(strokeWidth)
    , textScale_(textScale)
{
}

void TreeNodePainter::paint(QPainter &painter, const QRectF &box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, strokeWidth_);
    // Flat caps end each line exactly at its given point, which keeps it inside the box.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // In a box 36 high the branch lies at 28 with scale 1, and at 26 with scale 1.25.
    const double branchY = box.bottom() - 8 * textScale_;
    // Half the pen width inwards, so the full stroke fits within the left edge.
    const double x = box.left() + strokeWidth_ / 2;
    // The last line ends one unit past the branch, so that the corner is closed.
    painter.drawLine(QPointF(x, box.top()), QPointF(x, isLast_ ? branchY + 1 : box.bottom()));
    painter.drawLine(QPointF(box.left(), branchY), QPointF(box.right(), branchY));
    painter.restore();
}

TreeNodeView::TreeNodeView(bool isLast, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , isLast_(isLast)
    , color_(color)
{
    setFixedSize(15, 36);
}

void TreeNodeView::setColor(const QColor &color)
{
    // An unchanged colour schedules no repaint.
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void TreeNodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TreeNodePainter(isLast_, color_, 2, analyseFontScale()).paint(painter, QRectF(rect()));
}
