#pragma once

#include <QAccessible>
#include <QListView>

// A list view whose rows a delegate paints, laid out as a column that shows
// every row: the page around it scrolls, so the view is as tall as its rows
// at its width (height for width) and draws no frame or background of its
// own. Qt's view gives the rest: the current row and the arrows, Home and
// End, the accessible rows (named by the model's Qt::AccessibleTextRole),
// and painting only the rows in the exposed part. What the lists add is
// here once: the hovered row, Enter opening the current row, the wheel and
// the keyboard's row going to the page's scrolling.
class PaintedListView : public QListView
{
    Q_OBJECT
public:
    explicit PaintedListView(QWidget *parent = nullptr);

    int count() const;
    int currentRow() const;
    // Makes `row` current without moving the selection (the lists have none).
    void setCurrentRow(int row);
    // Where the row lies in the view's coordinates; empty for no row.
    QRect rowRect(int row) const;
    // The row under `point` of the view, -1 off the rows.
    int rowAt(const QPoint &point) const;
    // Rows that open with a tap: a left click opens the row under it (making
    // it the keyboard's row) and Space opens the keyboard's row, as Enter
    // does (rowOpened()).
    void setOpensOnTap(bool on) { opensOnTap_ = on; }
    // The row under the pointer, -1 for none.
    int hoveredRow() const { return hoveredRow_; }
    // Rows other than the last keep `gap` pixels below them that belong to
    // no row: a delegate adds them to its rows' heights (rowGapAfter()).
    void setRowGap(int gap) { rowGap_ = gap; }
    int rowGapAfter(int row) const { return row + 1 < count() ? rowGap_ : 0; }
    // The room kept above and below a row the keyboard brings into view.
    void setScrollMargin(int margin) { scrollMargin_ = margin; }
    // A changed row (the model's dataChanged) is painted again alone, where
    // the list view would lay out every row anew in case its height changed:
    // for lists whose changes keep a row's height, or that lay the rows out
    // again themselves when one grew or shrank (relayoutRows()).
    void setChangesKeepRowHeights(bool on) { changesKeepRowHeights_ = on; }

    // Whether `event` changes how the rows measure: shown (the parts have
    // their final style), a new font or style, another parent.
    static bool changesRowMeasures(const QEvent *event);
    // Scrolls the nearest scroll area holding `widget` until `rect` (in the
    // widget's coordinates) shows with `margin` above and below it.
    static void scrollIntoPage(QWidget *widget, const QRect &rect, int margin);

    // What assistive tools see of a row besides its name and description
    // (the model's Qt::AccessibleTextRole and AccessibleDescriptionRole) and
    // its tick (Qt::CheckStateRole of a checkable row): its role, and its
    // actions, by default the tick's toggle (through the model's setData)
    // and the press (rowOpened()).
    virtual QAccessible::Role accessibleRowRole() const { return QAccessible::ListItem; }
    virtual QStringList accessibleRowActions(int row) const;
    virtual void doAccessibleRowAction(int row, const QString &name);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Enter or Return on the current row, or assistive tools pressing a row.
    void rowOpened(int row);

protected:
    // The height of all rows at `width` (the sum of the delegate's rows).
    virtual int rowsHeight(int width) const = 0;
    // The least width a row needs.
    virtual int leastWidth() const { return 0; }
    // The pointer moved to `point` (of the view) over `row` (-1 off the
    // rows); true when the row's look changed with it (a part under it).
    virtual bool hoverMoved(int row, const QPoint &point);
    // Repaints `row` alone.
    void updateRow(int row);
    // The pointer is at `point` of the view: the hovered row follows it.
    void trackHover(const QPoint &point);
    // The rows measure again: their heights changed.
    void relayoutRows();
    // Shows `model`'s rows drawn by `delegate`; a reset of the model lays the
    // rows out again.
    void setRows(QAbstractItemModel *model, QAbstractItemDelegate *delegate);

    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // Paints the rows under what is due, each once.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    int hintWidth() const;
    void setHovered(int row, const QPoint &point);

    int hoveredRow_ = -1;
    int rowGap_ = 0;
    int scrollMargin_ = 50;
    bool opensOnTap_ = false;
    bool changesKeepRowHeights_ = false;
};
