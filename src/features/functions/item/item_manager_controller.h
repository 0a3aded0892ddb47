#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_log_bean.h"
#include "core/db/query_subscription.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AssetRowChangeLog;
class QAbstractScrollArea;
class QColor;
enum class OptionRenameColumn;
class QWidget;

// One tab and one page of the item list: a kind of item, or all items
// (`type` 0).
struct ItemGroup
{
    QString name;
    qint64 type = 0;

    // The name, none for the all-items group.
    std::optional<QString> key() const;
    bool operator==(const ItemGroup &) const = default;
};

// One row of the type management dialog.
struct ManagedItemGroup
{
    // The name when the dialog opened, "" for the all-items group.
    QString oldName;
    QString name;
    qint64 type = 0;

    static ManagedItemGroup fromGroup(const ItemGroup &group);
    ItemGroup toGroup() const { return {name, type}; }
    bool operator==(const ManagedItemGroup &) const = default;
};

// The item list's filter; every part is unset at the start.
struct ItemFliter
{
    std::optional<QString> location;
    std::optional<QStringList> channel;
    std::optional<QStringList> subcategory;
    std::optional<QString> keyword;

    // A given part replaces the old one; the others, the keyword always, stay.
    ItemFliter copyWith(std::optional<QStringList> channel = std::nullopt,
                        std::optional<QString> location = std::nullopt,
                        std::optional<QStringList> subcategory = std::nullopt) const;
    bool operator==(const ItemFliter &) const = default;
};

// What the item list opens that later screens build: the item editor and the
// stock-log editor. While a hook is empty its opener logs and says
// "该功能即将推出".
struct ItemManagerHooks
{
    static ItemManagerHooks &instance();
    // A new item, of the current group's type when it has one.
    std::function<QCoro::Task<>(QWidget *context, qint64 assetType, std::optional<QString> assetTypeName)>
        openItemEditor;
    // An unsaved log of the item; the editor saves it and recomputes the item.
    std::function<QCoro::Task<>(QWidget *context, AssetBean item, AssetLog log)> openLogEditor;
};

// The state of the item list: the live items of every item kind split into
// active and archived ones, their groups in the saved order, the current
// group, sort, view and filter, and the operations of the list's header.
// The item page registers one by its type while it lives.
class ItemManagerController : public PageController
{
    Q_OBJECT
public:
    static constexpr const char *kCurrentGroupKey = "kStorageItemCurrentGroup";
    static constexpr const char *kSortTypeKey = "kStorageItemManagerSortType";
    static constexpr const char *kViewTypeKey = "kStorageItemManagerViewType";
    static constexpr const char *kGroupsKey = "kStorageItemManagerGroups";
    static constexpr const char *kBgColorKey = "kStorageItemBgColor";

    // The sixteen orders of the list, in the menu's order (another list has
    // a SortType of its own, hence the class scope).
    enum class SortType {
        CreateDateDesc,
        CreateDateAsc,
        BuyDateDesc,
        BuyDateAsc,
        ExpireDateDesc,
        ExpireDateAsc,
        AmountDesc,
        AmountAsc,
        StockDesc,
        StockAsc,
        AvgCostDesc,
        AvgCostAsc,
        AvgCountDesc,
        AvgCountAsc,
        NameDesc,
        NameAsc,
    };
    static QList<SortType> allSortTypes();
    // The stored form, the value's own name ("AmountDesc").
    static QString sortTypeName(SortType type);
    // The translated label, one per Desc/Asc pair.
    static QString sortTypeDesc(SortType type);
    // The item kinds, in the order the row query binds them.
    static const QList<qint64> &itemTypes();

    static ItemManagerController *find();

    Observable<ItemFliter> fliter;
    Observable<QList<AssetBean>> assets;
    Observable<QList<AssetBean>> archivedAssets;
    Observable<SortType> sortType {SortType::CreateDateDesc};
    Observable<int> viewType {1};
    Observable<std::optional<QString>> currentGroup;
    Observable<QList<ItemGroup>> groups;
    // The page the pages show; the page view follows it.
    Observable<int> pageIndex {0};

    QList<AssetBean> assetsOfGroup(const ItemGroup &group, const ItemFliter &filter) const;
    QList<AssetBean> assetsOfGroupArchived(const ItemGroup &group) const;
    // Sorts stably; every key is read once under one `now`.
    static void sortAssets(QList<AssetBean> &rows, SortType type);

    void onPageChanged(const std::optional<QString> &key);
    void switchPage(const std::optional<QString> &key, bool animate);
    void scrollToGroupTab(const std::optional<QString> &key);
    void onReorderGroups(int oldIndex, int newIndex);

    QList<ManagedItemGroup> managedGroups() const;
    // False when refused ("分类名称不能为空", "分类名称不能重复") or empty.
    bool applyManagedGroups(const QList<ManagedItemGroup> &entries);
    QList<ItemGroup> specialItemGroups() const;
    std::optional<QString> currentAssetTypeName() const;
    qint64 currentAssetType() const;

