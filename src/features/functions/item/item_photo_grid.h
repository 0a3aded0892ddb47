#pragma once

#include "features/functions/item/item_edit_controller.h"
#include "widgets/painted_grid_view.h"

#include <QPointF>

// The photo tiles of the item editor: pictures with their remove badge and
// cut-out bar, then the add tile below eight. Each tile is a row of its
// model, named by its place. Tiles reorder by dragging (two or more photos)
// or Ctrl+← / Ctrl+→ on the focused tile; the arrows, Home and End walk the
// tiles, Delete removes the focused photo, Enter or Space opens it (or adds
// on the add tile).
class ItemPhotoGrid : public PaintedGridView
{
    Q_OBJECT
public:
    static constexpr int kGap = 12;
    explicit ItemPhotoGrid(ItemEditController *controller, QWidget *parent = nullptr);

    // min(80, ⌊(w − 64) / 4⌋) for a window `windowWidth` wide.
    static int tileSizeFor(int windowWidth);
    int tileSize() const;
    int tileCount() const;
    bool hasAddTile() const;
    QRectF tileRect(int index) const;
    QRectF removeRect(int index) const;
    QRectF cutoutRect(int index) const;
    bool offersCutout(int index) const;
    int focusedTile() const { return std::max(0, currentRow()); }
    void setFocusedTile(int index) { setCurrentRow(index); }
    void activate(int index);
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The tile being dragged and how far it moved; none while no drag.
    int draggedTile() const { return dragging_ ? pressed_ : -1; }
    QPointF dragOffset() const { return dragAt_ - pressAt_; }

protected:
    Placement place(double width) const override;
    int cellOverhang() const override { return 1; }
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int columns(int width) const;
    QRectF tileAt(int index, int width) const;
    int tileIndexAt(const QPointF &point) const;
    void photosChanged();

    class Model;
    ItemEditController *controller_;
    Model *model_;
    int pressed_ = -1;
    QPointF pressAt_;
    QPointF dragAt_;
    bool dragging_ = false;
};
