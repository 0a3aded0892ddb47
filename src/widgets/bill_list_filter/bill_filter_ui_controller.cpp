/*
 * Holds the state behind a bill list's filters: checked types, books, time range, id lists and the
 * search text, most of it in observables that the UI can watch. Two menu trees carry their own
 * check marks beside the filter lists, so a method that changes one side usually brings the other
 * in line. The chosen books decide which book the type menu is built from, so the book list has to
 * be set before that menu is rebuilt. onInit must run first, since it fills the menus and connects
 * the search text to a debounce timer; onClose undoes that connection. No bills are queried here.
 */
#include "widgets/bill_list_filter/bill_filter_ui_controller.h"

#include "common/translation_service.h"
#include "core/db/beans/choose_type.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/text_controller.h"

#include <chrono>

namespace {

// A missing, zero or negative father id means top level. An item that stands for a whole kind has
// no tid but passes too, so callers that need a real type test tid first.
bool isFilterParentType(const BillTypeBean &type)
{
    return type.fatherTid.value_or(0) < 1;
}

// Once this returns true, both tid and fatherTid hold a value and can be dereferenced.
bool isFilterChildType(const BillTypeBean &type)
{
    return type.tid && type.fatherTid.value_or(0) > 0;
}

// Walks bucket, parent and child depth first, passing the level as 0, 1 or 2. Entries come by
// reference, so the visitor can change them in place.
template<class F> void forEachFilterTypeEntry(QList<BillTypeFilterMenu> &menu, F visit)
{
    for (BillTypeFilterMenu &bucket : menu) {
        visit(bucket, 0);
        for (BillTypeFilterMenu &parent : bucket.children) {
            visit(parent, 1);
            for (BillTypeFilterMenu &child : parent.children)
                visit(child, 2);
        }
    }
}

// Id 0 is the "none" choice of a filter, not a stored member, so it gives an empty value without
// asking the manager.
std::optional<MemberBean> filterMemberOrNone(qint64 mid)
{
    if (mid == 0)
        return std::nullopt;
    return MemberManager::instance().memberOf(mid);
}

std::optional<CommonGroupBean> filterGroupOrNone(qint64 cmgid)
{
    if (cmgid == 0)
        return std::nullopt;
    return CommonGroupManager::instance().groupOf(cmgid);
}

} // namespace

BillFilterUiController::BillFilterUiController() = default;

// Covers destruction without a prior onClose, when a debounce may still be waiting.
BillFilterUiController::~BillFilterUiController()
{
    if (searchTimer_)
        TimerSource::current().cancel(searchTimer_);
}

void BillFilterUiController::onInit()
{
    book.replace(BookManager::instance().bookOf(0));
    filterBillTypeCheckedItems.replace({});
    filterBillBook.replace({});
    rebuildBillTypeMenusByCurrentBook();
    billBookMenuData.clear();
    // The book menu is filled here alone; later methods only change its check marks.
    for (const BillBookBean &entry : ChooseTypeExt::books(ChooseType::allAll))
        billBookMenuData.append(BillBookFilterMenu {entry, {}});
    filterStartTime.replace(std::nullopt);
    filterEndTime.replace(std::nullopt);
    filterCids.replace({});
    filterTagIds.replace({});
    filterMemberIds.replace({});
    filterPayerMids.replace({});
    filterContactIds.replace({});
    filterMerchantIds.replace({});
    filterPayStates.replace({});
    filterExcludeBudget.replace(std::nullopt);
    searchKey.replace(QString());
    searchBarTextController_ = std::make_unique<TextController>();
    // The flag keeps a second onInit from connecting twice, which would restart the timer twice
    // per change. On the first run the connection is made after searchKey is emptied, so that
    // reset starts no debounce.
    if (!searchWorkerStarted_) {
        searchWorkerStarted_ = true;
        connect(&searchKey, &ObservableBase::changed, this, &BillFilterUiController::restartSearchDebounce);
    }
}

// Drops a waiting search, so its callback will not run, and clears the flag so that a later onInit
// connects again.
void BillFilterUiController::onClose()
{
    if (searchTimer_) {
        TimerSource::current().cancel(searchTimer_);
        searchTimer_ = 0;
    }
    disconnect(&searchKey, nullptr, this, nullptr);
    searchWorkerStarted_ = false;
}

// At most one timer waits at a time: each change of the text cancels the last one and starts the
// full delay anew, so a burst of typing ends in one callback.
void BillFilterUiController::restartSearchDebounce()
{
    TimerSource &timers = TimerSource::current();
    if (searchTimer_)
        timers.cancel(searchTimer_);
    searchTimer_ = timers.start(std::chrono::milliseconds(kSearchDebounceMs), this, [this] {
        // Zero means no timer is waiting. It is reset before the callback, so a callback that
        // changes the search text does not cancel a timer that has already fired.
        searchTimer_ = 0;
        if (onSearchKeyDebounced)
            onSearchKeyDebounced();
    });
}

