#pragma once

#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "widgets/painted_text_part.h"
#include "widgets/swipe_action_cell.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// What one holding's card shows besides its picture: its name with the
// weight left or its state, the price (or the giver of a gift) and the gain
// (or the estimated value of a gift) with the purchase date.
class GoldCardFace
{
public:
    using Part = PaintedTextPart;

    // `sales` is what the holding's sales brought in so far; `extra` its
    // parsed extra values.
    static GoldCardFace of(const AssetBean &gold, const GoldExtra &extra, double sales, double goldPrice);

    // The texts of the three lines, left and right.
    QStringList lineTexts() const;
    // Paints the lines into the card's body at `place` (for its font, text
    // colour and appearance).
    void paintLines(QPainter &painter, const QRect &body, const QWidget *place) const;

private:
    struct Line
    {
        Part left;
        std::optional<Part> right;
    };
    QList<Line> lines_;
};

// The gold holdings as one painted list: each row is a holding's card with
// its actions behind it. Only the rows in view are laid out and painted (a
// picture loads once its row shows), and a list set again lays out only the
// rows whose holding or price changed. Rows behave as swipe cells do: the
// actions show as round buttons at the row's end while the pointer is over
// it, it has the keyboard or it was dragged to the left, and in a context
// menu; Delete runs the delete action, Enter, Space and a click open the
// holding; Tab steps through each row and its buttons, Up and Down move
// between rows.
class GoldCardList : public QWidget
{
    Q_OBJECT
public:
    using ActionsOf = std::function<QList<SwipeCellAction>(const AssetBean &gold)>;
    using ExtraOf = std::function<std::pair<GoldExtra, double>(const AssetBean &gold)>;

    explicit GoldCardList(QWidget *parent = nullptr);
    ~GoldCardList() override;

    static constexpr int kSpacing = 8;
    // The card's height inside its margin.
    static constexpr int kCardHeight = 100;

    // The parsed extra values and the sales of a holding, kept by the caller.
    void setExtraOf(ExtraOf extraOf) { extraOf_ = std::move(extraOf); }
    void setActionsOf(ActionsOf actionsOf) { actionsOf_ = std::move(actionsOf); }
    void setOnOpen(std::function<void(const AssetBean &)> onOpen) { onOpen_ = std::move(onOpen); }
    // Between the card's edge and its picture and lines: the held list keeps
    // 8 points at each side, the archived page none.
    void setCardPadding(const QMargins &padding) { cardPadding_ = padding; }
    // Which action Delete runs (-1 for none).
    void setDeleteAction(int index) { deleteAction_ = index; }

    // The rows in this order, valued at `goldPrice`.
    void setHoldings(const QList<AssetBean> &golds, double goldPrice);

    int count() const { return int(rows_.size()); }
    const AssetBean &holdingAt(int row) const { return rows_.at(row).gold; }
    QString accessibleNameAt(int row) const { return rows_.at(row).gold.name; }
    QStringList lineTextsAt(int row) const;
    QList<SwipeCellAction> actionsAt(int row) const;
    // The row of a holding by id, -1 when it is not listed.
    int rowOf(qint64 aid) const;
    QRect rowRect(int row) const;
    int rowAt(const QPoint &point) const;
    // The rows laid out so far (those that came into view).
    int laidOutRows() const;

    int currentRow() const { return current_; }
    // The focused part of the current row: -1 the card, else an action.
    int focusedAction() const { return focusPart_; }
    void setCurrentRow(int row, int part = -1);
    bool actionsShown(int row) const;
    // Runs action `index` of `row` after closing the row, as its button does.
    void runAction(int row, int index);
    void open(int row);
    void openContextMenu(int row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;

private:
    struct Row
    {
        AssetBean gold;
        // Laid out when it first comes into view.
        mutable std::optional<GoldCardFace> face;
    };

    int rowHeight() const;
    QMargins cardMargin() const;
    const GoldCardFace &faceOf(int row) const;
    // The round buttons of a row, in the row's coordinates of the list.
    QList<QRectF> buttonRects(int row, int count) const;
    // The button of `row` under `point`, -1 for none.
    int buttonAt(int row, const QPointF &point) const;
    void paintRow(QPainter &painter, int row) const;
    void updateRow(int row);
    void setHover(int row, int button);
    void ensureRowVisible(int row);
    void announceFocus();

    QList<Row> rows_;
    double price_ = 0;
    ExtraOf extraOf_;
    ActionsOf actionsOf_;
    std::function<void(const AssetBean &)> onOpen_;
    int deleteAction_ = 0;
    QMargins cardPadding_ {8, 0, 8, 0};
    int current_ = -1;
    int focusPart_ = -1;
    qint64 currentAid_ = 0;
    int hoverRow_ = -1;
    // The current row was reached by the keyboard, which opens its actions;
    // a click does not.
    bool keyboardCurrent_ = false;
    int hoverButton_ = -1;
    int swipedRow_ = -1;
    int pressRow_ = -1;
    int pressButton_ = -1;
    bool pressed_ = false;
    QPointF pressPoint_;
    // Where the context menu of a row opens and hands the keyboard back.
    QPointer<QWidget> menuAnchor_;
};
