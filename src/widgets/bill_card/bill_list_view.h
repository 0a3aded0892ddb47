#pragma once

#include "widgets/bill_card/bill_row_painter.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class BillListModel;
class BillTotalsSource;
class NormalBillCard;

// Paints the rows of a BillListModel: one card per row made when the row is
// measured or drawn, heights kept by the model, header totals from the
// totals source.
class BillRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    BillRowDelegate(BillListModel *model, BillTotalsSource *totals, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // What a painted row shows besides its card.
    BillRowPaintState stateOf(const NormalBillCard &card, int row, bool hovered) const;
    void setHoveredRow(int row) { hoveredRow_ = row; }
    void setPressedRow(int row) { pressedRow_ = row; }

private:
    BillListModel *model_;
    QPointer<BillTotalsSource> totals_;
    int hoveredRow_ = -1;
    int pressedRow_ = -1;
};

// The list view of bill rows: a QListView over a BillListModel whose taps
// go where the row's tapped place leads (the bill, a day header's date, the
// header totals, a details pill, a cycle header, a check box or a photo).
// It fits inside the load-more list and any scrolling page; the pages that
// list bills give it their bills and the options of their rows.
class BillListView : public QListView
{
    Q_OBJECT
public:
    // Without a totals source the list follows the bill engine's totals.
    explicit BillListView(QWidget *parent = nullptr, BillTotalsSource *totals = nullptr);
    ~BillListView() override;

    BillListModel *billModel() const { return model_; }
    BillTotalsSource *totalsSource() const { return totals_; }

    // The tapped place of the row at `point` (viewport coordinates).
    BillRowHitArea hitAt(const QPoint &point) const;
    // Runs what a tap at `point` does.
    void tapAt(const QPoint &point);

    // Lets the keyboard walk the rows: the list takes the focus, Up and Down
    // (Home, End, Page Up, Page Down) move a focus row drawn with the focus
    // ring, and Enter or Space does what a tap on that row's content does.
    void setKeyboardNavigation(bool enabled);
    // The row the keyboard stands on; -1 for none.
    int keyboardRow() const { return keyboardRow_; }
    void setKeyboardRow(int row);
    // What a tap on the row's content does: opens the bill (or the row's own
    // tap), toggles a selection row.
    void activateRow(int row);

    void doItemsLayout() override;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setHovered(int row);
    // Rows from `first` on moved by `delta`; a negative delta removed the
    // rows `first` to `first - delta - 1`.
    void followRows(int first, int delta);
    bool isBillRow(int row) const;
    // The nearest row from `row` on in `step`'s direction that shows a bill
    // (the empty rows of combined-payment parts are passed over); -1 when none.
    int billRowFrom(int row, int step) const;

    BillListModel *model_;
    BillTotalsSource *totals_;
    BillRowDelegate *delegate_;
    int hoveredRow_ = -1;
    int pressedRow_ = -1;
    int keyboardRow_ = -1;
    bool keyboardFocus_ = false;
};
