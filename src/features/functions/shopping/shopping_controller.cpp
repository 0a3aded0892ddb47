/*
 * Keeps the tabs, the current group and the sort and view choices of the shopping lists, and runs
 * the actions on entries. init() restores the stored choices and listens for group and table
 * changes; both lead to initWithCommonGroup(), which rebuilds the tabs under a lock and then
 * points the pager at the current group. A group id of none means the default group and 0 means
 * all entries. The actions write through SQL or a DAO, and log and toast a failed database write
 * rather than throw.
 */
#include "features/functions/shopping/shopping_controller.h"

#include "common/async_mutex.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/shopping_records.h"
#include "core/db/change_stream.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/shopping/shopping_group_choose_sheet.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// Common groups carry a type; the tabs are built from records of this type, and groups made here
// are given it.
constexpr qint64 kShoppingGroupType = 3;
const QString kShoppingTable = QStringLiteral("shopping");

// Holds the replaceable editor in a function-local static, built at first use and shared by all
// controllers. While it is empty, openShoppingBill() uses BillEditPage.
ShoppingController::BillEditorOpener &shoppingBillEditor()
{
    static ShoppingController::BillEditorOpener opener;
    return opener;
}

// The same arrangement for the group chooser; while it is empty, chooseGroup() uses
// ShoppingGroupChooseSheet.
ShoppingController::GroupChooser &shoppingGroupChooser()
{
    static ShoppingController::GroupChooser chooser;
    return chooser;
}

ShoppingBeanDao &shoppingDao()
{
    return dbInstance().dao<ShoppingBeanDao>();
}

// The raw SQL writes here call this after they succeed, so that table listeners, the one from
// init() among them, learn of the change.
void announceShopping()
{
    dbInstance().changeListener().announce(kShoppingTable);
}

// "sid in (?, ?, …)" with one bound parameter per id.
QString shoppingIdCondition(const QList<qint64> &ids, SqlArgs &args)
{
    // Appends to `args` in the order of the marks, so values already there must belong to marks
    // earlier in the statement. Ids 4 and 9 give "sid in (?,?)" with 4 and 9 appended.
    QStringList marks;
    for (qint64 id : ids) {
        marks.append(QStringLiteral("?"));
        args.append(SqlValue(id));
    }
    return QStringLiteral("sid in (") + marks.join(u',') + u')';
}

// Sets columns on the rows of `ids` in one statement and announces the table.
void updateShoppingRows(const QList<qint64> &ids, const QString &assignments, SqlArgs args)
{
    // The ids go in after the arguments of the assignments, as WHERE comes after SET. For "high=?"
    // and ids 4 and 9 the arguments are high, 4, 9.
    const QString condition = shoppingIdCondition(ids, args);
    dbInstance().database().execute(QStringLiteral("UPDATE shopping SET ") + assignments + QStringLiteral(" WHERE ")
                                        + condition,
                                    args);
    announceShopping();
}

// None covers a value that isn't an integer, and none is also the default group. onPageChanged()
// relies on this when it removes the key for that group.
std::optional<qint64> storedGroupId()
{
    const KeyValueStore::Json value = KeyValueStore::instance().read(QString::fromLatin1(ShoppingController::kGroupIdKey));
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

// Anything but a stored integer gives 1, which for the sort type is the order by priority in
// sortShoppings().
int storedType(const char *key)
{
    const KeyValueStore::Json value = KeyValueStore::instance().read(QString::fromLatin1(key));
    if (value.is_number_integer())
        return int(value.get<qint64>());
    return 1;
}

} // namespace

ShoppingController::ShoppingController(QObject *parent)
    : QObject(parent)
    , rebuildLock_(std::make_unique<AsyncMutex>())
{
}

ShoppingController::~ShoppingController()
{
    dispose();
}

// Leaves cmgid empty, which matches entries whose cmgid column is null. The group is made for
// display and isn't stored here; onReorder() skips it when it writes.
ShoppingGroup ShoppingController::defaultGroup()
{
    CommonGroupBean group;
    group.type = kShoppingGroupType;
    group.name = translate(QStringLiteral("默认"));
    return ShoppingGroup(group);
}

// cmgid 0 marks the tab over all entries; entriesOfGroup() drops its filter for it.
ShoppingGroup ShoppingController::allGroup()
{
    CommonGroupBean group;
    group.type = kShoppingGroupType;
    group.cmgid = 0;
    group.name = translate(QStringLiteral("全部"));
    return ShoppingGroup(group);
}

