#pragma once

#include "core/db/beans/bill_type_bean.h"
#include "widgets/bill_edit_type_widget.h"
#include "widgets/painted_grid_view.h"

#include <QList>
#include <QRectF>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class EmptyView;

// The parameters of a BillTypeChooseGrid.
struct BillTypeChooseGridOptions
{
    QList<BillTypeBean> types;
    // The marked type: its cell (or its parent's bubble) shows it.
    std::optional<qint64> markedTid;
    // The sub types a cell opens in a bubble under its row; none: a flat
    // grid, without badges or bubbles.
    std::function<QList<BillTypeBean>(const BillTypeBean &)> subTypesOf;
    // A tap on a cell of the grid, and on a cell of the open bubble.
    std::function<void(const BillTypeBean &)> onTap;
    std::function<void(const BillTypeBean &)> onTapSub;
    // How far in from each side of the width offered the host lays the grid
    // out already; the grid's own side margins are counted from there.
    double outerInset = 0;
    // Takes the keyboard focus once shown (the grid of a dialog).
    bool takesFocusOnShow = false;
};

// A wrapping grid of bill types, each cell an icon of 50 over the short
// name. Cells follow the width offered: as many as fit at 70 or more, never
// fewer than 5. The marked type's sub types (or those of the marked sub
// type's parent) open in a bubble on a line of their own after that row,
// its arrow pointing at the parent. Mouse and keyboard (arrows, Home, End,
// Enter or Space) reach every cell, those of the bubble included. The cells
// are rows of its model: the types first, then the open bubble's sub types,
// each named by its type.
class BillTypeChooseGrid : public PaintedGridView
{
    Q_OBJECT
public:
    using Options = BillTypeChooseGridOptions;

    struct Geometry
    {
        // The width the cells share (never below 100), the cells it holds,
        // the cell width, the margin on either side and the columns shown.
        double bound = 0;
        int perLine = 0;
        int cellWidth = 0;
        double sideMargin = 0;
        int columns = 0;

        bool operator==(const Geometry &) const = default;
    };
    // The geometry for the width `offered`.
    static Geometry geometryFor(double offered);

    // Where the bubble of `count` sub types lies in a line `available` wide
    // when its arrow points at `arrowX`: its left edge, width and the
    // arrow's offset inside it.
    using BubblePlace = BillEditTypeWidget::PanelPlace;
    static BubblePlace bubblePlace(double available, int count, double arrowX);

    static constexpr double kSubCellWidth = 60;
    static constexpr double kLineSpacing = 8;
    static constexpr double kArrowHeight = 6;

    explicit BillTypeChooseGrid(Options options, QWidget *parent = nullptr);
    // A flat grid whose taps pick; the host lays it out 12 in from the width
    // it is offered.
    BillTypeChooseGrid(QList<BillTypeBean> types, std::optional<qint64> markedTid,
                       std::function<void(const BillTypeBean &)> onPick, QWidget *parent = nullptr);

    const QList<BillTypeBean> &types() const { return options_.types; }
    // New types keep the keyboard's place when its cell stays.
    void setTypes(QList<BillTypeBean> types);
    std::optional<qint64> markedTid() const { return options_.markedTid; }
    void setMarkedTid(std::optional<qint64> tid);

    // The geometry at the grid's present width.
    Geometry geometry() const;
    // Where cell `index` of the grid lies (cellRect()): the types are the
    // first rows.
    // The open bubble: the index of its parent, its outline (arrow included)
    // and its sub types with their cells; none while no bubble is open.
    struct Bubble
    {
        int parentIndex = -1;
        QRectF rect;
        double arrowX = 0;
        QList<BillTypeBean> subTypes;
        QList<QRectF> cells;
    };
    std::optional<Bubble> bubble() const;

    // A tap on cell `index` of the grid, and on entry `index` of the bubble.
    void pick(int index);
    void pickSub(int index);
    // The cell the keyboard stands on: the grid's cell, or the bubble's
    // entry (`inBubble`); none before the keyboard reached the grid.
    struct Focus
    {
        bool inBubble = false;
        qint64 tid = 0;

        bool operator==(const Focus &) const = default;
    };
    std::optional<Focus> focusedCell() const;
    // The cell drawn marked, in the grid or in its bubble; none for none.
    std::optional<Focus> markedCell() const;
    // Draws the keyboard's mark on a cell without the focus (for pictures).
    void showFocusForPreview(Focus focus);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    Placement place(double width) const override;
    void paintBackdrop(QPainter &painter, const QRect &exposed) override;
    int startRow() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placed
    {
        Focus key;
        QRectF rect;
        BillTypeBean type;
        bool marked = false;
        bool badge = false;
        // The cell's row: a type's index, or after the types an entry's.
        int row = -1;
    };
    struct Layout
    {
        QList<Placed> cells;
        std::optional<Bubble> bubble;
        double height = 0;
    };
    // The cells and the bubble laid out for `width`.
    Layout layoutFor(double width) const;
    double offeredWidth(double width) const;
    void tapRow(int row);
    void relayout();
    void fitHeight();
    const Placed *placedOfRow(int row) const;
    int rowOf(const Focus &focus) const;

