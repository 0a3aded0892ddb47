#pragma once

#include "common/observable.h"
#include "core/beans/shopping_group.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/shopping_bean.h"
#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AsyncMutex;
class QScrollArea;

// The state behind the shopping-list page: the list tabs with the current
// one, the sort and view choices, and the operations on entries. The entry
// operations keep no state and are static, so the entries view and the
// selection bar call them as well.
class ShoppingController : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kGroupIdKey = "kStorageShoppingGroupId";
    static constexpr const char *kSortTypeKey = "kStorageShoppingSortType";
    static constexpr const char *kViewTypeKey = "kStorageShoppingViewType";
    static constexpr int kScrollMs = 300;

    explicit ShoppingController(QObject *parent = nullptr);
    ~ShoppingController() override;

    // A list id, 0 for the all tab, none for the default list.
    Observable<std::optional<qint64>> currentGroupId;
    Observable<QList<ShoppingGroup>> groups;
    Observable<int> sortType {1};
    Observable<int> viewType {1};
    // The pager's page, one per tab.
    Observable<int> pageIndex {0};
    // Set by the pager while a move to `pageIndex` runs.
    Observable<bool> pageAnimated {false};

    void init();
    void dispose();
    QCoro::Task<> initWithCommonGroup(QList<CommonGroupBean> records);
    static bool hasDefaultGroupShoppingList();

    void switchPage(std::optional<qint64> id, bool animate);
    void scrollToGroupTab(std::optional<qint64> id);
    void onPageChanged(std::optional<qint64> id);
    void onChangeSortType(int type);
    void onChangeViewType(int type);
    QCoro::Task<> createShoppingGroup();
    void onReorder(int oldIndex, int newIndex);

    // The tab strip and the tabs' widgets, one per tab, for centring a tab.
    void setTabStrip(QScrollArea *strip, QList<QPointer<QWidget>> tabKeys);
    // The tab index of a list id, -1 when no tab has it.
    int indexOfGroup(std::optional<qint64> id) const;

    static std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> shoppingListOfGroup(std::optional<qint64> id);
    static void sortShoppings(QList<ShoppingBean> &entries, int sortType);
    static QCoro::Task<> sortShoppingsOfGroup(QWidget *context, std::optional<qint64> id);
    static QCoro::Task<> switchShoppingState(QWidget *context, ShoppingBean entry);
    static QCoro::Task<bool> finishShoppings(QList<qint64> ids, QWidget *context);
    static QCoro::Task<bool> deleteShoppings(QList<qint64> ids);
    static QCoro::Task<bool> migrateShoppingsGroup(QList<qint64> ids, QWidget *context);
    static void changeShoppingsHigh(const QList<qint64> &ids, qint64 high);

    // The bill of one finished entry, or of several finished together.
    static BillBean billOfEntry(const ShoppingBean &entry);
    static BillBean billOfEntries(const QList<ShoppingBean> &entries);
    static QList<ShoppingBean> entriesOf(const QList<qint64> &ids);
    // The rows of a tab as they are now, unordered.
    static QList<ShoppingBean> entriesOfGroup(std::optional<qint64> id);

    // How the bill editor opens for a bought entry (with the kind pinned);
    // the saved bill or none. Tests answer in its place.
    using BillEditorOpener = std::function<QCoro::Task<std::optional<BillBean>>(QWidget *context, BillBean bill)>;
    static void setBillEditorOpener(BillEditorOpener opener);
    // How the target list of a move is picked: the chosen list, or none when
    // dismissed. Tests answer in its place.
    using GroupChooser = std::function<QCoro::Task<std::optional<ShoppingGroup>>(
        QWidget *context, std::optional<qint64> cmgid, std::optional<qint64> exclude)>;
    static void setGroupChooser(GroupChooser chooser);
    static QCoro::Task<std::optional<ShoppingGroup>> chooseGroup(QWidget *context, std::optional<qint64> cmgid,
                                                                 std::optional<qint64> exclude);

    // The pseudo tabs, with their translated names.
    static ShoppingGroup defaultGroup();
    static ShoppingGroup allGroup();

private:
    QCoro::Task<> rebuildFromManager();

    std::unique_ptr<AsyncMutex> rebuildLock_;
    std::unique_ptr<WatchedQueryBase> shoppingWatch_;
    QMetaObject::Connection groupsConnection_;
    QMetaObject::Connection tableConnection_;
    QPointer<QScrollArea> tabStrip_;
    QList<QPointer<QWidget>> tabKeys_;
};
