/*
 * Holds the item manager's state and rules: the active and archived rows, the groups built from
 * them, the sort order, view and filters, and the item colour and header picture. Rows come from a
 * query that follows the assets table; a change is either patched into the held lists by row id or
 * answered by replacing both lists and rebuilding the groups. Replacing the groups queues a page
 * switch for the next turn of the event loop, while a page change from the view comes back through
 * onPageChanged, which stores the choice. Group order, current group, sort, view and colour live
 * in the key-value store, and the header picture in the profile. Opening the item and log editors
 * goes through hooks, which are tested before each call.
 */
#include "features/functions/item/item_manager_controller.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/change_stream.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/image_apis.h"
#include "features/functions/item/asset_location_sheet.h"
#include "features/functions/item/item_extra_reading.h"
#include "platform/key_value_store.h"
#include "widgets/picker_image.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/option_choose_sheet.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QFileInfo>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

namespace {

using Json = nlohmann::ordered_json;

KeyValueStore &itemStore()
{
    return KeyValueStore::instance();
}

QString itemKey(const char *key)
{
    return QString::fromLatin1(key);
}

// The group an item belongs to, by name.
QString itemGroupName(const AssetBean &item)
{
    return ItemExtraReading::typeName(item);
}

// Reads the saved order as group keys, where the empty string stands for the group of type 0. A
// value that is not an array gives an empty list, which leaves the built order alone; entries that
// are not strings are passed over.
QStringList storedGroupOrder()
{
    const Json value = itemStore().read(itemKey(ItemManagerController::kGroupsKey));
    QStringList order;
    if (!value.is_array())
        return order;
    for (const Json &entry : value)
        if (entry.is_string())
            order.append(QString::fromStdString(entry.get<std::string>()));
    return order;
}

// The custom type name an `extra` text gives, as the rename reads it.
QString customTypeNameOf(const Json &extra)
{
    // A missing or non-string assetType reads as the translated fallback name, so renaming the
    // group of that name also reaches rows that never stored a type.
    const auto found = extra.find("assetType");
    if (found != extra.end() && found->is_string())
        return QString::fromStdString(found->get<std::string>());
    return translate(QStringLiteral("其他"));
}

} // namespace

// Type 0 marks the group that holds everything. It has no key, so its translated name never
// reaches the store and a change of language cannot break the saved choice.
std::optional<QString> ItemGroup::key() const
{
    if (type == 0)
        return std::nullopt;
    return name;
}

// A missing key becomes the empty string here, the same form saveGroupOrder writes.
ManagedItemGroup ManagedItemGroup::fromGroup(const ItemGroup &group)
{
    return {group.key().value_or(QString()), group.name, group.type};
}

// An argument left as nullopt keeps the old value, so this cannot clear a part; callers that clear
// one call reset() on the field instead. The keyword is carried over as it is.
ItemFliter ItemFliter::copyWith(std::optional<QStringList> newChannel, std::optional<QString> newLocation,
                                std::optional<QStringList> newSubcategory) const
{
    ItemFliter copied = *this;
    if (newChannel)
        copied.channel = std::move(newChannel);
    if (newLocation)
        copied.location = std::move(newLocation);
    if (newSubcategory)
        copied.subcategory = std::move(newSubcategory);
    return copied;
}

// Walks the enum by number, so its values must stay contiguous from CreateDateDesc to NameAsc.
QList<ItemManagerController::SortType> ItemManagerController::allSortTypes()
{
    QList<SortType> types;
    for (int value = int(SortType::CreateDateDesc); value <= int(SortType::NameAsc); ++value)
        types.append(SortType(value));
    return types;
}

// The name is what the store keeps and onInit compares, so changing a string here makes a saved
// choice unreadable. The table is indexed by the enum's number and must keep the same order and
// length.
QString ItemManagerController::sortTypeName(SortType type)
{
    static const char *const names[]
        = {"CreateDateDesc", "CreateDateAsc", "BuyDateDesc", "BuyDateAsc", "ExpireDateDesc", "ExpireDateAsc",
           "AmountDesc",     "AmountAsc",     "StockDesc",   "StockAsc",   "AvgCostDesc",    "AvgCostAsc",
           "AvgCountDesc",   "AvgCountAsc",   "NameDesc",    "NameAsc"};
    return QString::fromLatin1(names[int(type)]);
}

// Both directions of a sort share one label, found by halving the enum number: AmountDesc is 6 and
// AmountAsc is 7, and both give index 3, 购买金额. A new sort type must therefore be added as a
// descending and ascending pair.
QString ItemManagerController::sortTypeDesc(SortType type)
{
    static const char16_t *const labels[]
        = {u"创建时间", u"购买时间", u"到期时间", u"购买金额", u"库存数量", u"日均成本", u"次均成本", u"物品名称"};
    return translate(QString::fromUtf16(labels[int(type) / 2]));
}

ItemManagerHooks &ItemManagerHooks::instance()
{
    static ItemManagerHooks hooks;
    return hooks;
}

// These types decide which rows are read in full and whether a written row counts as an item in
// patchRows, so both paths must use this one list.
const QList<qint64> &ItemManagerController::itemTypes()
{
    static const QList<qint64> types {4, 5, 6, 7, 8, 2};
    return types;
}

ItemManagerController *ItemManagerController::find()
{
    return PageControllerRegistry::instance().find<ItemManagerController>();
}