void ShoppingController::init()
{
    // The stored id goes in first, because the rebuild below checks it against the tabs and
    // replaces it if no tab has it.
    currentGroupId.set(storedGroupId());
    sortType.set(storedType(kSortTypeKey));
    viewType.set(storedType(kViewTypeKey));
    pageIndex.set(0);
    initWithCommonGroup(CommonGroupManager::instance().groups());
    groupsConnection_ = CommonGroupManager::instance().observableGroups().listen(
        this, [this](const QList<CommonGroupBean> &records) { initWithCommonGroup(records); });
    tableConnection_ = connect(&dbInstance().changeListener(), &ChangeStream::tableChanged, this,
                               [this](const QString &table) {
                                   // Entry changes matter to the tabs: the first entry without a
                                   // group can bring in the default tab, and the last one to leave
                                   // can remove it.
                                   if (table.compare(kShoppingTable, Qt::CaseInsensitive) == 0)
                                       rebuildFromManager();
                               });
}

// Runs from the destructor too and may be called before it: cutting a connection that is already
// gone does nothing.
void ShoppingController::dispose()
{
    disconnect(groupsConnection_);
    disconnect(tableConnection_);
}

QCoro::Task<> ShoppingController::rebuildFromManager()
{
    co_await initWithCommonGroup(CommonGroupManager::instance().groups());
}

bool ShoppingController::hasDefaultGroupShoppingList()
{
    return !dbInstance().database().rawQuery(QStringLiteral("SELECT sid FROM shopping WHERE cmgid IS NULL LIMIT 1")).isEmpty();
}

// No stored groups give [default], one stored group gives just that tab, and one stored group plus
// entries without a group gives [all, default, group]. `records` is taken by value because the
// coroutine may wait for the lock after the caller's list is gone.
QCoro::Task<> ShoppingController::initWithCommonGroup(QList<CommonGroupBean> records)
{
    // The controller may be destroyed while this waits for the lock, so `self` is checked before
    // the tabs are built.
    const QPointer<ShoppingController> self = this;
    AsyncMutex::Guard guard = co_await rebuildLock_->lock();
    if (!self)
        co_return;
    QList<ShoppingGroup> tabs;
    for (const CommonGroupBean &record : records) {
        if (record.type == kShoppingGroupType && !record.del)
            tabs.append(ShoppingGroup(record));
    }
    // With no stored groups the default tab is shown regardless, so the tab list can't end up
    // empty. A failed query keeps that first answer, and the tabs are still built.
    bool withDefault = tabs.isEmpty();
    try {
        withDefault = withDefault || hasDefaultGroupShoppingList();
    } catch (const std::exception &error) {
        logError(QStringLiteral("shopping tabs"), error);
    }
    if (withDefault)
        tabs.prepend(defaultGroup());
    // Added in front only when there are two tabs or more, so the list ends up with one tab or at
    // least three.
    if (tabs.size() >= 2)
        tabs.prepend(allGroup());
    // A lone tab becomes current whatever was stored. Otherwise an id without a tab falls back to
    // 0, which is valid because several tabs include the all tab. Neither change is written to the
    // key-value store; onPageChanged() does that.
    if (tabs.size() == 1) {
        currentGroupId.set(tabs.first().group().cmgid);
    } else {
        const std::optional<qint64> current = currentGroupId.get();
        const bool named = std::any_of(tabs.cbegin(), tabs.cend(),
                                       [&current](const ShoppingGroup &tab) { return tab.group().cmgid == current; });
        if (!named)
            currentGroupId.set(0);
    }
    // A table announcement that left the tabs as they were rebuilds no page.
    const auto sameTab = [](const ShoppingGroup &a, const ShoppingGroup &b) {
        return a.group().cmgid == b.group().cmgid && a.group().name == b.group().name;
    };
    const QList<ShoppingGroup> &shown = groups.get();
    // Compared position by position, so a new order counts as a change.
    if (shown.size() != tabs.size() || !std::equal(shown.cbegin(), shown.cend(), tabs.cbegin(), sameTab))
        groups.replace(tabs);
    // The pager has its pages once the tabs are drawn.
    QTimer::singleShot(0, this, [this] { switchPage(currentGroupId.get(), false); });
}

