#pragma once

#include "widgets/painted_list_view.h"
#include "widgets/swipe_action_cell.h"

#include <QPointF>
#include <QPointer>

class QPainter;

// A painted list whose rows keep their actions behind them, as swipe cells
// do, in one place for every such list: the actions show as round buttons
// at the row's end once the row is dragged to the left, right-clicked,
// given the menu key or reached by the keyboard; a plain click only taps
// the row (or closes the open row), so a second click at the same spot
// never lands on an action, and the open row closes when the pointer leaves
// it. Delete runs the delete action, Enter and Space the row's tap (Space
// presses a focused button), Tab visits a row and then each of its buttons
// before the next row, Up, Down, Home and End move between rows. The rows
// are named for assistive tools by the model's Qt::AccessibleTextRole and
// described by its Qt::AccessibleDescriptionRole; their actions are the
// tap and the row's actions.
class SwipeListView : public PaintedListView
{
    Q_OBJECT
public:
    explicit SwipeListView(QWidget *parent = nullptr);
    ~SwipeListView() override;

    // The actions behind `row`, none for no row.
    virtual QList<SwipeCellAction> actionsAt(int row) const = 0;
    // Taps `row`: a click, Enter or Space on it.
    virtual void open(int row) = 0;

    // Which action Delete runs (-1 for none).
    void setDeleteAction(int index) { deleteAction_ = index; }
    // The focused part of the current row: -1 the row, else an action.
    int focusedAction() const { return focusPart_; }
    void setCurrentRow(int row, int part = -1);
    bool actionsShown(int row) const;
    // Runs action `index` of `row` after closing the row, as its button does.
    void runAction(int row, int index);
    void openContextMenu(int row);

    // How far the content of `row` gives way for its buttons (0 while the
    // row is closed), so that they never cover its figures at its end.
    int slideOf(int row) const;
    // The keyboard's ring around `row`, drawn under its content while the
    // keyboard is on the row itself.
    void paintRowRing(QPainter &painter, int row) const;
    // The buttons of an open `row` with their hover, press and focus.
    void paintActions(QPainter &painter, int row) const;

    // Assistive tools press the row or run one of its actions.
    QStringList accessibleRowActions(int row) const override;
    void doAccessibleRowAction(int row, const QString &name) override;

    // The rows were set again: what was open or held closes.
    void reset() override;

protected:
    bool hoverMoved(int row, const QPoint &point) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The round buttons of `row`, from its end leftwards, centred on it.
    QList<QRectF> buttonRects(int row, int count) const;
    // The button of `row` under `point`, -1 for none.
    int buttonAt(int row, const QPointF &point) const;
    void closeSwiped();

    int deleteAction_ = 0;
    int focusPart_ = -1;
    // setCurrentRow() is choosing the part of the row it makes current.
    bool choosingPart_ = false;
    // The current row was reached by the keyboard, which opens its actions;
    // a click does not.
    bool keyboardCurrent_ = false;
    int hoverRow_ = -1;
    int hoverButton_ = -1;
    int swipedRow_ = -1;
    int pressRow_ = -1;
    int pressButton_ = -1;
    // A press on a row (not a button) that may still become its tap.
    bool pressed_ = false;
    QPointF pressPoint_;
    // Where the context menu of a row opens and hands the keyboard back.
    QPointer<QWidget> menuAnchor_;
};