void ItemManagerController::onInit()
{
    // The group of type 0 is stored as JSON null, which is not a string, so currentGroup then
    // keeps its initial value.
    const Json group = itemStore().read(itemKey(kCurrentGroupKey));
    if (group.is_string())
        currentGroup.set(QString::fromStdString(group.get<std::string>()));
    pageIndex.set(0);

    // A missing or unknown name matches no sort type and leaves the default. The value is set
    // before the listener is added, so restoring it does not write it back.
    const QString sortName = itemStore().readString(itemKey(kSortTypeKey));
    for (SortType type : allSortTypes())
        if (sortTypeName(type) == sortName)
            sortType.set(type);
    sortType.listen(this,
                    [](SortType type) { itemStore().write(itemKey(kSortTypeKey), sortTypeName(type).toStdString()); });

    const Json view = itemStore().read(itemKey(kViewTypeKey));
    if (view.is_number_integer())
        viewType.set(int(view.get<qint64>()));
    viewType.listen(this, [](int type) { itemStore().write(itemKey(kViewTypeKey), type); });

    setupStreamListeners();
    // A restore replaces the database file: follow the new one.
    reopened_ = AppEventBus::instance().listen<EventDBReopened>(
        this, [this](const EventDBReopened &) { setupStreamListeners(); });
}

// The query is cancelled before the change log is dropped, so no read is left following a log that
// is gone. Zero in reopened_ means there is no event subscription, which makes a second call
// harmless.
void ItemManagerController::onClose()
{
    rows_.cancel();
    // Its triggers go with it: nothing is recorded for a closed page.
    written_.reset();
    if (reopened_)
        AppEventBus::instance().cancel(reopened_);
    reopened_ = 0;
}

void ItemManagerController::setupStreamListeners()
{
    // Everything tied to the earlier database goes first: the query, the log and the index of held
    // positions. readEverything_ then forces a full first read, since ids from another file say
    // nothing about the rows held now.
    rows_.cancel();
    written_.reset();
    heldAt_.clear();
    readEverything_ = true;
    AppDatabase &db = dbInstance();
    // Recording starts before the first read, so no write between the two is
    // missed.
    written_ = db.dao<AssetBeanDao>().rowChangeLog();
    rows_.follow(std::make_unique<WatchedQuery<RowsRead>>(&db.changeListener(), QStringLiteral("assets"),
                                                          [this] { return readRows(); }),
                 [this](const RowsRead &read) { takeRows(read); });
}

// Chooses between reading only the written rows and reading every item. The log is emptied on each
// call, even when a full read follows, so ids that the full read already covers are not handled
// again next time.
ItemManagerController::RowsRead ItemManagerController::readRows()
{
    const AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
    RowsRead read;
    // A quick use or an edit writes one row: only the written rows are read
    // again, when the log can say which they were.
    const std::optional<QList<qint64>> written = written_ ? written_->take() : std::nullopt;
    if (written && !readEverything_) {
        read.everything = false;
        read.written = *written;
        // A failed read leaves these rows unread: the next announcement reads
        // every row.
        readEverything_ = true;
        read.rows = dao.assetsOfIds(*written);
        readEverything_ = false;
        return read;
    }
    // The flag is raised before the query and lowered after it, so an exception leaves it raised
    // and the next read is again a full one.
    readEverything_ = true;
    read.rows = dao.allAssetsOf(itemTypes());
    readEverything_ = false;
    return read;
}

// Applies a read to the held lists. A partial read that patchRows refuses falls back to a full
// query here; should that fail too, the old lists stay and the next announcement reads everything.
void ItemManagerController::takeRows(const RowsRead &read)
{
    if (read.everything) {
        takeAllRows(read.rows);
        return;
    }
    if (patchRows(read.written, read.rows))
        return;
    try {
        takeAllRows(dbInstance().dao<AssetBeanDao>().allAssetsOf(itemTypes()));
    } catch (const std::exception &error) {
        logError(QStringLiteral("ItemManagerController rows"), error);
        readEverything_ = true;
    }
}

// Splits the rows by whether del is set, keeping the query's order within each list. The index is
// rebuilt before the groups, because it must match the lists just replaced before the next patch
// uses it.
void ItemManagerController::takeAllRows(const QList<AssetBean> &rows)
{
    QList<AssetBean> active;
    QList<AssetBean> archived;
    for (const AssetBean &row : rows)
        (row.del ? archived : active).append(row);
    // Read once here, in the held rows: the lists, figures and sorts of every
    // later write take the parsed values along with the row.
    for (const QList<AssetBean> *held : {&active, &archived})
        for (const AssetBean &row : *held)
            row.extraInfo();
    assets.replace(std::move(active));
    archivedAssets.replace(std::move(archived));
    indexHeldRows();
    initGroups();
}

// Maps each id to its place in one signed number: active row i is stored as i, archived row i as
// -1 - i. Archived row 0 becomes -1 and row 2 becomes -3, and -1 - (-3) gives 2 back. Rows without
// an id are left out.
void ItemManagerController::indexHeldRows()
{
    heldAt_.clear();
    const QList<AssetBean> &active = assets.get();
    const QList<AssetBean> &archived = archivedAssets.get();
    heldAt_.reserve(active.size() + archived.size());
    for (qsizetype i = 0; i < active.size(); ++i)
        if (active.at(i).aid)
            heldAt_.insert(*active.at(i).aid, i);
    for (qsizetype i = 0; i < archived.size(); ++i)
        if (archived.at(i).aid)
            heldAt_.insert(*archived.at(i).aid, -1 - i);
}