QString BillFilterUiController::kindText(int income)
{
    return BillKind::name(income);
}

// Builds one kind's bucket from the current book's types, two levels deep. For kinds other than 1
// and 2 the bucket has no children and can only be checked as a whole.
BillTypeFilterMenu BillFilterUiController::getMenu(int income, const QString &name) const
{
    BillTypeFilterMenu bucket;
    bucket.bean.name = name;
    bucket.bean.income = income;
    if (income != 1 && income != 2)
        return bucket;
    QList<BillTypeBean> kept;
    for (const BillTypeBean &type : book.get().allTypesOrAll()) {
        if (type.income.value_or(0) == income)
            kept.append(type);
    }
    QSet<qint64> keptTids;
    for (const BillTypeBean &type : std::as_const(kept)) {
        if (type.tid)
            keptTids.insert(*type.tid);
    }
    for (const BillTypeBean &type : std::as_const(kept)) {
        // A sub-type whose parent is not among the kept types stands on its
        // own, as a parent.
        const bool topLevel = isFilterParentType(type) || !keptTids.contains(*type.fatherTid);
        if (!topLevel)
            continue;
        BillTypeFilterMenu parent;
        parent.bean = type;
        for (const BillTypeBean &child : std::as_const(kept)) {
            // The tid test matters because two empty optionals compare equal: without it, a type
            // with no tid would adopt all types that have no father. The last test keeps a type
            // from being its own child.
            if (type.tid && child.fatherTid == type.tid && child.tid != type.tid)
                parent.children.append(BillTypeFilterMenu {child, {}});
        }
        bucket.children.append(parent);
    }
    return bucket;
}

// Exactly one chosen book supplies the types: {7} uses book 7 if it exists, while {} and {7, 9}
// fall back to bookOf(0). The old menu entries are discarded with their check marks, but
// filterBillTypeCheckedItems is left alone.
void BillFilterUiController::rebuildBillTypeMenusByCurrentBook()
{
    BookManager &books = BookManager::instance();
    const QList<qint64> &chosen = filterBillBook.get();
    std::optional<BillBookBean> current;
    if (chosen.size() == 1)
        current = books.bookOfOrNull(chosen.first());
    book.replace(current ? *current : books.bookOf(0));
    billTypeMenuData.clear();
    for (const int kind : {1, 2, 5, 3, 4})
        billTypeMenuData.append(getMenu(kind, kindText(kind)));
}

void BillFilterUiController::clearAllBillTypeMenuChecks()
{
    forEachFilterTypeEntry(billTypeMenuData, [](BillTypeFilterMenu &entry, int) { entry.checked->set(false); });
}

void BillFilterUiController::resetBillTypeFilter()
{
    clearAllBillTypeMenuChecks();
    filterBillTypeCheckedItems.replace({});
}

// Sets the checked types from ids, keeping their order and dropping repeats. An id the manager
// does not know gives no type.
void BillFilterUiController::updateBillTypesByTids(const QList<qint64> &tids)
{
    QList<qint64> unique;
    for (const qint64 tid : tids) {
        if (!unique.contains(tid))
            unique.append(tid);
    }
    QList<BillTypeBean> types;
    for (const qint64 tid : std::as_const(unique)) {
        if (const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(tid))
            types.append(*type);
    }
    const QSet<qint64> set(unique.cbegin(), unique.cend());
    for (BillTypeFilterMenu &bucket : billTypeMenuData) {
        // A bucket without children has no tid to match, so its mark is cleared; the marks of
        // buckets with children are not touched here.
        if (bucket.children.isEmpty()) {
            bucket.checked->set(false);
            continue;
        }
        for (BillTypeFilterMenu &parent : bucket.children) {
            parent.checked->set(parent.bean.tid && set.contains(*parent.bean.tid));
            for (BillTypeFilterMenu &child : parent.children)
                child.checked->set(child.bean.tid && set.contains(*child.bean.tid));
        }
    }
    filterBillTypeCheckedItems.replace(types);
}

// Adds a whole kind as an item that has an income but no tid. Kinds already present this way are
// skipped: with 3 in the list, {3, 4, 4} adds only 4.
void BillFilterUiController::applyIncomeBucketTypes(const QList<int> &kinds)
{
    if (kinds.isEmpty())
        return;
    QList<int> ordered;
    for (const int kind : kinds) {
        if (!ordered.contains(kind))
            ordered.append(kind);
    }
    for (const int kind : std::as_const(ordered)) {
        QList<BillTypeBean> items = filterBillTypeCheckedItems.get();
        const bool present = std::any_of(items.cbegin(), items.cend(), [kind](const BillTypeBean &item) {
            return !item.tid && item.income.value_or(0) == kind;
        });
        if (present)
            continue;
        BillTypeBean bucket;
        bucket.income = kind;
        bucket.name = translate(kindText(kind));
        items.append(bucket);
        filterBillTypeCheckedItems.replace(items);
    }
    filterBillTypeCheckedItems.refresh();
}

