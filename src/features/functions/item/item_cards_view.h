#pragma once

#include "core/db/beans/asset_bean.h"
#include "features/functions/item/item_card.h"
#include "widgets/painted_cells.h"
#include "widgets/painted_list_view.h"

#include <QList>
#include <QWidget>

#include <optional>

// The sizes of the item views, from the width they get.
namespace ItemsViewerLayout {
// The group strip: 36 × the font scale, within 44..72.
int stripHeight(double fontScale);
struct Grid
{
    int columns = 1;
    double width = 0;
    double height = 0;
};
// floor((W − 16) / 100) columns within 1..99, tiles (W (− 8 in a dialog)) /
// n − 8 wide and w + max(88, 90 × scale) − 2 high.
Grid grid(double width, bool isDialog, double fontScale);
struct List
{
    int columns = 1;
    double rowHeight = 0;
};
// W is the width less 16 in a dialog; max(1, (W + 8) / (328 or 292 + 8))
// columns, rows max(90, 94 × scale) high, 18 more with two or more columns.
List list(double width, bool selecting, bool isDialog, double fontScale);
// The row's height for its content: a row with a cost target or a coupon
// needs more than the bare height.
double rowHeightFor(const AssetBean &item, double bare);
} // namespace ItemsViewerLayout

// The font scale of the item views: the desktop setting's, 1 while unset.
double itemFontScale();

// The items of one list, one card a row, each named for assistive tools by
// the item's name and described by its stock and cost.
class ItemCardsModel : public PaintedCellsModel<AssetBean>
{
    Q_OBJECT
public:
    using PaintedCellsModel::PaintedCellsModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

class ItemCardsView;

// A row of the item list; on the archived page a swiped row slides aside
// for its restore action.
class ItemRowDelegate : public PaintedCellDelegate<ItemCardsView>
{
public:
    using PaintedCellDelegate::PaintedCellDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A tile of the item grid.
class ItemTileDelegate : public PaintedCellDelegate<ItemCardsView>
{
public:
    using PaintedCellDelegate::PaintedCellDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The cards of one item list: rows or tiles, a list view over the items so
// that only the cards in view are painted; a tap opens (or toggles), a long
// press selects, the quick-use and coupon buttons take their own taps. On
// the archived page a row swiped towards the leading edge (or the menu key)
// uncovers its restore action. Keys: the arrows, Home and End move between
// cards and Tab walks them before it leaves; Enter opens, Space selects.
class ItemCardsView : public PaintedListView
{
    Q_OBJECT
public:
    explicit ItemCardsView(QWidget *parent = nullptr);

    struct Callbacks
    {
        std::function<void(const AssetBean &)> onTap;
        std::function<void(const AssetBean &)> onLongTap;
        std::function<void(const AssetBean &)> onQuickUse;
        std::function<void(const AssetBean &)> onUseTap;
        std::function<void(const AssetBean &)> onUnarchive;
    };
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    // New items in the same places change their cards alone; others are
    // laid out afresh.
    void setItems(const QList<AssetBean> &items, int viewType, bool isArchived, bool isDialog);
    ItemCardsModel &cards() const { return *model_; }
    const QList<AssetBean> &items() const { return model_->rows(); }
    bool isGrid() const { return grid_; }
    int columns() const { return columns_; }
    // The card of item `index`, in this view's coordinates.
    QRectF cardRect(int index) const;
    // The room a card takes in the flow of cards: whole points that keep
    // each line where its cards start.
    QSize cellSize(int index) const;
    int cardAt(const QPointF &point) const;
    int focusedIndex() const { return currentRow(); }
    void setFocusedIndex(int index);
    int swipedIndex() const { return swiped_; }
    void setSwipedIndex(int index);
    // The data painted for a card (the number of uses read on first paint).
    const ItemCardData &dataAt(int index);
    int paintedCount() const { return painted_; }
    ItemCardPainter::Style styleFor(int index) const;
    std::optional<QRectF> swipeActionRect(int index) const;
    // A card was painted.
    void countPainted() { ++painted_; }

    QSize sizeHint() const override;
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    static constexpr int kLongPressMs = 500;
    static constexpr double kSwipeAction = 60;

protected:
    int rowsHeight(int width) const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void relayout();
    void activate(int index, const QPointF &at);
    // Where line `line` of cards starts, past the last line its end.
    double lineTop(int line) const;
    int lines() const;

    Callbacks callbacks_;
    ItemCardsModel *model_;
    ItemRowDelegate *rowDelegate_;
    ItemTileDelegate *tileDelegate_;
    QHash<int, ItemCardData> data_;
    QList<double> rowTops_;
    QList<double> rowHeights_;
    bool grid_ = false;
    bool archived_ = false;
    bool dialog_ = false;
    int columns_ = 1;
    double cellWidth_ = 0;
    double cellHeight_ = 0;
    int swiped_ = -1;
    int pressed_ = -1;
    QPointF pressAt_;
    bool longPressed_ = false;
    bool dragging_ = false;
    int painted_ = 0;
    QTimer *longPress_ = nullptr;
};
