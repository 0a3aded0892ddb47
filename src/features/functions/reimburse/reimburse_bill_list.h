#pragma once

#include "core/db/beans/bill_bean.h"
#include "widgets/bill_card/bill_row_painter.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/swipe_list_view.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CheckBillCard;

// What one bill row reads to assistive tools and tests: its category,
// remark and day, the amount and, when some was paid back, that.
struct ReimburseBillRow
{
    qint64 rid = 0;
    QString text;
    QString amount;
    QString back;
};

// One month's bills. A row is named for assistive tools as it reads,
// described by its amount and what was paid back, and ticked (on the tabs
// that tick) as the selection says; ticking it through the model tells the
// selection. Its card is the selectable bill row of the bill lists, with the
// profile's bill-list settings and the month's neighbours.
class ReimburseBillModel : public QAbstractListModel
{
    Q_OBJECT
public:
    ReimburseBillModel(const QList<BillBean> &bills, bool checkable, std::function<bool(qint64 rid)> isSelected,
                       std::function<void(qint64 rid, bool on)> onChecked, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const ReimburseBillRow &rowAt(int row) const { return rows_.at(size_t(row)); }
    const BillBean &billAt(int row) const { return bills_.at(row); }
    bool isChecked(int row) const;
    const NormalBillCardOptions &rowOptions() const { return rowOptions_; }
    // The row's card: the bill between its neighbours of the month, its
    // box (none on the archived tab), a divider unless it is the last.
    std::unique_ptr<CheckBillCard> cardAt(int row) const;

private:
    QList<BillBean> bills_;
    // The profile's bill-list settings as the list was made.
    NormalBillCardOptions rowOptions_;
    std::vector<ReimburseBillRow> rows_;
    bool checkable_;
    std::function<bool(qint64 rid)> isSelected_;
    std::function<void(qint64 rid, bool on)> onChecked_;
};

class ReimburseBillList;

// Paints a bill row through the shared bill row painter.
class ReimburseBillDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit ReimburseBillDelegate(ReimburseBillList *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ReimburseBillList *list_;
};

// The heights of a page's bill rows by bill and width, kept across its
// month lists: a month's list is made again when one of its bills changes or
// its next rows are read, and its other rows keep the heights they had. A
// height holds while the row reads the same (`signature`: the bill, its
// neighbours' days, the box and the bill-list settings); the page forgets
// them all on a new font, style or theme.
class ReimburseRowHeights
{
public:
    std::optional<int> find(qint64 rid, int width, size_t signature) const;
    void keep(qint64 rid, int width, size_t signature, int height);
    void clear() { heights_.clear(); }

private:
    struct Kept
    {
        size_t signature = 0;
        int height = 0;
    };
    QHash<std::pair<qint64, int>, Kept> heights_;
};

// One month's bills on the reimbursement page, drawn as the selectable bill
// rows of the bill lists (plain bill rows without a box); only the rows in
// view are painted. This list ticks; its archived sibling swipes.
// Pointer: a click on the box ticks it, on the rest of the row opens the
// bill. Keyboard: Space ticks the current row, Enter opens its bill; Tab,
// Left and Right walk the rows and leave the list at its ends; Up, Down,
// Home and End move too.
class ReimburseBillList : public SwipeListView
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<bool(qint64 rid)> isSelected;
        std::function<void(qint64 rid, bool on)> onChecked;
        std::function<void(qint64 rid)> onOpen;
    };

    // `heights`, when given, keeps the rows' heights for the lists made
    // after this one.
    ReimburseBillList(const QList<BillBean> &bills, bool checkable, Hooks hooks, QWidget *parent = nullptr,
                      std::shared_ptr<ReimburseRowHeights> heights = {});
    ~ReimburseBillList() override;

    ReimburseBillModel &bills() const { return *model_; }
    bool checkable() const { return checkable_; }
    qint64 ridAt(int row) const { return model_->rowAt(row).rid; }
    // The row of a bill, -1 when it is not listed here.
    int rowOf(qint64 rid) const;
    // What the row reads: its category, remark and day, the amount and,
    // when some was paid back, that.
    QStringList textsAt(int row) const;
    QString accessibleNameAt(int row) const { return model_->rowAt(row).text; }
    bool isChecked(int row) const { return model_->isChecked(row); }
    // Where a click ticks the row's box, in the list's coordinates.
    QRect checkRect(int row) const;

    void setCurrentRow(int row);
    void toggle(int row);
    void open(int row) override;
    // A ticked row has nothing behind it.
    QList<SwipeCellAction> actionsAt(int row) const override;

    // The height of `row` at the list's width and, painted at `place`, the
    // row itself.
    int rowHeight(int row) const;
    void paintRow(QPainter &painter, int row, const QRect &place) const;

    QAccessible::Role accessibleRowRole() const override;
    QStringList accessibleRowActions(int row) const override;
    void doAccessibleRowAction(int row, const QString &name) override;
    QSize minimumSizeHint() const override;