// Replaces single held rows where they stand and returns false when that would not be enough. All
// written ids are checked before a list is touched, so a refusal leaves both lists unchanged for
// the full read that follows. The positions in heldAt_ stay valid because no row is added, removed
// or moved.
bool ItemManagerController::patchRows(const QList<qint64> &written, const QList<AssetBean> &fresh)
{
    // The map and the patches point into `fresh`, which must stay unchanged until the patches have
    // been applied.
    QHash<qint64, const AssetBean *> freshById;
    for (const AssetBean &row : fresh)
        if (row.aid)
            freshById.insert(*row.aid, &row);
    struct Patch
    {
        qsizetype at = 0;
        const AssetBean *row = nullptr;
    };
    QList<Patch> patches;
    bool groupsChanged = false;
    for (const qint64 aid : written) {
        const auto held = heldAt_.constFind(aid);
        // An id with no fresh row gives null here. If it was held, the row was deleted and a full
        // read is needed; if it was not held, for instance added and deleted between two reads, it
        // is passed over.
        const AssetBean *row = freshById.value(aid);
        const bool item = row && itemTypes().contains(row->type);
        if (held == heldAt_.constEnd()) {
            if (item)
                return false; // a new item: its place in the order is the query's
            continue; // another kind's row (a subscription, a gold holding)
        }
        if (!item)
            return false; // deleted, or no longer an item
        const AssetBean &old = *held >= 0 ? assets.get().at(*held) : archivedAssets.get().at(-1 - *held);
        // Archiving, a new place in the order or another kind moves the row
        // between the lists or within them.
        if (bool(old.del) != bool(row->del) || old.sort != row->sort || old.type != row->type)
            return false;
        // A changed group name does not move the row in the lists, but the tabs may gain or lose
        // an entry, so the groups are rebuilt after the patches.
        if (itemGroupName(old) != itemGroupName(*row))
            groupsChanged = true;
        patches.append({*held, row});
    }
    // Only rows of other kinds were written, so nothing is refreshed and the listeners are left in
    // peace.
    if (patches.isEmpty())
        return true;
    // The held lists are changed where they are and then refreshed (what
    // `refresh` is for): a copy to change would copy every row.
    auto &active = const_cast<QList<AssetBean> &>(assets.get());
    auto &archived = const_cast<QList<AssetBean> &>(archivedAssets.get());
    bool activeChanged = false;
    bool archivedChanged = false;
    for (const Patch &patch : patches) {
        AssetBean row = *patch.row;
        // Parses the extra values before the row is stored, as takeAllRows does, so later copies
        // of the held row carry them.
        row.extraInfo();
        if (patch.at >= 0) {
            active[patch.at] = std::move(row);
            activeChanged = true;
        } else {
            archived[-1 - patch.at] = std::move(row);
            archivedChanged = true;
        }
    }
    if (activeChanged)
        assets.refresh();
    if (archivedChanged)
        archivedAssets.refresh();
    if (groupsChanged)
        initGroups();
    else
        switchPageAfterFrame();
    return true;
}

// Builds one group for each distinct name, active items first and then archived ones. The first
// item seen under a name also gives the group its type. An item that exists only in the archive
// still keeps its group.
void ItemManagerController::initGroups()
{
    QList<ItemGroup> built;
    QStringList names;
    const auto take = [&](const QList<AssetBean> &items) {
        for (const AssetBean &item : items) {
            const QString name = itemGroupName(item);
            if (names.contains(name))
                continue;
            names.append(name);
            built.append({name, item.type});
        }
    };
    take(assets.get());
    take(archivedAssets.get());
    // With no items at all, a fixed set of types supplies the tabs, so the page is not left with
    // the group of type 0 alone.
    if (built.isEmpty()) {
        for (qint64 type : {2, 5, 6, 7, 8})
            built.append({AssetType::name(type), type});
    }
    built.prepend({translate(QStringLiteral("全部")), 0});
    sortGroupsBySavedOrder(built);
    // The old tabs are forgotten before the groups are replaced, so tabs that a listener attaches
    // during the replacement are not wiped afterwards.
    tabKeys_.clear();
    groups.replace(built);

    const std::optional<QString> current = currentGroup.get();
    // When the current group has vanished, the first group after sorting takes its place, and that
    // need not be the group of type 0. The new choice is not stored here.
    if (current && std::none_of(built.begin(), built.end(), [&](const ItemGroup &g) { return g.name == *current; }))
        currentGroup.set(built.first().key());
    switchPageAfterFrame();
}

// Groups missing from the saved order share the position after its end, and the stable sort keeps
// them in built order there. With a saved order of B, A and built groups A, C, B, D, the positions
// are 1, 2, 0, 2 and the result is B, A, C, D.
void ItemManagerController::sortGroupsBySavedOrder(QList<ItemGroup> &list) const
{
    const QStringList order = storedGroupOrder();
    if (order.isEmpty())
        return;
    const auto position = [&order](const ItemGroup &group) {
        const qsizetype at = order.indexOf(group.key().value_or(QString()));
        return at < 0 ? order.size() : at;
    };
    std::stable_sort(list.begin(), list.end(),
                     [&](const ItemGroup &a, const ItemGroup &b) { return position(a) < position(b); });
}

