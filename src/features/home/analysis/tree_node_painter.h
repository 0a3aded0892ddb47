#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// The profile's desktop text scale; 1 without desktop settings.
double analyseFontScale();

// One connector of the small tree under an unfolded item: a line down the
// left edge and a branch to the right edge near the bottom.
class TreeNodePainter
{
public:
    TreeNodePainter(bool isLast, const QColor &color, double strokeWidth = 2, double textScale = 1);

    // The last row's line stops at its branch; the others run to the bottom
    // to reach the next row.
    void paint(QPainter &painter, const QRectF &box) const;

private:
    bool isLast_;
    QColor color_;
    double strokeWidth_;
    double textScale_;
};

// A fixed-size view of one connector; its branch follows the desktop text
// scale.
class TreeNodeView : public QWidget
{
    Q_OBJECT
public:
    TreeNodeView(bool isLast, const QColor &color, QWidget *parent = nullptr);

    bool isLast() const { return isLast_; }
    QColor color() const { return color_; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isLast_;
    QColor color_;
};