void BillFilterUiController::removeFilterBillTypeItem(const BillTypeBean &type)
{
    QList<BillTypeBean> items = filterBillTypeCheckedItems.get();
    // A type with a tid is matched by it; one without stands for a whole kind and is matched by
    // income, so removing the kind leaves its single types in place.
    items.removeIf([&type](const BillTypeBean &item) {
        if (type.tid)
            return item.tid == type.tid;
        return !item.tid && item.income == type.income;
    });
    filterBillTypeCheckedItems.replace(items);
    updateFilterBillTypeMenuItemState(type);
}

void BillFilterUiController::updateFilterBillTypeMenuItemState(const BillTypeBean &type)
{
    forEachFilterTypeEntry(billTypeMenuData, [&type](BillTypeFilterMenu &entry, int level) {
        if (level == 0) {
            // Only buckets answer to an item without a tid, and only parents and children to one
            // with a tid.
            if (!type.tid && entry.bean.income == type.income)
                entry.checked->set(false);
        } else if (type.tid && entry.bean.tid == type.tid) {
            entry.checked->set(false);
        }
    });
}

void BillFilterUiController::removeFilterBillTypeFullFamily(const BillTypeBean &parent)
{
    if (!parent.tid)
        return;
    // The family is gathered first because each removal replaces the list being read. It holds the
    // parent, if checked, and its checked children.
    QList<BillTypeBean> family;
    for (const BillTypeBean &item : filterBillTypeCheckedItems.get()) {
        const qint64 father = item.fatherTid.value_or(0);
        if (item.tid == parent.tid || (father > 0 && father == *parent.tid))
            family.append(item);
    }
    for (const BillTypeBean &item : std::as_const(family))
        removeFilterBillTypeItem(item);
}

// The check marks are the source here: the ids are read from them in menu order, and a book
// without a bid counts as 0.
void BillFilterUiController::updateBillBooks()
{
    QList<qint64> bids;
    for (const BillBookFilterMenu &entry : std::as_const(billBookMenuData)) {
        if (entry.checked->get())
            bids.append(entry.bean.bid.value_or(0));
    }
    filterBillBook.replace(bids);
    rebuildBillTypeMenusByCurrentBook();
}

void BillFilterUiController::clearBillBookFilter()
{
    for (const BillBookFilterMenu &entry : std::as_const(billBookMenuData))
        entry.checked->set(false);
    filterBillBook.replace({});
    rebuildBillTypeMenusByCurrentBook();
}

void BillFilterUiController::removeFilterBillBook(qint64 bid)
{
    QList<qint64> bids = filterBillBook.get();
    bids.removeOne(bid);
    for (const BillBookFilterMenu &entry : std::as_const(billBookMenuData)) {
        if (entry.bean.bid.value_or(0) == bid)
            entry.checked->set(false);
    }
    filterBillBook.replace(bids);
}

// Starts from no books, so a missing or empty list means no book filter. Ids without a menu entry
// are dropped: {5, 99} with only 5 in the menu gives {5}.
void BillFilterUiController::applyBillBooksFromBids(const std::optional<QList<qint64>> &bids)
{
    clearBillBookFilter();
    if (!bids || bids->isEmpty())
        return;
    for (const BillBookFilterMenu &entry : std::as_const(billBookMenuData)) {
        if (bids->contains(entry.bean.bid.value_or(0)))
            entry.checked->set(true);
    }
    updateBillBooks();
}

// With both bounds given, the end names a day that belongs to the range, and the stored end is
// exclusive: 15 January 10:00 to 31 January 18:00 becomes 15 January 00:00 to 1 February 00:00.
// Passing a stored end back in would therefore add a day; lastDayOf turns it into the last day
// first. If either bound is open, both are stored as given.
void BillFilterUiController::updateFilterTimeRange(const std::optional<QDateTime> &start,
                                                   const std::optional<QDateTime> &end)
{
    if (!start || !end) {
        filterStartTime.replace(start);
        filterEndTime.replace(end);
        return;
    }
    const QDate first = start->toLocalTime().date();
    const QDate last = end->toLocalTime().date();
    // The day after the last one starts the next period; a local midnight
    // from the calendar, not 24 hours on, so clock changes move nothing.
    filterStartTime.replace(first.startOfDay());
    filterEndTime.replace(last.addDays(1).startOfDay());
}

QDate BillFilterUiController::lastDayOf(const QDateTime &exclusiveEnd)
{
    // One millisecond before an exclusive end of 1 February 00:00 still falls on 31 January.
    return exclusiveEnd.addMSecs(-1).toLocalTime().date();
}