void ItemManagerController::saveGroupOrder() const
{
    Json keys = Json::array();
    for (const ItemGroup &group : groups.get())
        keys.push_back(group.key().value_or(QString()).toStdString());
    itemStore().write(itemKey(kGroupsKey), std::move(keys));
}

// Waits for the next turn of the event loop, so views that listen to the groups can rebuild their
// pages first. The key is read when the timer fires, not when it is set, and the timer is dropped
// if the controller is destroyed before that.
void ItemManagerController::switchPageAfterFrame()
{
    QTimer::singleShot(0, this, [this] { switchPage(currentGroup.get(), false); });
}

// Moves the view to a group without changing or storing currentGroup. A key that matches no group
// does nothing, so a late call after the groups have changed is harmless.
void ItemManagerController::switchPage(const std::optional<QString> &key, bool animate)
{
    const QList<ItemGroup> &list = groups.get();
    const auto found = std::find_if(list.begin(), list.end(), [&](const ItemGroup &g) { return g.key() == key; });
    if (found == list.end())
        return;
    const int index = int(found - list.begin());
    pageIndex.set(index);
    Q_EMIT pageRequested(index, animate);
}

void ItemManagerController::onPageChanged(const std::optional<QString> &key)
{
    // Returning early for the current group stops the loop in which switchPage moves the view and
    // the view reports that same page back.
    if (key == currentGroup.get())
        return;
    currentGroup.set(key);
    itemStore().write(itemKey(kCurrentGroupKey), key ? Json(key->toStdString()) : Json(nullptr));
    const QList<ItemGroup> &list = groups.get();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).key() == key)
            pageIndex.set(i);
    saveGroupOrder();
    scrollToGroupTab(key);
}

// Finds the scroll value that puts a tab in the middle of the strip. With offset 100, tabLeft 250,
// tabWidth 80 and a viewport of 300, the target is 100 + 250 - 110 = 240; a maximum of 200 then
// limits it to 200.
int ItemManagerController::centredTabOffset(int offset, int tabLeft, int tabWidth, int viewportWidth, int minimum,
                                            int maximum)
{
    const int target = offset + tabLeft - (viewportWidth - tabWidth) / 2;
    // std::clamp needs its lower bound to be no greater than its upper one, hence the inner max.
    return std::clamp(target, minimum, std::max(minimum, maximum));
}

// The tabs must come in the order of the groups, because scrollToGroupTab uses a group's index to
// pick its tab.
void ItemManagerController::attachTabStrip(QAbstractScrollArea *strip, const QList<QWidget *> &tabs)
{
    tabStrip_ = strip;
    tabKeys_.clear();
    for (QWidget *tab : tabs)
        tabKeys_.append(tab);
}

