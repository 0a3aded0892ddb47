#pragma once

#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "widgets/painted_text_part.h"
#include "widgets/swipe_list_view.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QList>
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

// The gold holdings in their order, valued at one gold price. A row is
// named for assistive tools after its holding and described by its card's
// lines. Each row's card is laid out when first asked (painting it or
// reading its texts), and rows set again keep the cards of holdings that
// did not change.
class GoldCardModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using ExtraOf = std::function<std::pair<GoldExtra, double>(const AssetBean &gold)>;

    explicit GoldCardModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setExtraOf(ExtraOf extraOf) { extraOf_ = std::move(extraOf); }
    // The same holdings in the same order change only the rows whose
    // holding (or the price) changed; anything else sets the rows anew.
    void setHoldings(const QList<AssetBean> &golds, double goldPrice);
    // Every card is laid out again when next asked (a new font or language).
    void forgetFaces();

    const AssetBean &holdingAt(int row) const { return rows_.at(row).gold; }
    const GoldCardFace &faceOf(int row) const;
    int rowOf(qint64 aid) const;
    int laidOutRows() const;

private:
    struct Row
    {
        AssetBean gold;
        mutable std::optional<GoldCardFace> face;
    };

    QList<Row> rows_;
    double price_ = 0;
    ExtraOf extraOf_;
};

class GoldCardList;

// Draws a holding's card: its picture and lines inside a card frame, slid
// aside for the buttons of an open row, and the list's ring and buttons.
class GoldCardDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit GoldCardDelegate(GoldCardList *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    GoldCardList *list_;
};

// The gold holdings as one list of cards with their actions behind them
// (see SwipeListView for the pointer and the keys): Enter, Space and a click
// open the holding. Only the rows in view are laid out and painted (a
// picture loads once its row shows).
class GoldCardList : public SwipeListView
{
    Q_OBJECT
public:
    using ActionsOf = std::function<QList<SwipeCellAction>(const AssetBean &gold)>;
    using ExtraOf = GoldCardModel::ExtraOf;

    explicit GoldCardList(QWidget *parent = nullptr);
    ~GoldCardList() override;

    static constexpr int kSpacing = 8;
    // The card's height inside its margin.
    static constexpr int kCardHeight = 100;

    // The parsed extra values and the sales of a holding, kept by the caller.
    void setExtraOf(ExtraOf extraOf) { model_->setExtraOf(std::move(extraOf)); }
    void setActionsOf(ActionsOf actionsOf) { actionsOf_ = std::move(actionsOf); }
    void setOnOpen(std::function<void(const AssetBean &)> onOpen) { onOpen_ = std::move(onOpen); }
    // Between the card's edge and its picture and lines: the held list keeps
    // 8 points at each side, the archived page none.
    void setCardPadding(const QMargins &padding) { cardPadding_ = padding; }
    QMargins cardPadding() const { return cardPadding_; }

    // The rows in this order, valued at `goldPrice`.
    void setHoldings(const QList<AssetBean> &golds, double goldPrice);

    GoldCardModel &holdings() const { return *model_; }
    const AssetBean &holdingAt(int row) const { return model_->holdingAt(row); }
    QString accessibleNameAt(int row) const { return holdingAt(row).name; }
    QStringList lineTextsAt(int row) const;
    QList<SwipeCellAction> actionsAt(int row) const override;
    // The row of a holding by id, -1 when it is not listed.
    int rowOf(qint64 aid) const { return model_->rowOf(aid); }
    // The rows laid out so far (those that came into view).
    int laidOutRows() const { return model_->laidOutRows(); }
    // The frame around a card inside its row.
    QMargins cardMargin() const;
    int rowHeight() const;

    void open(int row) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int rowsHeight(int width) const override;
    int leastWidth() const override;
    bool event(QEvent *event) override;

private:
    GoldCardModel *model_;
    ActionsOf actionsOf_;
    std::function<void(const AssetBean &)> onOpen_;
    QMargins cardPadding_ {8, 0, 8, 0};
};