// Removes one occurrence at most; an id that is not in the list leaves its contents unchanged.
void BillFilterUiController::removeFirst(Observable<QList<qint64>> &list, qint64 id)
{
    QList<qint64> ids = list.get();
    ids.removeOne(id);
    list.replace(ids);
}

void BillFilterUiController::resetAllFiltersUiOnly()
{
    clearAllBillTypeMenuChecks();
    filterBillTypeCheckedItems.replace({});
    updateFilterTimeRange();
    for (const BillBookFilterMenu &entry : std::as_const(billBookMenuData))
        entry.checked->set(false);
    filterBillBook.replace({});
    // Has to follow the emptying of filterBillBook, which it reads to pick the book.
    rebuildBillTypeMenusByCurrentBook();
    clearCashFilter();
    clearTagFilter();
    clearMemberFilter();
    clearPayerFilter();
    clearContactFilter();
    clearMerchantFilter();
    clearExcludeBudgetFilter();
    clearPayStateFilter();
    searchKey.set(QString());
    // The text controller exists only after onInit.
    if (searchBarTextController_)
        searchBarTextController_->clear();
}

// The result matches the id list position by position; an empty entry stands for the "none"
// choice, id 0.
QList<std::optional<CashBean>> BillFilterUiController::selectedCashes() const
{
    QList<std::optional<CashBean>> result;
    for (const qint64 id : filterCids.get())
        result.append(id == 0 ? std::nullopt : std::optional<CashBean>(CashManager::instance().cashOf(id)));
    return result;
}

QList<std::optional<TagBean>> BillFilterUiController::selectedTags() const
{
    QList<std::optional<TagBean>> result;
    for (const qint64 id : filterTagIds.get())
        result.append(id == 0 ? std::nullopt : TagManager::instance().tagOf(id));
    return result;
}

QList<std::optional<MemberBean>> BillFilterUiController::selectedMembers() const
{
    QList<std::optional<MemberBean>> result;
    for (const qint64 id : filterMemberIds.get())
        result.append(filterMemberOrNone(id));
    return result;
}

QList<std::optional<MemberBean>> BillFilterUiController::selectedPayers() const
{
    QList<std::optional<MemberBean>> result;
    for (const qint64 id : filterPayerMids.get())
        result.append(filterMemberOrNone(id));
    return result;
}

QList<std::optional<CommonGroupBean>> BillFilterUiController::selectedContacts() const
{
    QList<std::optional<CommonGroupBean>> result;
    for (const qint64 id : filterContactIds.get())
        result.append(filterGroupOrNone(id));
    return result;
}

QList<std::optional<CommonGroupBean>> BillFilterUiController::selectedMerchants() const
{
    QList<std::optional<CommonGroupBean>> result;
    for (const qint64 id : filterMerchantIds.get())
        result.append(filterGroupOrNone(id));
    return result;
}

// A parent is collapsed when it and all its useful sub-types are checked, so that one chip can
// stand for the family. With parent 10 and sub-types 11 and 12, {10, 11, 12} gives {10}, while
// {10, 11} or {11, 12} gives nothing. Sub-types come from the manager, not from the menu.
QSet<qint64> BillFilterUiController::collapsedBillTypeParentTidsForDisplay() const
{
    QSet<qint64> checked;
    for (const BillTypeBean &item : filterBillTypeCheckedItems.get()) {
        if (item.tid)
            checked.insert(*item.tid);
    }
    QSet<qint64> collapsed;
    for (const BillTypeBean &item : filterBillTypeCheckedItems.get()) {
        if (!item.tid || !isFilterParentType(item))
            continue;
        const QList<BillTypeBean> subTypes = BillTypeManager::instance().usefulSubTypesOf(*item.tid);
        // Without this, all_of on an empty list would be true and a parent with no sub-types would
        // count as collapsed.
        if (subTypes.isEmpty())
            continue;
        const bool all = std::all_of(subTypes.cbegin(), subTypes.cend(), [&checked](const BillTypeBean &sub) {
            return sub.tid && checked.contains(*sub.tid);
        });
        if (all)
            collapsed.insert(*item.tid);
    }
    return collapsed;
}

// Children of a collapsed parent are not counted: in the example above, {10, 11, 12} counts as 1
// and {10, 11} as 2. An item for a whole kind counts as one.
int BillFilterUiController::filterBillTypeDisplayChipCount() const
{
    const QSet<qint64> collapsed = collapsedBillTypeParentTidsForDisplay();
    int count = 0;
    for (const BillTypeBean &item : filterBillTypeCheckedItems.get()) {
        if (isFilterChildType(item) && collapsed.contains(*item.fatherTid))
            continue;
        ++count;
    }
    return count;
}