void ItemManagerController::scrollToGroupTab(const std::optional<QString> &key)
{
    const QList<ItemGroup> &list = groups.get();
    const auto found = std::find_if(list.begin(), list.end(), [&](const ItemGroup &g) { return g.key() == key; });
    if (found == list.end() || !tabStrip_)
        return;
    const int index = int(found - list.begin());
    // Between a change of groups and the next attachTabStrip the tab list is empty or shorter, so
    // the index is checked before use.
    if (index >= tabKeys_.size())
        return;
    QWidget *tab = tabKeys_.at(index);
    if (!tab || !tab->isVisible())
        return;
    QScrollBar *bar = tabStrip_->horizontalScrollBar();
    QWidget *viewport = tabStrip_->viewport();
    // The tab's position is measured relative to the viewport and so already includes the present
    // scroll; centredTabOffset adds the bar's value to undo that.
    const int left = tab->mapTo(viewport, QPoint(0, 0)).x();
    const int target
        = centredTabOffset(bar->value(), left, tab->width(), viewport->width(), bar->minimum(), bar->maximum());
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ItemManagerController::onReorderGroups(int oldIndex, int newIndex)
{
    QList<ItemGroup> list = groups.get();
    if (oldIndex < 0 || oldIndex >= list.size())
        return;
    const ItemGroup moved = list.takeAt(oldIndex);
    // newIndex counts places before the moved group is taken out, so a move to the right drops by
    // one. In A, B, C, D, moving index 0 to 3 gives target 2 and the result B, C, A, D. The clamp
    // also allows the end of the shortened list.
    const int target = std::clamp(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, int(list.size()));
    list.insert(target, moved);
    groups.replace(list);
    saveGroupOrder();
    switchPage(currentGroup.get(), false);
}

QList<ManagedItemGroup> ItemManagerController::managedGroups() const
{
    QList<ManagedItemGroup> managed;
    for (const ItemGroup &group : groups.get())
        managed.append(ManagedItemGroup::fromGroup(group));
    return managed;
}

// Takes the edited list of groups as the new one. Names are trimmed and checked for blanks and
// duplicates before anything is written, so a false return from those checks changes nothing. Then
// come the database rows, the held rows and last the groups.
bool ItemManagerController::applyManagedGroups(const QList<ManagedItemGroup> &entries)
{
    if (entries.isEmpty())
        return false;
    QList<ManagedItemGroup> trimmed;
    QStringList seen;
    for (ManagedItemGroup entry : entries) {
        entry.name = entry.name.trimmed();
        if (entry.name.isEmpty()) {
            showToast(translate(QStringLiteral("分类名称不能为空")));
            return false;
        }
        if (seen.contains(entry.name)) {
            showToast(translate(QStringLiteral("分类名称不能重复")));
            return false;
        }
        seen.append(entry.name);
        trimmed.append(entry);
    }
    QMap<QString, QString> renames;
    for (const ManagedItemGroup &entry : trimmed)
        if (entry.type == 4 && entry.name != entry.oldName)
            renames.insert(entry.oldName, entry.name);

    if (!renames.isEmpty()) {
        try {
            renameCustomTypes(renames);
        } catch (const std::exception &error) {
            logError(QStringLiteral("applyManagedGroups"), error);
            showToast(translate(QStringLiteral("保存失败")));
            return false;
        }
        // The held rows get the new names at once, so they agree with the groups replaced below
        // without waiting for the next read. Each item is looked up once by its old name, so two
        // groups can swap names.
        const auto renameHeld = [&renames](QList<AssetBean> list) {
            for (AssetBean &item : list) {
                if (item.type != 4)
                    continue;
                const auto found = renames.constFind(ItemExtraReading::assetType(item));
                if (found == renames.constEnd())
                    continue;
                std::shared_ptr<AssetExtra> extra = item.extraInfo();
                extra->setAssetType(*found);
                item.setExtraInfo(*extra);
            }
            return list;
        };
        assets.replace(renameHeld(assets.get()));
        archivedAssets.replace(renameHeld(archivedAssets.get()));
        // The current group is tracked by name, so it has to follow the rename, in memory and in
        // the store, or it would point at a group that no longer exists.
        if (const std::optional<QString> current = currentGroup.get(); current && renames.contains(*current)) {
            currentGroup.set(renames.value(*current));
            itemStore().write(itemKey(kCurrentGroupKey), currentGroup.get()->toStdString());
        }
    }

    QList<ItemGroup> applied;
    for (const ManagedItemGroup &entry : trimmed)
        applied.append(entry.toGroup());
    tabKeys_.clear();
    groups.replace(applied);
    saveGroupOrder();
    switchPageAfterFrame();
    return true;
}

// Rewrites assetType in the extra text of each type 4 row whose name is in the map, in one batch.
// Names are matched against the text as read, so a swap of A and B does not merge the two: each
// row changes once.
void ItemManagerController::renameCustomTypes(const QMap<QString, QString> &renames)
{
    AppDatabase &db = dbInstance();
    SqlConnection &sql = db.database();
    const QList<SqlRow> rows
        = sql.rawQuery(QStringLiteral("SELECT aid, extra FROM assets WHERE type = ?1"), {qint64(4)});
    SqlBatch batch = sql.batch();
    for (const SqlRow &row : rows) {
        const std::optional<qint64> aid = row.optInteger(QStringLiteral("aid"));
        if (!aid)
            continue;
        Json extra = Json::object();
        if (const SqlValue &stored = row.value(QStringLiteral("extra")); stored.text()) {
            // Parsing with exceptions turned off yields a discarded value for malformed text,
            // which is not an object, so such a row is treated as having an empty extra. The
            // ordered JSON type keeps the other keys in their stored order.
            Json parsed = Json::parse(stored.text()->toStdString(), nullptr, false);
            if (parsed.is_object())
                extra = std::move(parsed);
        }
        const auto found = renames.constFind(customTypeNameOf(extra));
        if (found == renames.constEnd() || *found == customTypeNameOf(extra))
            continue;
        extra["assetType"] = found->toStdString();
        batch.execute(QStringLiteral("UPDATE assets SET extra = ?1 WHERE aid = ?2"),
                      {QString::fromStdString(extra.dump()), *aid});
    }
    if (batch.isEmpty())
        return;
    batch.commit();
    ChangeStream *stream = &db.changeListener();
    // The announcement waits for the commit, so whoever follows the table reads the new names and
    // not the old ones. With nothing to rename the method has already returned and nobody is told.
    sql.afterCommit([stream] { stream->announce(QStringLiteral("assets")); });
}

QList<AssetBean> ItemManagerController::assetsOfGroup(const ItemGroup &group, const ItemFliter &filter) const
{
    return filterAssets(assets.get(), group, filter, sortType.get());
}

// A row must pass the group test and each filter that is set. Type 4 groups compare the custom
// name, type 0 lets every row through, and the others compare the type alone. Within the channel
// or subcategory list one match is enough.
QList<AssetBean> ItemManagerController::filterAssets(const QList<AssetBean> &items, const ItemGroup &group,
                                                     const ItemFliter &filter, SortType sort)
{
    QList<AssetBean> rows;
    for (const AssetBean &item : items) {
        if (group.type == 4) {
            if (item.type != 4 || ItemExtraReading::assetType(item) != group.name)
                continue;
        } else if (group.type != 0 && item.type != group.type) {
            continue;
        }
        // The location matches as a piece of text, so a chosen path also finds rows stored at
        // deeper places that contain it. A row with no location fails once this filter is set.
        if (filter.location && !(item.location && item.location->contains(*filter.location)))
            continue;
        if (filter.channel && !filter.channel->contains(item.channel.value_or(QString())))
            continue;
        if (filter.subcategory && !filter.subcategory->contains(item.subcategory.value_or(QString())))
            continue;
        if (filter.keyword && !ItemExtraReading::matchKeyword(item, *filter.keyword))
            continue;
        rows.append(item);
    }
    sortAssets(rows, sort);
    return rows;
}

// Works out one key for each row first and sorts the keys, so the averages are not calculated
// again at each comparison. The time is also taken once, so that all daily averages refer to the
// same moment.
void ItemManagerController::sortAssets(QList<AssetBean> &rows, SortType type)
{
    const QDateTime now = Clock::now();
    // A missing date counts as 0, the start of 1970, so among later dates it comes last when
    // descending and first when ascending.
    const auto dateKey
        = [](const std::optional<QDateTime> &date) { return date ? double(date->toMSecsSinceEpoch()) : 0.0; };
    // The enum number splits into a field and a direction: StockAsc is 9, so pair is 4 and the odd
    // number means ascending.
    const int pair = int(type) / 2;
    const bool descending = int(type) % 2 == 0;
    struct Keyed
    {
        double number = 0;
        QString text;
        qsizetype index = 0;
    };
    QList<Keyed> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const AssetBean &item = rows.at(i);
        Keyed key;
        key.index = i;
        switch (pair) {
        case 0:
            key.number = double(item.aid.value_or(0));
            break;
        case 1:
            key.number = dateKey(item.date);
            break;
        case 2:
            key.number = dateKey(item.updateTime);
            break;
        case 3:
            key.number = item.totalCost;
            break;
        case 4:
            // Adds what has been used up to what is left, so an item with 3 left and 2 consumed
            // sorts as 5.
            key.number = item.quantity + item.consumed.value_or(0.0);
            break;
        case 5:
            key.number = ItemExtraReading::dailyAvgAt(item, now);
            break;
        case 6:
            key.number = ItemExtraReading::countAvg(item);
            break;
        default:
            key.text = item.name;
            break;
        }
        // A NaN key would break the order's totality: it sorts as 0.
        if (std::isnan(key.number))
            key.number = 0;
        keys.append(std::move(key));
    }
    // Descending swaps the operands instead of reversing the result, so rows with equal keys keep
    // their incoming order in both directions.
    std::stable_sort(keys.begin(), keys.end(), [&](const Keyed &a, const Keyed &b) {
        if (pair == 7)
            return descending ? b.text < a.text : a.text < b.text;
        return descending ? b.number < a.number : a.number < b.number;
    });
    QList<AssetBean> sorted;
    sorted.reserve(rows.size());
    // Each index occurs exactly once among the keys, so every row can be moved out without being
    // read again.
    for (const Keyed &key : keys)
        sorted.append(std::move(rows[key.index]));
    rows = std::move(sorted);
}

