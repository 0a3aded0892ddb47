#pragma once

#include "core/db/beans/asset_bean.h"
#include "widgets/painted_cells.h"
#include "widgets/painted_list_view.h"
#include "widgets/painted_text_part.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_image.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

// What a list card shows, taken from its row once: the icon, the name
// (after the renewal mark of one that renews) with the price, and the start
// date with the status under them.
struct SubscriptionCardFace
{
    static constexpr int kIcon = 50;
    static constexpr int kPadTop = 10;
    // The card's side padding keeps the lines off its rounded corners, so it
    // needs no clip; the lines sit 12 points in from its edge.
    static constexpr int kCardSidePadding = 8;
    static constexpr int kPadSide = 12 - kCardSidePadding;
    static constexpr int kGap = 10;
    static constexpr int kLineGap = 4;
    static constexpr int kHeight = kPadTop * 2 + kIcon;

    ZyImageOptions icon;
    bool renews = false;
    PaintedTextPart name;
    PaintedTextPart price;
    PaintedTextPart date;
    std::optional<PaintedTextPart> status;

    static SubscriptionCardFace of(const AssetBean &subscription, const QDateTime &now);
    // The texts shown, in reading order.
    QStringList texts() const;
    // Paints the lines, and the icon when `withIcon`, into `content` (the
    // card inside its side padding) in the font and colours of `on`.
    void paint(QPainter &painter, const QRect &content, const QWidget *on, bool withIcon) const;
};

struct SubscriptionCard
{
    AssetBean row;
    // What the clock made of the row when it was drawn (its status text and
    // colour): the card is drawn again once either changes.
    QString statusKey;
    SubscriptionCardFace face;
    bool expired = false;
    std::optional<int> daysLeft;
    QList<SwipeCellAction> actions;
};

