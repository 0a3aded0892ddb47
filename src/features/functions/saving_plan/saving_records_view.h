#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/saving_bank_bean.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QListView>
#include <QPixmap>

#include <functional>
#include <optional>

// The records of one tab of a plan's page as square cells (grid) or as rows
// with year dividers (list): a list view over a model of the records, one
// delegate for the cells and one for the rows. It is as tall as all its
// records (the page scrolls) and paints only the part that shows; where a
// record lies is worked out from its index, never laid out record by record
// as Qt's list does, so a plan of 73,001 pending slots costs no more to show
// than one of ten. Arrow keys move between cells, Home and End to the ends,
// Enter or Space opens one; assistive tools read each record's state, amount
// and date.
class SavingRecordsView : public QListView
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

    const QList<SavingRecord> &records() const { return records_; }
    bool isGrid() const { return grid_; }
    int columns() const;
    static int columnsFor(int width);
    int current() const;
    void setCurrent(int index);
    // Where record `index` is drawn.
    QRect itemRect(int index) const;
    // The year divider above record `index`, when it has one: its year and
    // that year's sum in the list.
    std::optional<std::pair<int, double>> dividerOf(int index) const;
    // The title a list row shows: its bill's accounts, else its date.
    QString rowTitle(int index) const;
    // How many bills the painted rows read so far (each at most once).
    int billReads() const { return billReads_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    // The current cell moved; the page keeps it in view.
    void currentMoved(QRect rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override { }
    QRegion visualRegionForSelection(const QItemSelection &) const override { return {}; }
    // Not Qt's list layout: where a record lies follows from its index.
    void doItemsLayout() override;
    void updateGeometries() override;

private:
    class Model;
    class RecordDelegate;
    class CellDelegate;
    class RowDelegate;
    void layoutList();
    int recordAt(const QPoint &point) const;
    QString dateText(const SavingRecord &record) const;
    const std::optional<BillBean> &billOf(const SavingRecord &record) const;

    SavingBankBean plan_;
    QList<SavingRecord> records_;
    int kind_ = 0;
    bool grid_ = true;
    Model *model_;
    CellDelegate *cellDelegate_;
    RowDelegate *rowDelegate_;
    // List form: where each row starts, with the divider above it.
    QList<int> rowTops_;
    QList<int> dividerYears_;
    QHash<int, double> yearSums_;
    int listHeight_ = 0;
    mutable QHash<qint64, std::optional<BillBean>> bills_;
    mutable int billReads_ = 0;
    std::function<void(const SavingRecord &)> onTap_;
};
