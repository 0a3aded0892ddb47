#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_type_bean.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/painted_grid_view.h"

#include <QCoro/QCoroTask>

#include <optional>

class FilterBillTypeGridView;
class QScrollArea;

// The grid of one card of the type sheet: n = max(W div 50, 5) columns of
// W div n.
struct FilterTypeGridMetrics
{
    int columns = 5;
    int cellWidth = 0;
};

// Where the sub-type panel of a parent lies in a line W wide: its left and
// right insets, its width and where its arrow's tip lies from its left edge.
struct FilterSubPanelGeometry
{
    int left = 0;
    int rightInset = 0;
    double width = 0;
    double arrowOffset = 0;
};

// Picks bill types: the types of one book, parents in a grid of cells and
// the sub-types of one parent in an arrow panel under the parent's row.
// The first tap on a parent with sub-types opens its panel; a tap on the
// open parent ticks (or, all ticked, unticks) it with its shown sub-types.
class FilterBillTypeChooseSheet : public FilterChooseSheet
{
    Q_OBJECT
public:
    FilterBillTypeChooseSheet(const std::optional<QList<qint64>> &selectedIds = std::nullopt,
                              std::optional<qint64> initialBid = std::nullopt,
                              Observable<qint64> *bookNotifier = nullptr, Observable<int> *countNotifier = nullptr,
                              QString searchText = QString(), QWidget *parent = nullptr);

    // The dialog titled by the book control (a tap switches the book), the
    // count control "已选 (n)" clearing the ticks.
    static QCoro::Task<std::optional<QList<qint64>>> show(QWidget *context,
                                                          std::optional<qint64> initialBid = std::nullopt,
                                                          std::optional<QList<qint64>> selectedIds = std::nullopt);

    static constexpr int kMinCellWidth = 50;
    static constexpr int kMinColumns = 5;
    static constexpr int kSubItemWidth = 44;
    static FilterTypeGridMetrics gridMetrics(double width);
    static FilterSubPanelGeometry subPanelGeometry(double width, double arrowX, int itemCount);
    static bool hasChilds(const QList<BillTypeBean> &types, qint64 tid);
    // The types for which the name, or (for a parent) a sub-type's name,
    // matches.
    static QList<BillTypeBean> filterBillTypesForSearch(const QList<BillTypeBean> &types, const QString &search);

    qint64 currentBid() const { return currentBid_; }
    std::optional<qint64> expandedParent() const { return expanded_; }
    // The listed types of the card `income` (1 or 2), after the search.
    QList<BillTypeBean> cardTypes(int income) const;
    FilterBillTypeGridView *gridView() const { return grid_; }

    void tapParent(const BillTypeBean &parent, const QList<BillTypeBean> &cardTypes);
    void tapSubType(qint64 tid);
    // Switches the listed book through the book chooser (personal book and
    // shared books); the ticks stay.
    QCoro::Task<> chooseBookFromHeader(QWidget *context);
    void setCurrentBook(qint64 bid);

protected:
    void rebuild() override;
    void selectionUpdated() override;

private:
    QList<BillTypeBean> bookTypes() const;

    Observable<qint64> *bookNotifier_;
    Observable<int> *countNotifier_;
    qint64 currentBid_ = 1;
    std::optional<qint64> expanded_;
    QScrollArea *scroll_;
    FilterBillTypeGridView *grid_;
};

// The cards of the type sheet ("支出", then "收入"), with the open parent's
// sub-type panel. Each cell is a row of its model: per card its parents,
// then the open panel's entries; each names its type and reads whether it
// is ticked. Arrows, Home, End, Space and Enter reach every cell.
class FilterBillTypeGridView : public PaintedGridView
{
    Q_OBJECT
public:
    explicit FilterBillTypeGridView(FilterBillTypeChooseSheet *sheet, QWidget *parent = nullptr);

    struct Cell
    {
        BillTypeBean type;
        QRectF rect;
        // A parent cell of a card, else an entry of the open panel.
        bool isParent = true;
        int income = 2;
        int badge = 0;
        bool hasSubTypes = false;
        bool ticked = false;
    };
    // Lays the cells out again after the types, the ticks or the open panel
    // changed: the same cells with other ticks change their rows alone.
    void relayout();
    // By row.
    const QList<Cell> &cells() const { return cells_; }
    // The panel's box (arrow included); empty while none is open.
    QRectF panelRect() const { return panel_; }
    double panelArrowOffset() const { return panelArrow_; }
    std::optional<QRectF> cellRect(qint64 tid, bool parentCell = true) const;
    bool showsEmpty() const { return cards_.isEmpty(); }
    void tapCell(int index);

    QSize sizeHint() const override;

protected:
    Placement place(double width) const override;
    void paintBackdrop(QPainter &painter, const QRect &exposed) override;
    int cellOverhang() const override { return 2; }
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Card
    {
        QString title;
        QRectF rect;
    };
    struct Layout
    {
        QList<Cell> cells;
        QList<Card> cards;
        QRectF panel;
        double arrow = 0;
        double height = 0;
    };
    Layout layoutFor(double width) const;
    double layoutWidth() const;

    class Model;
    FilterBillTypeChooseSheet *sheet_;
    Model *model_;
    QList<Cell> cells_;
    QList<Card> cards_;
    QRectF panel_;
    double panelArrow_ = 0;
    double height_ = 0;
};
