#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "widgets/painted_cells.h"
#include "widgets/painted_list_view.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>

#include <functional>
#include <optional>

// The records of one tab of a plan's page, one row each, with what their
// rows show worked out once: the year dividers of the list and their sums,
// and the bills of the booked records, each read once when first shown.
// A record is named for assistive tools by what its cell or row shows.
class SavingRecordsModel : public PaintedCellsModel<SavingRecord>
{
    Q_OBJECT
public:
    using PaintedCellsModel::PaintedCellsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    // The list's add cell has no row: the keyboard and the pointer pass it.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A new plan, tab or form resets the rows; the same records in the same
    // places with some changed change those rows alone.
    void setRecords(const SavingBankBean &plan, QList<SavingRecord> records, int kind, bool grid);

    const QList<SavingRecord> &records() const { return rows_; }
    bool isGrid() const { return grid_; }
    // The year divider above record `row`, when it has one: its year and
    // that year's sum in the list.
    std::optional<std::pair<int, double>> dividerOf(int row) const;
    // The height of record `row` in the list, with its divider.
    int listHeightOf(int row) const;
    int listHeight() const { return listHeight_; }
    // Where row `row` of the list starts, below its divider.
    int rowTopOf(int row) const { return rowTops_.value(row); }
    // The row of the list at `y`, -1 above the first.
    int listRowAt(int y) const;
    // The title a list row shows: its bill's accounts, else its date.
    QString rowTitle(int row) const;
    QString dateText(const SavingRecord &record) const;
    const std::optional<BillBean> &billOf(const SavingRecord &record) const;
    int billReads() const { return billReads_; }

private:
    struct Layout
    {
        QList<int> rowTops;
        QList<int> dividerYears;
        QHash<int, double> yearSums;
        int height = 0;
    };
    static Layout layoutOf(const QList<SavingRecord> &records);
    QString accessibleName(int row) const;
    QString accessibleDescription(int row) const;

    SavingBankBean plan_;
    int kind_ = 0;
    bool grid_ = true;
    QList<int> rowTops_;
    QList<int> dividerYears_;
    QHash<int, double> yearSums_;
    int listHeight_ = 0;
    mutable QHash<qint64, std::optional<BillBean>> bills_;
    mutable int billReads_ = 0;
};

class SavingRecordsView;

// A square cell of the grid: its state's chip, the amount and the date, or
// the add cell's sign.
class SavingRecordCellDelegate : public PaintedCellDelegate<SavingRecordsView>
{
public:
    using PaintedCellDelegate::PaintedCellDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Every cell of the grid has the same rounded ground: it is drawn once
    // and copied, as a redrawn grid holds dozens of cells.
    mutable QPixmap ground_;
    mutable QColor groundColor_;
};

// A row of the list: its state's badge, title and remark, the amount and the
// date, under the year's divider for the first record of a year.
class SavingRecordRowDelegate : public PaintedCellDelegate<SavingRecordsView>
{
public:
    using PaintedCellDelegate::PaintedCellDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The records of one tab of a plan's page as square cells (grid) or as rows
// with year dividers (list), a list view over the records. It is as tall as
// all its records and paints only the part that shows, so a plan of 73,001
// pending slots costs no more to draw than one of ten. The arrows move
// between cells, Home and End to the first and last, Enter and Space open
// one.
class SavingRecordsView : public PaintedListView
{
    Q_OBJECT
public:
    static constexpr int kCellGap = 8;
    static constexpr int kCellStep = 108;
    static constexpr int kRowHeight = 60;
    static constexpr int kDividerHeight = 36;

    explicit SavingRecordsView(QWidget *parent = nullptr);

    // `kind`: 0 pending, 1 deposits, 2 withdrawals; `grid`: cells, else rows.
    void setRecords(const SavingBankBean &plan, QList<SavingRecord> records, int kind, bool grid);
    void setOnTap(std::function<void(const SavingRecord &)> onTap) { onTap_ = std::move(onTap); }

    SavingRecordsModel &recordsModel() const { return *model_; }
    const QList<SavingRecord> &records() const { return model_->records(); }
    bool isGrid() const { return model_->isGrid(); }
    int columns() const;
    static int columnsFor(int width);
    int current() const { return std::max(0, currentRow()); }
    void setCurrent(int index);
    // Where record `index` is drawn.
    QRect itemRect(int index) const;
    // The room a record takes in the view's flow: in the grid the cell with
    // the gap after it, the last of a line short of the edge so that the
    // next one wraps; in the list the row with its divider above.
    QSize cellSize(int index) const;
    std::optional<std::pair<int, double>> dividerOf(int index) const { return model_->dividerOf(index); }
    QString rowTitle(int index) const { return model_->rowTitle(index); }
    // How many bills the painted rows read so far (each at most once).
    int billReads() const { return model_->billReads(); }

    QSize sizeHint() const override;
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    // The current cell moved; the page keeps it in view.
    void currentMoved(QRect rect);

protected:
    int rowsHeight(int width) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    int cellSide(int width) const;
    void tap(int index);

    SavingRecordsModel *model_;
    SavingRecordCellDelegate *cellDelegate_;
    SavingRecordRowDelegate *rowDelegate_;
    std::function<void(const SavingRecord &)> onTap_;
};