// The shown subscriptions, one card a row. A card is named for assistive
// tools by the subscription's name and described by the texts it shows.
class SubscriptionCardModel : public PaintedCellsModel<SubscriptionCard>
{
    Q_OBJECT
public:
    using PaintedCellsModel::PaintedCellsModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

class SubscriptionCardView;

// Paints a list card: the card, its face and, while they show, its round
// action buttons beside the face that slides aside for them.
class SubscriptionCardDelegate : public PaintedCellDelegate<SubscriptionCardView>
{
public:
    using PaintedCellDelegate::PaintedCellDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Paints a grid tile: the icon on its band (grey once expired, red when it
// renews within a week), the name, and the renewal mark with the price.
class SubscriptionTileDelegate : public PaintedCellDelegate<SubscriptionCardView>
{
public:
    using PaintedCellDelegate::PaintedCellDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Every shown subscription: the list's cards in columns, or the grid's
// tiles, as a list view over a model of cards, so that only the cards on
// screen are painted and their icons load as they come into view. Each card
// keeps the texts it paints, so a changed row redraws alone.
//
// Keys (the view holds the focus; a card or one of its round action buttons
// is the current stop): Tab and Backtab step through each card and, in the
// list, its action buttons, leaving the view at either end; the arrows move
// from card to card, Home and End to the first and last; Enter opens the
// card (as a tap does), Space opens it or presses the current action
// button; Delete runs the delete action; the menu key (or a right click)
// opens the card's actions as a menu; Ctrl+Up and Ctrl+Down move the card in
// the custom order.
class SubscriptionCardView : public PaintedListView
{
    Q_OBJECT
public:
    enum class Mode { list, grid };
    struct Callbacks
    {
        // The actions behind a list card (none for tiles).
        std::function<QList<SwipeCellAction>(const AssetBean &)> actionsOf;
        std::function<void(const AssetBean &)> onTap;
        // Ctrl+Up (-1) or Ctrl+Down (1) on a list card.
        std::function<void(const AssetBean &, int delta)> onMove;
    };

    SubscriptionCardView(Mode mode, Callbacks callbacks, QWidget *parent = nullptr);

    Mode mode() const { return mode_; }
    SubscriptionCardModel &cards() const { return *model_; }
    // Lays out `rows` for `width` (the page's list width), painted as of `now`.
    void setRows(const QList<AssetBean> &rows, const QDateTime &now, double width);
    // Whether `rows` are the shown subscriptions in the shown places.
    bool showsSameRows(const QList<AssetBean> &rows) const;
    // For the same subscriptions in the same places: each card whose row or
    // status (as of `now`) changed takes its new texts and redraws alone.
    // Returns how many did.
    int updateRows(const QList<AssetBean> &rows, const QDateTime &now);

    int count() const { return model_->rowCount(); }
    const AssetBean &rowAt(int index) const { return model_->rowAt(index).row; }
    int indexOf(qint64 aid) const;
    int columns() const { return columns_; }
    // A card's box in the view.
    QRect cardRect(int index) const;
    // The room a card takes in the flow of cards: its box with the gap after
    // it, the last of a line short of the view's edge so that the next card
    // starts a new line.
    QSize cellSize(int index) const;
    // What a card shows, in reading order (name, price, date, status).
    QStringList textsAt(int index) const;
    // The name assistive tools get for a card: the subscription's name.
    QString accessibleNameAt(int index) const;
    // The stop with the keyboard: -1 for none; `action` -1 for the card.
    int currentIndex() const { return currentRow(); }
    int currentAction() const { return currentAction_; }
    void setCurrentIndex(int index, int action = -1);
    QList<SwipeCellAction> actionsAt(int index) const;
    // The round action buttons of a card where they are drawn; empty while
    // they are not shown (only under the pointer or with the keyboard).
    QList<QRect> actionRects(int index) const;
    bool actionsShown(int index) const;
    // How far an open card's face gives way for its buttons (0 while closed).
    int faceSlide(int index) const;
    // Opens the actions of card `index`, as a drag to the left does.
    void reveal(int index);
    void runAction(int index, int action);
    void openActionMenu(int index);
    // The cards drawn afresh from their rows since the view was built:
    // a change of one row adds one.
    int cardsBuilt() const { return cardsBuilt_; }
    // The height of a tile, as the grid's layout set it.
    double tileHeight() const { return tileHeight_; }
    // The action button under the pointer and the one held down, for the
    // delegate; -1 for none.
    int hoveredAction(int index) const;
    int pressedAction(int index) const;

    QRect visualRect(const QModelIndex &index) const override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    QModelIndex indexAt(const QPoint &point) const override;
    // The view is as tall as its rows of cards, whatever its width.
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int rowsHeight(int width) const override;
    bool hoverMoved(int row, const QPoint &point) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    static QString statusKeyOf(const AssetBean &row, const QDateTime &now);
    SubscriptionCard cardOf(const AssetBean &row, const QDateTime &now, QString statusKey);
    void relayout();
    int columnLeft(int column) const;
    int cardAt(const QPoint &point) const;
    int actionAt(int index, const QPoint &point) const;
    void updateCard(int index);
    // Tab (forward) or Backtab from the current stop; false at the end.
    bool stepFocus(bool forward);
    void tap(int index);
    void describeCurrent();

    Mode mode_;
    Callbacks callbacks_;
    SubscriptionCardModel *model_;
    double layoutWidth_ = 0;
    int columns_ = 1;
    double tileHeight_ = 0;
    int rowHeight_ = 0;
    int currentAction_ = -1;
    int hoverAction_ = -1;
    int revealed_ = -1;
    // The current card was reached by the keyboard, which opens its
    // actions; a click does not.
    bool keyboardCurrent_ = false;
    int pressed_ = -1;
    int pressedAction_ = -1;
    QPointF pressPoint_;
    int cardsBuilt_ = 0;
    QWidget *menuAnchor_ = nullptr;
};
