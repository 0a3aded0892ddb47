#pragma once

#include "core/db/beans/shopping_bean.h"
#include "widgets/painted_list_view.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>

#include <optional>
#include <vector>

class QTimer;

// The entries of one run of cards (a section of the list or a quadrant). A
// row is named for assistive tools by the entry's name and described by its
// detail line, its price and whether it is done.
class ShoppingEntryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ShoppingEntryModel(bool compact, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    static bool isDone(const ShoppingBean &entry) { return entry.state == 1; }

    bool compact() const { return compact_; }
    const QList<ShoppingBean> &entries() const { return entries_; }
    const ShoppingBean &entryAt(int row) const { return entries_.at(row); }
    // The price text of the row (none on a compact row or without a price).
    const std::optional<QString> &priceTextAt(int row) const;
    void setEntries(QList<ShoppingBean> entries);
    // The same entries, in the same order, some of them changed: only the
    // changed rows repaint. False when the entries are others.
    bool patchEntries(const QList<ShoppingBean> &entries);

private:
    bool compact_;
    QList<ShoppingBean> entries_;
    // Worked out when a row is first painted or read.
    mutable std::vector<std::optional<std::optional<QString>>> prices_;
};

// Paints a row as the entry's card: the check control, the type icon, the
// name with its detail line, the price text and the priority strip.
class ShoppingEntryDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kCardHeight = 60;
    static constexpr int kCompactHeight = 36;

    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The gap below every card but the last.
    static int gap(bool compact) { return compact ? 4 : 8; }
    static int cardHeight(bool compact) { return compact ? kCompactHeight : kCardHeight; }
    // The parts of a card of `size`, in the card's coordinates.
    static QRect checkRect(bool compact, const QSize &size);
    static QRect priceRect(const ShoppingEntryModel &model, int row, const QFont &base, const QSize &size);
    static QFont priceFont(const ShoppingBean &entry, const QFont &base);
};

// A run of entry cards, laid out as a column the page scrolls. Up and Down
// walk the entries (on past the run's ends to the next run of the page),
// Enter opens the entry, Space presses the check control (toggles the entry
// while selecting), a press held half a second or a right click stands for
// the long press.
class ShoppingEntryListView : public PaintedListView
{
    Q_OBJECT
public:
    explicit ShoppingEntryListView(bool compact, QWidget *parent = nullptr);

    ShoppingEntryModel *entryModel() const { return model_; }
    const ShoppingBean &entryAt(int row) const { return model_->entryAt(row); }
    // The row showing the entry `sid`, -1 for none.
    int rowOf(qint64 sid) const;
    // The card of `row` (without the gap below it), in the view's coordinates.
    QRect cardRect(int row) const;
    QRect checkRect(int row) const;
    QRect priceRect(int row) const;
    QFont priceFont(int row) const;
    // True when `point` of the view lies on a card.
    bool isOnCard(const QPoint &point) const;

Q_SIGNALS:
    void tapped(int row);
    void longTapped(int row);
    void checkTapped(int row);
    void priceTapped(int row);
    // Up on the first row (-1) or Down on the last (1).
    void walkedOff(int step);

protected:
    int rowsHeight(int width) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int cardAt(const QPoint &point) const;

    ShoppingEntryModel *model_;
    QTimer *longPress_ = nullptr;
    int pressedRow_ = -1;
    bool longFired_ = false;
};