// Uses the same group rule as filterAssets but applies no filters and no sort: the rows keep the
// order of the held archive.
QList<AssetBean> ItemManagerController::assetsOfGroupArchived(const ItemGroup &group) const
{
    QList<AssetBean> rows;
    for (const AssetBean &item : archivedAssets.get()) {
        if (group.type == 0 || (group.type == 4 && item.type == 4 && ItemExtraReading::assetType(item) == group.name)
            || (group.type != 4 && item.type == group.type))
            rows.append(item);
    }
    return rows;
}

QList<ItemGroup> ItemManagerController::specialItemGroups() const
{
    QList<ItemGroup> special;
    for (const ItemGroup &group : groups.get())
        if (group.type == 4)
            special.append(group);
    return special;
}

// Gives nullopt for the group of type 0, and also when no group is current or its name is not
// found.
std::optional<QString> ItemManagerController::currentAssetTypeName() const
{
    const std::optional<QString> current = currentGroup.get();
    for (const ItemGroup &group : groups.get())
        if (current && group.name == *current)
            return group.type != 0 ? std::optional<QString>(group.name) : std::nullopt;
    return std::nullopt;
}

// Where no single type is current, as in the group of type 0, the answer is 4.
qint64 ItemManagerController::currentAssetType() const
{
    const std::optional<QString> current = currentGroup.get();
    for (const ItemGroup &group : groups.get())
        if (current && group.name == *current)
            return group.type != 0 ? group.type : 4;
    return 4;
}

void ItemManagerController::onFliterKeywordTap(const QString &text)
{
    ItemFliter changed = fliter.get();
    // An empty text removes the keyword filter instead of storing an empty one.
    changed.keyword = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    fliter.replace(changed);
}

QStringList ItemManagerController::columnOptions(const QString &column, bool archivedOnly)
{
    // Only the two filter columns are ever named here.
    const QString name = column == QLatin1String("channel") ? QStringLiteral("channel") : QStringLiteral("subcategory");
    QStringList values;
    // A column name cannot be bound as an SQL parameter, so it is placed in the text. For channel
    // with archivedOnly the query ends in "channel IS NOT NULL AND del IS NOT NULL".
    for (const SqlRow &row : dbInstance().database().rawQuery(
             QStringLiteral("SELECT DISTINCT %1 FROM assets WHERE %1 IS NOT NULL%2")
                 .arg(name, archivedOnly ? QStringLiteral(" AND del IS NOT NULL") : QString())))
        if (const std::optional<QString> value = row.optText(name))
            values.append(*value);
    return values;
}

QCoro::Task<> ItemManagerController::onFliterChannelTap(QWidget *context)
{
    return chooseColumnFilter(context, true);
}

QCoro::Task<> ItemManagerController::onFliterSubcategoryTap(QWidget *context)
{
    return chooseColumnFilter(context, false);
}

QCoro::Task<> ItemManagerController::chooseColumnFilter(QWidget *context, bool channel)
{
    return chooseColumnFilterOf(context, this, &fliter, channel, false);
}