    class Model;
    Options options_;
    Model *model_;
    // The layout at the present width.
    Layout layout_;
};

// The parameters of a BillTypeChooseSheet.
struct BillTypeChooseSheetOptions
{
    // 2 expense; anything else income.
    qint64 income = 2;
    // The type marked at open.
    std::optional<qint64> tid;
    // The book whose categories are offered; none: every local category.
    std::optional<qint64> bid;
    // Part of another page: picks go to `onChoose` and the sheet has no
    // frame of its own.
    bool embedded = false;
    std::function<void(const BillTypeBean &)> onChoose;
    bool showSystemTypes = false;
    // The dialog around the sheet carries the title.
    bool inDialog = false;
    // A type never offered, nor among the sub types (the type whose bills
    // are handed to the pick).
    std::optional<qint64> excludedTid;
};

// Picks one bill type of one kind from the two-level tree: the top types
// (of a book's subset when a book is given), then the system types when
// asked. The first tap on a type with sub types opens them in a bubble, a
// second tap on it picks the type itself; a sub type picks at once. The pick
// closes the sheet's dialog or page with the type, or, embedded, goes to
// `onChoose`. The lists follow the type and book caches.
class BillTypeChooseSheet : public QWidget
{
    Q_OBJECT
public:
    using Options = BillTypeChooseSheetOptions;

    explicit BillTypeChooseSheet(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    std::optional<qint64> selectedTid() const { return selectedTid_; }

    // The top types of the kind: the book's when a book is given (for a
    // local book without any of the kind, every local one), else every live
    // local top type, by their order.
    static QList<BillTypeBean> topTypesOf(qint64 income, std::optional<qint64> bid);
    // The system types of the kind, in the cache's order.
    static QList<BillTypeBean> systemTypesOf(qint64 income);
    // The sub types of `father`: the book's when it lists any, else every
    // live sub type.
    static QList<BillTypeBean> subTypesOf(qint64 income, std::optional<qint64> bid, const BillTypeBean &father);
    // "选择支出分类" for expenses, else "选择收入分类".
    static QString titleOf(qint64 income);

    void tapType(const BillTypeBean &type);
    void tapSubType(const BillTypeBean &type);

    // The views shown now: the top-type grid and the system-type grid (none
    // while the empty view or no system section shows), or the empty view.
    BillTypeChooseGrid *topGrid() const { return topGrid_; }
    BillTypeChooseGrid *systemGrid() const { return systemGrid_; }
    EmptyView *emptyView() const { return empty_; }

    // Opens the sheet in the standard dialog titled after the kind, with
    // `tid` marked; completes with the picked type, none when dismissed.
    // (The widget's own show stays reachable beside it.)
    using QWidget::show;
    static QCoro::Task<std::optional<BillTypeBean>> show(QWidget *context, qint64 income,
                                                         std::optional<qint64> bid = std::nullopt,
                                                         bool showSystemTypes = false,
                                                         std::optional<qint64> tid = std::nullopt);
    // The same with every option given (`inDialog` is set here).
    static QCoro::Task<std::optional<BillTypeBean>> show(QWidget *context, Options sheet);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *buildEmptyView();
    QWidget *buildGrids(const QList<BillTypeBean> &tops, const QList<BillTypeBean> &systems);
    void choose(const BillTypeBean &type);
    void markAll();

    Options options_;
    std::optional<qint64> selectedTid_;
    QWidget *bodyHolder_ = nullptr;
    QWidget *body_ = nullptr;
    BillTypeChooseGrid *topGrid_ = nullptr;
    BillTypeChooseGrid *systemGrid_ = nullptr;
    EmptyView *empty_ = nullptr;
};

// The icon chooser of the type editors. Its callback hears exactly once per
// opening: the chosen icon ({"icon", "name", "useWord"} from the lists, or
// {"icon"} alone for a picture of the user's), or nothing when it closed
// without a choice.
class BillTypeIconChooseSheet
{
public:
    using Callback = std::function<void(std::optional<QVariantMap> icon)>;
    // The view that lists the icons; it reports a choice through `choose`
    // and closes its dialog. Replaceable for tests.
    using ViewBuilder = std::function<QWidget *(std::function<void(QVariantMap)> choose)>;
    static void setViewBuilder(ViewBuilder builder);
    static QWidget *buildDefaultView(std::function<void(QVariantMap)> choose);

    static QCoro::Task<std::optional<QVariantMap>> show(QWidget *context, Callback callback);
};