protected:
    int rowsHeight(int width) const override;
    bool hoverMoved(int row, const QPoint &point) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;

    // The pointer is at `point` over `row`: the row shows it over its
    // content (the box shows none); true when the row's look changed or
    // `changed` already says so.
    bool hoverContent(int row, const QPoint &point, bool changed);
    // A press at `at` on `row`, in view already (the page does not move):
    // the row becomes current and takes the keyboard.
    virtual void pressRowAt(QMouseEvent *event, int row, const QPoint &at);
    // The row's content or box under `at` shows itself pressed.
    void pressAt(int row, const QPoint &at);
    // The row pressed and the part it was pressed on, -1 and none once
    // the press ends (it shows itself released).
    int pressedRow() const { return pressRow_; }
    BillRowHit pressedHit() const { return pressHit_; }
    void endPress();
    // Which part of `row` lies under `at`.
    BillRowHit hitAt(int row, const QPoint &at) const;
    const Hooks &hooks() const { return hooks_; }

private:
    // The painter's places of `row` laid at `rect`.
    QList<BillRowHitArea> areasOf(int row, const QRect &rect) const;
    // The heights of every row at `width`, measured once per width (the
    // view's layout and the page's column may ask at two widths in turn).
    const std::vector<int> &measure(int width) const;
    // What a row's height depends on besides the width, for the kept heights.
    size_t signatureOf(int row) const;
    // The width the rows are shown at, 0 while none is known.
    int shownWidth() const;
    void forgetHeights();

    ReimburseBillModel *model_;
    bool checkable_;
    Hooks hooks_;
    std::shared_ptr<ReimburseRowHeights> keptHeights_;
    mutable QHash<int, std::vector<int>> heights_;
    mutable std::vector<size_t> signatures_;
    // The row the pointer is over (its content) and the one pressed.
    int hoverRow_ = -1;
    int pressRow_ = -1;
    BillRowHit pressHit_ = BillRowHit::none;
};

// The archived tab's month of bills: plain bill rows that keep the button
// bringing a bill back behind them, as swiping lists do: a drag to the left,
// a right click, the menu key or Tab show it, Delete presses it. A tap opens
// the bill.
class ReimburseArchivedBillList : public ReimburseBillList
{
    Q_OBJECT
public:
    ReimburseArchivedBillList(const QList<BillBean> &bills, Hooks hooks, std::function<void(qint64 rid)> onUnarchive,
                              QWidget *parent = nullptr, std::shared_ptr<ReimburseRowHeights> heights = {});

    void unarchive(int row);
    QList<SwipeCellAction> actionsAt(int row) const override;
    QStringList accessibleRowActions(int row) const override;
    void doAccessibleRowAction(int row, const QString &name) override;

protected:
    bool hoverMoved(int row, const QPoint &point) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void pressRowAt(QMouseEvent *event, int row, const QPoint &at) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::function<void(qint64 rid)> onUnarchive_;
    // A click is making its row current.
    bool clicking_ = false;
};
