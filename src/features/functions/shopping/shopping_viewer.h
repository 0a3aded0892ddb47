#pragma once

#include "common/observable.h"
#include "core/beans/shopping_group.h"
#include "core/db/beans/shopping_bean.h"
#include "core/db/watched_query.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class QTimer;
class QVBoxLayout;

// One entry as a card of the list view (or a row of a quadrant): the check
// control, the type icon, the name with its detail line, the price text and
// the priority strip. Up and Down walk the entries, Enter opens the entry,
// Space presses the check control.
class ShoppingEntryCard : public QWidget
{
    Q_OBJECT
public:
    ShoppingEntryCard(ShoppingBean entry, bool compact, QWidget *parent = nullptr);

    const ShoppingBean &entry() const { return entry_; }
    QRect checkRect() const;
    QRect priceRect() const;
    QFont priceFont() const;
    std::optional<QString> priceText() const { return priceText_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();
    void longTapped();
    void checkTapped();
    void priceTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ShoppingBean entry_;
    bool compact_;
    std::optional<QString> priceText_;
    qint64 pressedAt_ = 0;
    bool longFired_ = false;
    QTimer *longPress_ = nullptr;
};

// The entries of one list, as a to-do and a done section or as four
// quadrants by priority, following the list's rows live.
class ShoppingViewer : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kDoneExpandKey = "kStorageShoppingDoneExpandFlag";

    ShoppingViewer(ShoppingGroup group, QWidget *host, int sortType, int viewType, QWidget *parent = nullptr);

    Observable<bool> todoExpandFlag {true};
    Observable<bool> doneExpandFlag {true};

    const QList<ShoppingBean> &entries() const { return entries_; }
    QList<ShoppingEntryCard *> cards() const;
    // The estimate text of the to-do section, empty when hidden.
    QString estimateText() const { return estimateText_; }
    QString actualText() const { return actualText_; }
    bool isEmptyShown() const { return emptyShown_; }

    void onItemTap(QWidget *view, const ShoppingBean &entry);
    void onItemLongTap(QWidget *view, const ShoppingBean &entry);
    // The sum of the to-do entries' totals.
    static double estimateOf(const QList<ShoppingBean> &todo);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void buildList(QVBoxLayout *column);
    void buildQuadrants(QVBoxLayout *column);
    ShoppingEntryCard *addCard(QVBoxLayout *column, const ShoppingBean &entry, bool compact);
    QWidget *sectionHeader(const QString &title, const QString &amount, bool expanded, std::function<void()> onTap);

    ShoppingGroup group_;
    QPointer<QWidget> host_;
    int sortType_;
    int viewType_;
    std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> query_;
    QList<ShoppingBean> entries_;
    bool delivered_ = false;
    bool emptyShown_ = true;
    bool stale_ = false;
    QString estimateText_;
    QString actualText_;
    QScrollArea *scroll_ = nullptr;
};