// Compares optionals, so an id of none finds the default tab if it is shown. The result is -1 when
// no tab has the id.
int ShoppingController::indexOfGroup(std::optional<qint64> id) const
{
    const QList<ShoppingGroup> &tabs = groups.get();
    for (int index = 0; index < tabs.size(); ++index) {
        if (tabs.at(index).group().cmgid == id)
            return index;
    }
    return -1;
}

void ShoppingController::switchPage(std::optional<qint64> id, bool animate)
{
    const int index = indexOfGroup(id);
    if (index < 0)
        return;
    // Set before the index, so that a listener on pageIndex already sees the right flag.
    pageAnimated.set(animate);
    pageIndex.replace(index);
}

// `tabKeys` must be in the order of the groups, since scrollToGroupTab() looks up a widget by its
// group's index.
void ShoppingController::setTabStrip(QScrollArea *strip, QList<QPointer<QWidget>> tabKeys)
{
    tabStrip_ = strip;
    tabKeys_ = std::move(tabKeys);
}

void ShoppingController::scrollToGroupTab(std::optional<qint64> id)
{
    const int index = indexOfGroup(id);
    if (index < 0 || index >= tabKeys_.size() || !tabStrip_)
        return;
    QWidget *tab = tabKeys_.at(index);
    // The keys are guarded pointers and turn null when their widgets are deleted, so a stale entry
    // ends here.
    if (!tab || !tab->isVisible() || !tabStrip_->widget())
        return;
    QScrollBar *bar = tabStrip_->horizontalScrollBar();
    // The bar's value is taken off here and added again in `target`, so the result depends on the
    // tab's place in the strip. A tab at 500, 80 wide, in a viewport of 400 gives 500 - 160 = 340,
    // which centres it, held to the bar's range.
    const int x = tab->mapTo(tabStrip_->widget(), QPoint(0, 0)).x() - bar->value();
    const int w = tab->width();
    const int visible = tabStrip_->viewport()->width();
    const int target = std::clamp(bar->value() + x - (visible - w) / 2, bar->minimum(), bar->maximum());
    // The bar owns the animation, so it goes with the strip if that is deleted mid-run; otherwise
    // it deletes itself when it stops.
    auto *animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(kScrollMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShoppingController::onPageChanged(std::optional<qint64> id)
{
    // A report of the group that is already current writes nothing and doesn't scroll.
    if (id == currentGroupId.get())
        return;
    currentGroupId.set(id);
    KeyValueStore &store = KeyValueStore::instance();
    if (id)
        store.write(QString::fromLatin1(kGroupIdKey), KeyValueStore::Json(*id));
    else
        store.remove(QString::fromLatin1(kGroupIdKey));
    scrollToGroupTab(id);
}

void ShoppingController::onChangeSortType(int type)
{
    if (type == sortType.get())
        return;
    sortType.set(type);
    KeyValueStore::instance().write(QString::fromLatin1(kSortTypeKey), KeyValueStore::Json(type));
}

void ShoppingController::onChangeViewType(int type)
{
    if (type == viewType.get())
        return;
    viewType.set(type);
    KeyValueStore::instance().write(QString::fromLatin1(kViewTypeKey), KeyValueStore::Json(type));
}

QCoro::Task<> ShoppingController::createShoppingGroup()
{
    const QPointer<ShoppingController> self = this;
    const std::optional<QString> name =
        co_await showTextFieldDialog(translate(QStringLiteral("创建清单")), translate(QStringLiteral("请输入清单名称")));
    // An empty name ends this quietly, just like a dismissed dialog.
    if (!self || !name || name->isEmpty())
        co_return;
    // Checks the shown tabs, so the names of the default and all tabs are refused too while they
    // are there.
    for (const ShoppingGroup &tab : groups.get()) {
        if (tab.group().name == *name) {
            showToast(translate(QStringLiteral("清单名称已存在")));
            co_return;
        }
    }
    CommonGroupBean group;
    group.type = kShoppingGroupType;
    group.name = *name;
    try {
        // The tab isn't added here; initWithCommonGroup() adds it when the group list is delivered
        // with the new record.
        CommonGroupManager::instance().updateGroup(group);
    } catch (const std::exception &error) {
        logError(QStringLiteral("创建购物清单"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
}

void ShoppingController::onReorder(int oldIndex, int newIndex)
{
    QList<ShoppingGroup> tabs = groups.get();
    // Index 0 neither moves nor serves as a target: with several tabs it is the all tab.
    if (oldIndex == 0 || newIndex == 0 || oldIndex < 0 || oldIndex >= tabs.size())
        return;
    const ShoppingGroup moved = tabs.takeAt(oldIndex);
    // newIndex counts positions before the removal. Moving tab 1 to 3 takes it out, the rest shift
    // left, and it goes in at 2; moving 3 to 1 needs no correction.
    const int target = std::clamp(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, int(tabs.size()));
    tabs.insert(target, moved);
    QList<CommonGroupBean> stored;
    for (int position = 0; position < tabs.size(); ++position) {
        CommonGroupBean group = tabs.at(position).group();
        // The default and all tabs have no stored record to update, but their positions still
        // count: in [all, default, A, B], A gets sort 2 and B gets 3.
        if (!group.cmgid || *group.cmgid == 0)
            continue;
        group.sort = position;
        stored.append(group);
    }
    // Shown at once; the stored order comes back with the next delivery.
    groups.replace(tabs);
    try {
        dbInstance().dao<CommonGroupDao>().updatesFn(stored);
    } catch (const std::exception &error) {
        logError(QStringLiteral("购物清单排序"), error);
        showToast(translate(QStringLiteral("操作失败")));
        // Rebuilding from the manager's groups replaces the order that was shown before the write
        // failed.
        rebuildFromManager();
    }
}

// entriesOfGroup() reads `id` in the same three ways for one-time queries; keep the two in step.
std::unique_ptr<WatchedQuery<QList<ShoppingBean>>> ShoppingController::shoppingListOfGroup(std::optional<qint64> id)
{
    if (!id)
        return shoppingDao().allOfDefaultGroup();
    if (*id == 0)
        return shoppingDao().allStream();
    return shoppingDao().allOfGroup(*id);
}

// Open entries come before finished ones in each mode. Type 1 then orders by priority, highest
// first, and by sort; type 2 by sort and then by highest sid; other types by sid alone, highest
// first. Missing values count as 0. The stable sort keeps the incoming order for ties, which type
// 1 can have because it doesn't compare sid.
void ShoppingController::sortShoppings(QList<ShoppingBean> &entries, int sortType)
{
    const auto compare = [sortType](const ShoppingBean &a, const ShoppingBean &b) {
        const bool aDone = a.state == 1;
        const bool bDone = b.state == 1;
        if (aDone != bDone)
            return !aDone;
        const qint64 aSid = a.sid.value_or(0);
        const qint64 bSid = b.sid.value_or(0);
        const qint64 aSort = a.sort.value_or(0);
        const qint64 bSort = b.sort.value_or(0);
        if (sortType == 1) {
            const qint64 aHigh = a.high.value_or(0);
            const qint64 bHigh = b.high.value_or(0);
            if (aHigh != bHigh)
                return aHigh > bHigh;
            return aSort < bSort;
        }
        if (sortType == 2) {
            if (aSort != bSort)
                return aSort < bSort;
            return aSid > bSid;
        }
        return aSid > bSid;
    };
    std::stable_sort(entries.begin(), entries.end(), compare);
}

QCoro::Task<> ShoppingController::sortShoppingsOfGroup(QWidget *context, std::optional<qint64> id)
{
    QList<ShoppingBean> entries;
    try {
        entries = entriesOfGroup(id);
    } catch (const std::exception &error) {
        logError(QStringLiteral("购物事项排序"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return;
    }
    const std::optional<QList<ShoppingBean>> ordered = co_await ReorderDialog<ShoppingBean>::show(
        context, entries, [](QWidget *parent, const ShoppingBean &entry, int) -> QWidget * {
            auto *label = new QLabel(entry.name, parent);
            label->setContentsMargins(16, 12, 16, 12);
            return label;
        });
    if (!ordered) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    QList<ShoppingBean> sorted = *ordered;
    // Renumbers from 0 in the dialog's order. For id 0 the list spans all groups, so their entries
    // share one numbering and values given within a single group are overwritten.
    for (qsizetype position = 0; position < sorted.size(); ++position)
        sorted[position].sort = position;
    try {
        shoppingDao().updatesFn(sorted);
    } catch (const std::exception &error) {
        logError(QStringLiteral("购物事项排序"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return;
    }
    announceShopping();
    showToast(translate(QStringLiteral("已完成排序")));
}

// Starts from the entry's template and overwrites amount, remark and tid, the last even when the
// entry has none. The remark joins the name, the detail and the template's own remark, leaving out
// empty ones.
BillBean ShoppingController::billOfEntry(const ShoppingBean &entry)
{
    BillBean bill = ShoppingRecords::templateBill(entry);
    bill.amount = ShoppingRecords::total(entry);
    QStringList lines;
    if (!entry.name.isEmpty())
        lines.append(entry.name);
    const QString detail = ShoppingRecords::shoppingDescription(entry);
    if (!detail.isEmpty())
        lines.append(detail);
    if (bill.remark && !bill.remark->isEmpty())
        lines.append(*bill.remark);
    bill.remark = lines.join(u'\n');
    bill.tid = entry.tid;
    return bill;
}

// Adds up the totals, with a missing one as 0, and merges the remarks and tags of the templates.
// Their other fields, the photos for instance, aren't carried over.
BillBean ShoppingController::billOfEntries(const QList<ShoppingBean> &entries)
{
    BillBean bill;
    bill.income = BillKind::expense;
    double amount = 0;
    QStringList lines;
    QList<qint64> tagIds;
    QSet<qint64> types;
    std::optional<qint64> lastType;
    for (const ShoppingBean &entry : entries) {
        amount += ShoppingRecords::total(entry).value_or(0);
        const QString detail = ShoppingRecords::shoppingDescription(entry);
        lines.append(detail.isEmpty() ? entry.name : entry.name + QStringLiteral(", ") + detail);
        const BillBean templ = ShoppingRecords::templateBill(entry);
        if (templ.remark && !templ.remark->isEmpty())
            lines.append(u'\t' + *templ.remark);
        if (templ.tags) {
            for (const QString &piece : templ.tags->split(u',', Qt::SkipEmptyParts)) {
                // Pieces that aren't numbers and repeated ids are dropped, and first-seen order is
                // kept: "3, 5" followed by "5,x,8" gives "3,5,8".
                bool isNumber = false;
                const qint64 tagId = piece.trimmed().toLongLong(&isNumber);
                if (isNumber && !tagIds.contains(tagId))
                    tagIds.append(tagId);
            }
        }
        if (entry.tid) {
            types.insert(*entry.tid);
            lastType = entry.tid;
        }
    }
    bill.amount = amount;
    bill.remark = lines.join(u'\n');
    // The bill gets a tid only if the entries that have one agree: 5, none and 5 give 5, while 5
    // and 7 give none.
    if (types.size() == 1)
        bill.tid = lastType;
    if (!tagIds.isEmpty()) {
        QStringList texts;
        for (qint64 tagId : tagIds)
            texts.append(QString::number(tagId));
        bill.tags = texts.join(u',');
    }
    return bill;
}

QList<ShoppingBean> ShoppingController::entriesOfGroup(std::optional<qint64> id)
{
    QList<SqlRow> rows;
    if (!id)
        rows = dbInstance().database().rawQuery(QStringLiteral("SELECT * FROM shopping WHERE cmgid is null"));
    else if (*id == 0)
        rows = dbInstance().database().rawQuery(QStringLiteral("SELECT * FROM shopping"));
    else
        rows = dbInstance().database().rawQuery(QStringLiteral("SELECT * FROM shopping WHERE cmgid=?1"), {SqlValue(*id)});
    QList<ShoppingBean> entries;
    for (const SqlRow &row : rows)
        entries.append(ShoppingBeanDao::fromRow(row));
    return entries;
}

// Ids without a row are simply missing from the result, and its order is the database's, not that
// of `ids`.
QList<ShoppingBean> ShoppingController::entriesOf(const QList<qint64> &ids)
{
    SqlArgs args;
    const QString condition = shoppingIdCondition(ids, args);
    QList<ShoppingBean> entries;
    for (const SqlRow &row : dbInstance().database().rawQuery(QStringLiteral("SELECT * FROM shopping WHERE ") + condition, args))
        entries.append(ShoppingBeanDao::fromRow(row));
    return entries;
}

// Applies to all controllers; an empty function brings back the built-in page.
void ShoppingController::setBillEditorOpener(BillEditorOpener opener)
{
    shoppingBillEditor() = std::move(opener);
}

void ShoppingController::setGroupChooser(GroupChooser chooser)
{
    shoppingGroupChooser() = std::move(chooser);
}

namespace {

QCoro::Task<std::optional<BillBean>> openShoppingBill(QWidget *context, BillBean bill)
{
    if (shoppingBillEditor())
        co_return co_await shoppingBillEditor()(context, std::move(bill));
    BillEditPageArgs args;
    args.bill = std::move(bill);
    args.pinIncome = true;
    co_return co_await BillEditPage::show(context, std::move(args));
}

} // namespace

QCoro::Task<std::optional<ShoppingGroup>> ShoppingController::chooseGroup(QWidget *context, std::optional<qint64> cmgid,
                                                                          std::optional<qint64> exclude)
{
    if (shoppingGroupChooser())
        co_return co_await shoppingGroupChooser()(context, cmgid, exclude);
    co_return co_await ShoppingGroupChooseSheet::show(context, cmgid, exclude);
}

// Toggles an entry: a finished one goes back to open and may take its bill with it, an open one is
// finished with or without a new bill. `entry` is a copy held by the coroutine, since both paths
// wait for a dialog.
QCoro::Task<> ShoppingController::switchShoppingState(QWidget *context, ShoppingBean entry)
{
    const QPointer<QWidget> guard = context;
    if (entry.state == 1) {
        AlertDialogOptions options;
        options.tipText = translate(QStringLiteral("若事项中包含关联账单，将会被删除"));
        const std::optional<bool> answer = co_await showAlertDialog(
            translate(QStringLiteral("提示")),
            translate(QStringLiteral("「%s」已完成，确定要改回待办吗？")).replace(QStringLiteral("%s"), entry.name),
            options);
        if (answer != true) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return;
        }
        try {
            if (entry.rid) {
                // The second argument is added only if the entry has a sid, and the query text
                // below is chosen by the same test, so marks and arguments match.
                SqlArgs args {SqlValue(*entry.rid)};
                if (entry.sid)
                    args.append(SqlValue(*entry.sid));
                // Entries finished together share one bill: it goes only
                // with the last entry that links it.
                const bool shared = !dbInstance()
                                         .database()
                                         .rawQuery(entry.sid ? QStringLiteral("SELECT sid FROM shopping WHERE rid=?1 AND sid<>?2 LIMIT 1")
                                                             : QStringLiteral("SELECT sid FROM shopping WHERE rid=?1 LIMIT 1"),
                                                   args)
                                         .isEmpty();
                if (!shared) {
                    if (std::optional<BillBean> bill = BillController::instance().billOf(*entry.rid)) {
                        bill->loadAll();
                        BillController::instance().deleteBill(*bill);
                    }
                }
                entry.rid.reset();
            }
            // An empty state counts as open, because the tests here and in sortShoppings() look
            // for 1.
            entry.state.reset();
            shoppingDao().updateFn(entry);
        } catch (const std::exception &error) {
            logError(QStringLiteral("购物事项改回待办"), error);
            showToast(translate(QStringLiteral("操作失败")));
        }
        co_return;
    }

    AlertDialogOptions options;
    options.okText = translate(QStringLiteral("创建账单"));
    options.cancelText = translate(QStringLiteral("不用了"));
    const std::optional<bool> answer = co_await showAlertDialog(
        translate(QStringLiteral("提示")),
        translate(QStringLiteral("要将「%s」标记为已完成，顺便创建一笔支出账单吗？")).replace(QStringLiteral("%s"), entry.name),
        options);
    // No answer leaves the entry open, unlike a decline, which finishes it without a bill.
    if (!answer)
        co_return;
    // The host widget may go while the dialog is open; the entry is then finished without opening
    // the editor. Leaving the editor without a saved bill also finishes it, with no new rid set.
    if (*answer && guard) {
        const std::optional<BillBean> saved = co_await openShoppingBill(guard, billOfEntry(entry));
        if (saved && saved->rid)
            entry.rid = saved->rid;
    }
    entry.state = 1;
    try {
        shoppingDao().updateFn(entry);
    } catch (const std::exception &error) {
        logError(QStringLiteral("购物事项完成"), error);
        showToast(translate(QStringLiteral("操作失败")));
    }
}

QCoro::Task<bool> ShoppingController::finishShoppings(QList<qint64> ids, QWidget *context)
{
    if (ids.isEmpty()) {
        showToast(translate(QStringLiteral("请选择事项")));
        co_return false;
    }
    const QPointer<QWidget> guard = context;
    const QList<ShoppingBean> entries = entriesOf(ids);
    // One finished entry refuses the whole batch, since the update below would replace its rid and
    // with it the link to an earlier bill.
    if (std::any_of(entries.cbegin(), entries.cend(), [](const ShoppingBean &entry) { return entry.state == 1; })) {
        showToast(translate(QStringLiteral("选中事项中包含已完成事项")));
        co_return false;
    }
    AlertDialogOptions options;
    options.tipText = translate(QStringLiteral("这些事项将会关联同一条账单，如需要分开创建账单，请单独标记为完成"));
    options.okText = translate(QStringLiteral("创建账单"));
    options.cancelText = translate(QStringLiteral("不用了"));
    const std::optional<bool> answer = co_await showAlertDialog(
        translate(QStringLiteral("提示")), translate(QStringLiteral("要将选中的事项标记为已完成，顺便创建一笔支出账单吗？")),
        options);
    try {
        // Anything but true, a missing answer included, finishes the rows without a bill.
        if (answer != true) {
            updateShoppingRows(ids, QStringLiteral("state=1"), {});
            showToast(translate(QStringLiteral("已标记为完成")));
            co_return true;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("购物事项完成"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    std::optional<BillBean> saved;
    if (guard)
        saved = co_await openShoppingBill(guard, billOfEntries(entries));
    // Without a rid there is nothing to link, so the rows stay open. switchShoppingState() differs
    // here: it finishes its entry either way.
    if (!saved || !saved->rid) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    try {
        // State and link go into one statement, so a row can't end up finished without its rid.
        updateShoppingRows(ids, QStringLiteral("state=1, rid=?"), {SqlValue(*saved->rid)});
    } catch (const std::exception &error) {
        logError(QStringLiteral("购物事项完成"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ShoppingController::deleteShoppings(QList<qint64> ids)
{
    if (ids.isEmpty()) {
        showToast(translate(QStringLiteral("请选择事项")));
        co_return false;
    }
    AlertDialogOptions options;
    options.tipText = translate(QStringLiteral("删除操作不可撤销"));
    const std::optional<bool> answer = co_await showAlertDialog(
        translate(QStringLiteral("删除事项")),
        translate(QStringLiteral("若事项含关联账单，该账单不会被删除。\n确定要删除选中的事项吗？")), options);
    if (answer != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    try {
        SqlArgs args;
        const QString condition = shoppingIdCondition(ids, args);
        // Touches the shopping table alone, which keeps the dialog's word that linked bills stay.
        dbInstance().database().execute(QStringLiteral("DELETE FROM shopping WHERE ") + condition, args);
        announceShopping();
    } catch (const std::exception &error) {
        logError(QStringLiteral("删除购物事项"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ShoppingController::migrateShoppingsGroup(QList<qint64> ids, QWidget *context)
{
    if (ids.isEmpty()) {
        showToast(translate(QStringLiteral("请选择事项")));
        co_return false;
    }
    const std::optional<ShoppingGroup> chosen = co_await chooseGroup(context, std::nullopt, std::nullopt);
    if (!chosen) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return false;
    }
    try {
        // Passes cmgid on as the chosen group holds it; rows with a null cmgid are the ones the
        // default tab lists.
        updateShoppingRows(ids, QStringLiteral("cmgid=?"), {SqlValue(chosen->group().cmgid)});
    } catch (const std::exception &error) {
        logError(QStringLiteral("迁移购物事项"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return false;
    }
    showToast(translate(QStringLiteral("迁移完成")));
    co_return true;
}

// Asks nothing and so needs no coroutine; the outcome is reported by toast alone, not to the
// caller.
void ShoppingController::changeShoppingsHigh(const QList<qint64> &ids, qint64 high)
{
    if (ids.isEmpty()) {
        showToast(translate(QStringLiteral("请选择事项")));
        return;
    }
    try {
        updateShoppingRows(ids, QStringLiteral("high=?"), {SqlValue(high)});
    } catch (const std::exception &error) {
        logError(QStringLiteral("修改购物事项优先级"), error);
        showToast(translate(QStringLiteral("操作失败")));
        return;
    }
    showToast(translate(QStringLiteral("优先级已修改")));
}
