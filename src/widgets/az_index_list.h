#pragma once

#include "common/image_source.h"
#include "widgets/letter_list_view.h"
#include "widgets/painted_cells.h"
#include "widgets/swipe_action_cell.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// One row of an A-Z list: the index letter it files under, its title and
// its picture.
struct AzIndexItem
{
    QString letter;
    QString title;
    ImageSource icon;
    // Shown muted at the row's end (a code, say); empty: nothing.
    QString trailing;
    // Paints the row's picture in place of `icon` (an avatar, say).
    std::function<void(QPainter &painter, const QRectF &rect)> paintIcon;
    // Behind the row: round buttons at its end while the pointer is over it
    // or it has the keyboard, and the menu of the menu key or a right click.
    QList<SwipeCellAction> actions;
};

// The rows of an A-Z list, sorted by letter. A row is named for assistive
// tools by its title and described by its letter and its trailing text.
class AzIndexModel : public PaintedCellsModel<AzIndexItem>
{
    Q_OBJECT
public:
    using PaintedCellsModel<AzIndexItem>::PaintedCellsModel;

    QVariant data(const QModelIndex &index, int role) const override;

    const QList<AzIndexItem> &items() const { return rows(); }
    // Sorted items in place of the shown ones; rows filed as before (the
    // same letters in the same places) change in place, each changed title
    // or trailing text patching its row alone.
    void setItems(QList<AzIndexItem> items);
    // Whether the row starts a new letter and so shows a header.
    bool showsHeader(int index) const;
    static QString letterOf(const AzIndexItem &item) { return item.letter.toUpper(); }
};

// A list filed under index letters: a bold header line where a new letter
// starts, painted rows, and an index bar at the side whose letters jump to
// their header; while the pointer holds a letter it is drawn on a green
// disc and repeated large in a bubble beside the bar. The header of the
// letter at the top stays pinned there until the next one pushes it away.
// Up and Down move the current row (Home and End to the ends), Enter or
// Space taps it, a letter key jumps to that letter, and the menu key opens
// the row's actions.
class AzIndexList : public LetterListView
{
    Q_OBJECT
public:
    explicit AzIndexList(std::function<void(int index)> onTap, QWidget *parent = nullptr);

    void paintRow(QPainter *painter, const QStyleOptionViewItem &option, int row) const override;
    int rowHeight(int row) const override;

    // Sorts the items by upper-case letter (stable, so equal letters keep
    // their order), "#" after every letter when `hashLast` is set; indexes
    // of the tap callback count in that order.
    void setItems(QList<AzIndexItem> items);
    const QList<AzIndexItem> &items() const { return model_->items(); }
    AzIndexModel *indexModel() const { return model_; }
    // Files "#" (names that start with no letter) after every letter, as
    // the currency lists do; set before the items.
    void setHashLast(bool last) { hashLast_ = last; }
    // The packaged picture the bubble is drawn from (a drop 60 × 48 pointing
    // at the bar); none, or a name that is not packaged: a drawn drop.
    void setBubbleAsset(QString assetPath) { bubbleAsset_ = std::move(assetPath); }
    const QString &bubbleAsset() const { return bubbleAsset_; }
    // The distinct upper-case letters, in plain text order ("#" last when
    // asked).
    QStringList letters() const;
    // Whether the row starts a new letter and so shows a header.
    bool showsHeader(int index) const { return model_->showsHeader(index); }
    // Where a row lies in the list's content (before scrolling).
    QRectF rowRect(int index) const;
    QRectF indexBarRect() const;
    // The letter under the pointer on the index bar; empty when none.
    QString pressedLetter() const { return pressedLetter_; }
    int focusedRow() const;
    int hoveredRow() const { return hoveredRow_; }
    int pressedRow() const { return pressedRow_; }
    int pressedAction() const { return pressedAction_; }
    // Scrolls so that the header of `letter` is at the top.
    void jumpTo(const QString &letter);
    // For pictures: the index bar as if the pointer held `letter`.
    void showPressedForPreview(const QString &letter);
    // The letter whose header is pinned at the top; empty without rows.
    QString stickyLetter() const;
    // The round action buttons of a row, in viewport coordinates.
    QList<QRectF> actionRects(int index) const;
    // Shows the actions of a row as the pointer does (for pictures).
    void showActionsOf(int index);
    // Runs action `action` of row `index`.
    void runAction(int index, int action);
    void openActionMenu(int index);

    static constexpr int kHeaderHeight = 30;
    static constexpr int kRowHeight = 60;
    static constexpr int kIconSize = 32;
    static constexpr int kBarWidth = 22;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void pointerLeft() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QSize sizeHint() const override;

private:
    void relayout();
    QString letterAtBar(double y) const;
    int rowAt(const QPointF &contentPoint) const;
    void updateRow(int row);

    std::function<void(int)> onTap_;
    AzIndexModel *model_;
    bool hashLast_ = false;
    QString bubbleAsset_;
    QList<double> tops_;
    QString pressedLetter_;
    int pressedRow_ = -1;
    int hoveredRow_ = -1;
    int pressedAction_ = -1;
};