// Shared by pages that own a filter of their own. `fliter` is a plain pointer guarded only through
// `owner`, so it must live at least as long as that object, for instance as one of its members.
QCoro::Task<> ItemManagerController::chooseColumnFilterOf(QWidget *context, QObject *owner,
                                                          Observable<ItemFliter> *fliter, bool channel,
                                                          bool archivedOnly)
{
    // The chooser opens over the main window whatever the page.
    Q_UNUSED(context);
    const QString column = channel ? QStringLiteral("channel") : QStringLiteral("subcategory");
    const auto part = [channel](ItemFliter &filter) -> std::optional<QStringList> & {
        return channel ? filter.channel : filter.subcategory;
    };
    QPointer<QObject> self(owner);
    OptionChooseSheetInputs inputs;
    inputs.title = translate(channel ? QStringLiteral("购入渠道") : QStringLiteral("物品分类"));
    inputs.options = columnOptions(column, archivedOnly);
    inputs.multiple = true;
    {
        ItemFliter current = fliter->get();
        inputs.selected = part(current);
    }
    inputs.manageRenameColumn = channel ? OptionRenameColumn::channel : OptionRenameColumn::subcategory;
    inputs.reloadOptionsFromDb = [column, archivedOnly]() -> QCoro::Task<QStringList> {
        co_return columnOptions(column, archivedOnly);
    };
    // A rename made inside the open sheet is applied to the filter straight away, so the filter
    // does not go on looking for values that no longer exist, even if the sheet is then dismissed.
    inputs.onBatchRenamed = [self, fliter, channel](const QMap<QString, QString> &renames) {
        if (self)
            renameChosenValues(*fliter, channel, renames);
    };
    const std::optional<QStringList> picked = co_await OptionChooseSheet::show(inputs);
    // The owner may be destroyed while the sheet is open, so it is checked before the filter is
    // touched. No value means the sheet was dismissed and the filter stays.
    if (!self || !picked)
        co_return;
    // The filter is read again after the wait, because a rename or another change may have
    // replaced it while the sheet was open. An empty choice, or one whose first value is empty,
    // clears this part.
    ItemFliter changed = fliter->get();
    if (picked->isEmpty() || picked->first().isEmpty())
        part(changed).reset();
    else
        part(changed) = *picked;
    fliter->replace(changed);
}

// Maps each chosen value once and keeps those the map does not name: with A, B chosen and A
// renamed to C, the filter becomes C, B. The list is copied before the observable is replaced,
// since `chosen` refers to the value inside it.
void ItemManagerController::renameChosenValues(Observable<ItemFliter> &fliter, bool channel,
                                               const QMap<QString, QString> &renames)
{
    const std::optional<QStringList> &chosen = channel ? fliter.get().channel : fliter.get().subcategory;
    if (!chosen)
        return;
    QStringList renamed = *chosen;
    for (QString &value : renamed)
        value = renames.value(value, value);
    fliter.replace(channel ? fliter.get().copyWith(renamed)
                           : fliter.get().copyWith(std::nullopt, std::nullopt, renamed));
}

void ItemManagerController::onColumnValuesRenamed(OptionRenameColumn column, const QMap<QString, QString> &renames)
{
    // Any column other than channel is treated as subcategory.
    renameChosenValues(fliter, column == OptionRenameColumn::channel, renames);
}

QCoro::Task<> ItemManagerController::onFliterLocationTap(QWidget *context)
{
    return chooseLocationFilterOf(context, this, &fliter);
}

QCoro::Task<> ItemManagerController::chooseLocationFilterOf(QWidget *context, QObject *owner,
                                                            Observable<ItemFliter> *fliter)
{
    QPointer<QObject> self(owner);
    AssetLocationSheet::Options options;
    options.currentPath = fliter->get().location;
    options.onlySelect = true;
    const std::optional<QString> picked = co_await AssetLocationSheet::show(context, options);
    if (!self || !picked)
        co_return;
    ItemFliter changed = fliter->get();
    // An empty path clears the filter with reset(), and no value at all, handled above, leaves it
    // as it was.
    if (picked->isEmpty())
        changed.location.reset();
    else
        changed = changed.copyWith(std::nullopt, *picked);
    fliter->replace(changed);
}

// The new item starts with the type and name of the current group. The hook may be unset, in which
// case the user only gets a message.
QCoro::Task<> ItemManagerController::onAddTap(QWidget *context)
{
    if (const auto &open = ItemManagerHooks::instance().openItemEditor) {
        co_await open(context, currentAssetType(), currentAssetTypeName());
        co_return;
    }
    logInfo(QStringLiteral("onAddTap: the item editor is not there yet"));
    showToast(translate(QStringLiteral("该功能即将推出")));
}

// Prepares a log entry of minus one and hands it to the log editor; nothing is written here. The
// result is false only for an item without an id, so true does not mean that a use was recorded.
QCoro::Task<bool> ItemManagerController::useItem(QWidget *context, AssetBean item)
{
    if (!item.aid) {
        showToast(translate(QStringLiteral("物品不存在")));
        co_return false;
    }
    AssetLog log;
    log.aid = *item.aid;
    log.type = 1;
    log.quantity = -1.0;
    log.reason = translate(QStringLiteral("使用"));
    if (const auto &open = ItemManagerHooks::instance().openLogEditor) {
        co_await open(context, std::move(item), std::move(log));
        co_return true;
    }
    logInfo(QStringLiteral("useItem: the stock-log editor is not there yet"));
    showToast(translate(QStringLiteral("该功能即将推出")));
    co_return true;
}

