#pragma once

#include "widgets/app_icons.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QPainter;

// One action of a SwipeActionCell: a round 40-point button in `color`.
struct SwipeCellAction
{
    AppIcon icon = AppIcon::edit;
    QColor color;
    // Its name in the context menu and for assistive tools (translated).
    QString label;
    std::function<void()> onPress;
    // When set, the first press only widens the button into a confirm button
    // with this text (translated); the second press runs the action.
    QString confirmLabel;
};

// A list row whose actions (delete, edit, reorder, ...) lie behind it, as
// round buttons at the row's end that slide out when the row is dragged to
// the left, right-clicked, reached by Tab or given the menu key (which also
// puts the keyboard on the first action) as the row slides aside for them;
// a plain click only taps the row (or closes the open
// row), so a second click at the same spot never lands on an action. Delete
// runs the delete action, Enter the edit action, Space the row's tap, Escape
// closes the open row. Every action first closes the row again.
class SwipeActionCell : public QWidget
{
    Q_OBJECT
public:
    struct Keys
    {
        // Positions in the action list; -1 for none.
        int deleteAction = 0;
        int editAction = 1;
        // Enter opens the row, as Space does, when no action takes it.
        bool enterTaps = false;
    };

    SwipeActionCell(QWidget *content, QList<SwipeCellAction> actions, std::function<void()> onTap, Keys keys,
                    QWidget *parent = nullptr);
    ~SwipeActionCell() override;

    static constexpr int kButtonSize = 40;
    static constexpr int kButtonGap = 10;
    // How far a press must travel to the left to count as a swipe.
    static constexpr int kSwipeDistance = 24;

    QWidget *content() const { return content_; }
    bool actionsShown() const { return shown_; }
    QList<QAbstractButton *> actionButtons() const { return buttons_; }
    // Runs action `index` (after closing the row); an action that asks for
    // confirmation is armed by the first call and run by the second.
    void runAction(int index);
    // The action waiting for its confirming press, -1 for none.
    int armedAction() const { return armed_; }
    void openContextMenu();
    void setActionsShown(bool shown);

    // How far an open row's content gives way at its end so that buttons of
    // these widths sit beside it, never over its figures there.
    static int slideFor(const QList<int> &buttonWidths);
    // How far the content is slid now (0 while closed).
    int contentSlide() const;

    // The round button of `action` as the row draws it, for painted lists
    // that offer the same actions.
    static void paintActionButton(QPainter &painter, const QRectF &rect, const SwipeCellAction &action, bool hovered,
                                  bool down);
    // The actions as a menu at `anchor`; a chosen entry runs its action.
    static void openActionMenu(QWidget *anchor, QList<SwipeCellAction> actions);

protected:
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeButtons();
    bool shouldShow() const;
    void revealActions(bool focusFirst);

    QWidget *content_;
    QList<SwipeCellAction> actions_;
    QList<QAbstractButton *> buttons_;
    std::function<void()> onTap_;
    Keys keys_;
    bool shown_ = false;
    // The keyboard is passing from one of the row's buttons to the row.
    bool leavingButton_ = false;
    bool pressed_ = false;
    // The press now held has opened the row by a drag.
    bool swiped_ = false;
    QPointF pressPoint_;
    int armed_ = -1;
};