    void onFliterKeywordTap(const QString &text);
    QCoro::Task<> onFliterChannelTap(QWidget *context);
    QCoro::Task<> onFliterSubcategoryTap(QWidget *context);
    QCoro::Task<> onFliterLocationTap(QWidget *context);
    // The chooser renamed stored values: a chosen value that was renamed is
    // chosen under its new name.
    void onColumnValuesRenamed(OptionRenameColumn column, const QMap<QString, QString> &renames);
    // The distinct stored values of one filter column ("channel" or
    // "subcategory"), every row included.
    // `archivedOnly` reads the archived rows' values alone.
    static QStringList columnOptions(const QString &column, bool archivedOnly = false);
    // The group's items of `items` that pass the filter and the search, in
    // the order `sort` gives; the archived page shares it.
    static QList<AssetBean> filterAssets(const QList<AssetBean> &items, const ItemGroup &group,
                                         const ItemFliter &filter, SortType sort);
    // The channel or category chooser over `fliter`, as the filter buttons
    // open it; `owner` going away ends it.
    static QCoro::Task<> chooseColumnFilterOf(QWidget *context, QObject *owner, Observable<ItemFliter> *fliter,
                                              bool channel, bool archivedOnly);
    static QCoro::Task<> chooseLocationFilterOf(QWidget *context, QObject *owner, Observable<ItemFliter> *fliter);
    static void renameChosenValues(Observable<ItemFliter> &fliter, bool channel,
                                   const QMap<QString, QString> &renames);

    QCoro::Task<> onAddTap(QWidget *context);
    // False when the item has no id.
    QCoro::Task<bool> useItem(QWidget *context, AssetBean item);

    QCoro::Task<> onItemColorTap(QWidget *context);
    QCoro::Task<> onItemBgTap(QWidget *context);
    // Stores a picked header picture: a local file shrunk to 900 × 300 and
    // uploaded, anything else as it is; the previous picture is deleted once
    // the new one is in the profile. False after "图片处理失败" or
    // "图片上传失败", with the profile unchanged.
    static QCoro::Task<bool> storeItemBg(QString picked);
    // The header's text colour; none for the default white.
    static std::optional<QColor> itemColor();
    // The header picture to show: the profile's "itemBg" when it is an
    // http(s) address or names a file inside the local picture store (then
    // that file's path); none for anything else, which the server or a
    // restored profile may carry.
    static std::optional<QString> itemBgPicture();
    // The crop ratio of the header picture for a window `width` wide.
    static double headerCropRatio(double width);

    // The uses recorded for the item, each use log rounded to a whole number.
    static int assetUsedCount(qint64 aid);

    // The batch actions of the selection overlay (item_batch_operations.cpp):
    // each asks first, writes in one batch, announces after the commit and
    // says the outcome in a toast; true when the rows were changed.
    static QCoro::Task<bool> deleteItems(QList<qint64> ids);
    static QCoro::Task<bool> moveItems(QPointer<QWidget> context, QList<qint64> ids);
    static QCoro::Task<bool> archiveItems(QList<qint64> ids, bool archive);
    // "aid in (?1,?2,…)" for `count` ids, bound, never spliced.
    static QString idCondition(qsizetype count);

    // The page's tab strip and its tabs, one per group in shown order; the
    // page attaches them again whenever the groups change.
    void attachTabStrip(QAbstractScrollArea *strip, const QList<QWidget *> &tabs);
    // Where centring a tab scrolls the strip: p + x − (W − w) / 2, clamped.
    static int centredTabOffset(int offset, int tabLeft, int tabWidth, int viewportWidth, int minimum, int maximum);

Q_SIGNALS:
    // The page view should show page `index`, animated or at once.
    void pageRequested(int index, bool animate);

protected:
    void onInit() override;
    void onClose() override;

private:
    // What one announcement of the table brings: every row, or the rows of
    // the ids written since the last one (`written`; `rows` holds those
    // still there).
    struct RowsRead
    {
        bool everything = true;
        QList<AssetBean> rows;
        QList<qint64> written;
    };
    RowsRead readRows();
    void takeRows(const RowsRead &read);
    // False when the written rows cannot be patched into the held lists (a
    // row came, went, moved between the lists or in the order): the caller
    // reads everything then.
    bool patchRows(const QList<qint64> &written, const QList<AssetBean> &fresh);
    void takeAllRows(const QList<AssetBean> &rows);
    void indexHeldRows();
    void setupStreamListeners();
    void initGroups();
    void sortGroupsBySavedOrder(QList<ItemGroup> &list) const;
    void saveGroupOrder() const;
    void switchPageAfterFrame();
    QCoro::Task<> chooseColumnFilter(QWidget *context, bool channel);
    void renameCustomTypes(const QMap<QString, QString> &renames);

    std::shared_ptr<AssetRowChangeLog> written_;
    // Where each held item is: its index in `assets`, or −1 − its index in
    // `archivedAssets`.
    QHash<qint64, qsizetype> heldAt_;
    // The next announcement reads every row (the first one, and after a
    // read that failed).
    bool readEverything_ = true;
    QuerySubscription rows_;
    quint64 reopened_ = 0;
    QPointer<QAbstractScrollArea> tabStrip_;
    QList<QPointer<QWidget>> tabKeys_;
};