std::optional<QColor> ItemManagerController::itemColor()
{
    const Json stored = itemStore().read(itemKey(kBgColorKey));
    if (!stored.is_number_integer())
        return std::nullopt;
    // The colour is kept as an integer, and going through quint32 restores all four bytes, alpha
    // included.
    return QColor::fromRgba(QRgb(quint32(stored.get<qint64>())));
}

QCoro::Task<> ItemManagerController::onItemColorTap(QWidget *context)
{
    const std::optional<QColor> chosen = co_await ColorPickerSheet::show(
        context, itemColor(),
        [] {
            itemStore().remove(itemKey(kBgColorKey));
            // The colour is not part of the profile, so the profile is refreshed by hand to make
            // its listeners read the colour again.
            DataCenter::instance().profile().refresh();
        },
        false, true);
    if (!chosen)
        co_return;
    // Widening from an unsigned value keeps the number positive: opaque black is stored as
    // 4278190080 and not as a negative integer.
    itemStore().write(itemKey(kBgColorKey), qint64(quint32(chosen->rgba())));
    DataCenter::instance().profile().refresh();
}

// Returns something that can be shown, or nothing: a web address with a host as it stands, or the
// path of a local picture whose file exists. Another form of reference, or a local file that is
// gone, gives nullopt.
std::optional<QString> ItemManagerController::itemBgPicture()
{
    const std::optional<QString> stored = DataCenter::instance().profile().get().ext_setting.itemBg;
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const QUrl url(*stored);
    if ((url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.host().isEmpty())
        return stored;
    if (stored->startsWith(QLatin1String(FileUtil::kLocalImagePrefix))) {
        const std::optional<QString> path = FileUtil::localImageFile(*stored);
        if (path && QFileInfo(*path).isFile())
            return path;
    }
    return std::nullopt;
}

// The header is 120 high and grows with the font scale but never shrinks below that. A width of
// 600 gives 600 / 180, about 3.33, at scale 1.5, and 600 / 120 = 5 at scale 0.8.
double ItemManagerController::headerCropRatio(double width)
{
    const std::optional<PcSetting> &desktop = DataCenter::instance().profile().get().ext_setting.pcSetting;
    const double scale = desktop ? desktop->fontScale : 1.0;
    return width / std::max(120.0, 120.0 * scale);
}

namespace {

// Sets the reference in a copy of the profile and puts the copy back, so listeners see one change.
// The sync starts at once and is not awaited; dropping a QCoro task does not stop it.
void setItemBg(const std::optional<QString> &reference)
{
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    profile.ext_setting.itemBg = reference;
    center.profile().set(profile);
    QCoro::Task<bool> syncing = center.profileSync().syncProfile(false);
    Q_UNUSED(syncing);
}

} // namespace

QCoro::Task<> ItemManagerController::onItemBgTap(QWidget *context)
{
    PickerImageOptions options;
    options.cropAspectRatio = headerCropRatio(context && context->window() ? context->window()->width() : 0);
    options.onResetCallback = [] {
        // The old reference has to be read before setItemBg clears it, or there would be nothing
        // left to delete.
        const std::optional<QString> previous = DataCenter::instance().profile().get().ext_setting.itemBg;
        QCoro::Task<> deleting = Apis::deleteImage(previous);
        Q_UNUSED(deleting);
        setItemBg(std::nullopt);
    };
    const std::optional<QString> picked = co_await pickerImage(context, options);
    if (!picked || picked->isEmpty())
        co_return;
    co_await storeItemBg(*picked);
}

// A picked local file is compressed and uploaded, and its address is what gets stored. Anything
// that is not an existing file is taken to be an address already and is stored unchanged.
QCoro::Task<bool> ItemManagerController::storeItemBg(QString picked)
{
    QString address = picked;
    if (QFileInfo(picked).isFile()) {
        LoadingGuard loading;
        const std::optional<QByteArray> bytes = FileUtil::compressImageWithFile(picked, QSizeF(900, 300));
        if (!bytes) {
            // Nothing is stored: the old picture stays.
            loading.hide();
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return false;
        }
        address = co_await Apis::uploadImage(*bytes, QStringLiteral("itemBg"), QStringLiteral("jpg"));
    }
    hideLoading();
    // An empty address means the upload failed. Returning here comes before the old picture is
    // deleted or the profile changed.
    if (address.isEmpty()) {
        showToast(translate(QStringLiteral("图片上传失败")));
        co_return false;
    }
    // The previous picture goes only once the new one is stored.
    const std::optional<QString> previous = DataCenter::instance().profile().get().ext_setting.itemBg;
    QCoro::Task<> deleting = Apis::deleteImage(previous);
    Q_UNUSED(deleting);
    setItemBg(address);
    co_return true;
}

// Each quantity is rounded before the sum, so two logs of 1.4 count as 2 and not 3. TOTAL gives
// 0.0 when no log matches, where SUM would give NULL.
int ItemManagerController::assetUsedCount(qint64 aid)
{
    const QList<SqlRow> rows = dbInstance().database().rawQuery(
        QStringLiteral("SELECT TOTAL(CAST(ROUND(quantity) AS INTEGER)) as quantity FROM asset_log "
                       "WHERE aid=?1 AND type=2"),
        {aid});
    if (rows.isEmpty())
        return 0;
    return int(rows.first().optFiniteNumber(QStringLiteral("quantity")).value_or(0.0));
}
