#pragma once

#include "widgets/sheet/cell_navigation.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QRectF>

#include <optional>

// Sets `view` up to stand inside a page as painted cells or rows do: no frame
// and no scroll bars of its own (the page scrolls it into view), no selection
// or editing, the keyboard taken, and drawn over what stands behind it in the
// view's own colours.
void embedPaintedView(QAbstractItemView *view);

// How one cell of a painted grid stands while it is drawn.
struct PaintedCellState
{
    // The keyboard's cell while the view has the focus (or shows it for a
    // picture).
    bool focused = false;
    bool hovered = false;
};

// Paints one kind of cell of a PaintedGridView. The grid places its cells at
// fractions of a pixel, which a QStyleOptionViewItem's rectangle cannot
// carry: the view hands the exact cell to paintCell(); paint() serves views
// that know only the item delegate.
class PaintedGridDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    virtual void paintCell(QPainter &painter, const QRectF &cell, const QModelIndex &index,
                           PaintedCellState state) const = 0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The rows of a painted grid as assistive tools read them: a name, a
// description and, for a tickable cell, whether it is ticked. A grid's model
// says how many rows it has and what each row reads.
class PaintedCellModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Texts
    {
        QString name;
        QString description;
        // Set for a cell that a tap ticks and unticks.
        std::optional<bool> checked;
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    virtual int rows() const = 0;
    // What row `row` (a valid one) reads.
    virtual Texts textsAt(int row) const = 0;
    // Tells the views that rows `first` to `last` read otherwise.
    void rowsChanged(int first, int last, const QList<int> &roles = {});
    // Makes the rows anew through `change`, one reset of the model.
    template<typename Change> void replaceRows(Change change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
};

// A grid of painted cells over a model (a QListView, so that assistive
// tools see Qt's list of it), placed by the subclass (sections,
// cards and panels between them are its own to paint), that shows every
// cell: the page around it scrolls, so the view is as tall as its cells at
// its width and draws no frame or background of its own. Qt's view gives
// the current cell, the accessible cells (named by the model's
// Qt::AccessibleTextRole and Qt::AccessibleDescriptionRole) and painting
// only the cells in the exposed part. What the grids add is here once: the
// hovered cell, the arrows by the cells' places, Enter or Space acting on
// the current cell, a click acting on the cell pressed, and the wheel and
// the keyboard's cell going to the page's scrolling.
class PaintedGridView : public QListView
{
    Q_OBJECT
public:
    explicit PaintedGridView(QWidget *parent = nullptr);

    int count() const;
    // The keyboard's cell, -1 for none.
    int currentRow() const;
    // Makes `row` the keyboard's cell (-1: none) without a selection.
    void setCurrentRow(int row);
    // Where the cell of `row` lies at the view's width; empty for a hidden
    // row.
    QRectF cellRect(int row) const;
    // The shown rows in reading order (by line, then from the left), the
    // order the keyboard walks.
    QList<int> shownRows() const;
    // The row whose cell holds `point` (of the view), -1 for none.
    int rowAt(const QPointF &point) const;
    int hoveredRow() const { return hoveredRow_; }
    // Whether Enter acts on the current cell (on by default); off, Space
    // alone does and Enter goes on to the dialog's default button.
    void setEnterActivates(bool activates) { enterActivates_ = activates; }
    // Draws the current cell as focused without the focus (for pictures).
    void setShowsCurrentWithoutFocus(bool shows);
    // When the keyboard's mark shows on the current cell.
    enum class Mark {
        // While the view has the focus; the first arrow goes to the first
        // cell.
        always,
        // The view starts on its first cell, the mark showing only when
        // reached by Tab; the first key shows it where it stands, the next
        // ones move it, and a click hides it again.
        waitsForKey,
        // Reached by Tab or once a key is used; every key acts at once, and
        // a click hides it again.
        followsKeys,
    };
    void setMark(Mark mark) { mark_ = mark; }
    // Whether the view takes the keyboard focus once shown (so that the keys
    // reach it in a dialog or pop-up); off by default.
    void setTakesFocusOnShow(bool takes) { takesFocusOnShow_ = takes; }
    // Whether typed and composed text reaches the view (a grid that filters
    // its cells by name); off by default.
    void setTakesTypedText(bool takes);

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel *model) override;

Q_SIGNALS:
    // Enter, Space or a click on the cell of `row`. The receiver may close
    // the sheet holding the view: nothing of the view runs after it.
    void cellActivated(int row);

protected:
    struct Placement
    {
        // By row; an empty rectangle for a row not shown.
        QList<QRectF> cells;
        double height = 0;
    };
    // Places the cells at `width`.
    virtual Placement place(double width) const = 0;
    // Paints what lies under the cells in `exposed` (section lines, cards).
    virtual void paintBackdrop(QPainter &painter, const QRect &exposed);
    // How far outside its cell a cell's painting reaches (a focus ring).
    virtual int cellOverhang() const { return 0; }
    // Where a waiting mark starts when the view takes the focus: the first
    // shown row.
    virtual int startRow() const;
    // The cells are placed again: rows shown or hidden, widths changed.
    void relayoutCells();
    // Repaints the cell of `row` alone.
    void updateCell(int row);

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // Qt's list places nothing here: the cells are placed by place().
    void doItemsLayout() override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    const Placement &placement() const;
    void followKey(QKeyEvent *event);
    void setHovered(int row);
    void keepInputMethod();

    mutable Placement placement_;
    mutable double placedWidth_ = -1;
    int hoveredRow_ = -1;
    // Where the pointer is over the view, none while it is elsewhere.
    std::optional<QPointF> pointer_;
    int pressedRow_ = -1;
    bool enterActivates_ = true;
    bool showsCurrentWithoutFocus_ = false;
    bool takesTypedText_ = false;
    Mark mark_ = Mark::always;
    bool takesFocusOnShow_ = false;
    CellNavigation::Keyboard keyboard_;
};
