#pragma once

#include "common/observable.h"
#include "common/timer_source.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class TextController;

// One entry of a filter menu: the type or book it stands for, its
// sub-entries and its tick. Copies share the tick, so a view holding a copy
// of the menu sees the ticks the controller sets.
template<class T> struct BillFilterBeanMenu
{
    T bean;
    QList<BillFilterBeanMenu<T>> children;
    std::shared_ptr<Observable<bool>> checked = std::make_shared<Observable<bool>>(false);
};

using BillTypeFilterMenu = BillFilterBeanMenu<BillTypeBean>;
using BillBookFilterMenu = BillFilterBeanMenu<BillBookBean>;

// The filter state behind the statistics page's filter shell: every chosen
// dimension as an observable value, the type menu (five kind buckets over
// the current book's types) and the book menu. It holds values only and
// never queries bills. Time ranges are half-open: the start is the first
// instant of its day, the end the first instant of the day after the last
// day, so no bill of the last day's final second falls out.
class BillFilterUiController : public PageController
{
    Q_OBJECT
public:
    BillFilterUiController();
    ~BillFilterUiController() override;

    static constexpr int kSearchDebounceMs = 500;

    Observable<BillBookBean> book;
    Observable<QList<BillTypeBean>> filterBillTypeCheckedItems;
    QList<BillTypeFilterMenu> billTypeMenuData;
    QList<BillBookFilterMenu> billBookMenuData;
    Observable<std::optional<QDateTime>> filterStartTime;
    Observable<std::optional<QDateTime>> filterEndTime;
    Observable<QList<qint64>> filterBillBook;
    Observable<QList<qint64>> filterCids;
    Observable<QList<qint64>> filterTagIds;
    Observable<QList<qint64>> filterMemberIds;
    Observable<QList<qint64>> filterPayerMids;
    Observable<QList<qint64>> filterContactIds;
    Observable<QList<qint64>> filterMerchantIds;
    Observable<std::optional<bool>> filterExcludeBudget;
    Observable<QList<qint64>> filterPayStates;
    Observable<QString> searchKey;
    TextController *searchBarTextController() const { return searchBarTextController_.get(); }
    // Installed by the filter shell; runs 500 ms after the last change of
    // the search key.
    std::function<void()> onSearchKeyDebounced;

    // ---- type menu and checked types ----
    BillTypeFilterMenu getMenu(int income, const QString &name) const;
    void resetBillTypeFilter();
    void updateBillTypesByTids(const QList<qint64> &tids);
    void applyIncomeBucketTypes(const QList<int> &kinds);
    void removeFilterBillTypeItem(const BillTypeBean &type);
    void updateFilterBillTypeMenuItemState(const BillTypeBean &type);
    void removeFilterBillTypeFullFamily(const BillTypeBean &parent);

    // ---- books ----
    void updateBillBooks();
    void clearBillBookFilter();
    void removeFilterBillBook(qint64 bid);
    void applyBillBooksFromBids(const std::optional<QList<qint64>> &bids);

    // ---- time range ----
    // Both bounds given: [start of the start's day, start of the day after
    // the end's day). Otherwise both are stored as given (none clears).
    void updateFilterTimeRange(const std::optional<QDateTime> &start = std::nullopt,
                               const std::optional<QDateTime> &end = std::nullopt);
    // The last day a half-open end covers (the day before the instant).
    static QDate lastDayOf(const QDateTime &exclusiveEnd);

    // ---- id lists, flags and search; each notifies even unchanged ----
    void updateCashFilters(const QList<qint64> &ids) { filterCids.replace(ids); }
    void updateTagFilters(const QList<qint64> &ids) { filterTagIds.replace(ids); }
    void updateMemberFilters(const QList<qint64> &ids) { filterMemberIds.replace(ids); }
    void updatePayerFilters(const QList<qint64> &ids) { filterPayerMids.replace(ids); }
    void updateContactFilters(const QList<qint64> &ids) { filterContactIds.replace(ids); }
    void updateMerchantFilters(const QList<qint64> &ids) { filterMerchantIds.replace(ids); }
    void clearCashFilter() { updateCashFilters({}); }
    void clearTagFilter() { updateTagFilters({}); }
    void clearMemberFilter() { updateMemberFilters({}); }
    void clearPayerFilter() { updatePayerFilters({}); }
    void clearContactFilter() { updateContactFilters({}); }
    void clearMerchantFilter() { updateMerchantFilters({}); }
    void updateBnpl(const QList<qint64> &states) { filterPayStates.replace(states); }
    void clearPayStateFilter() { updateBnpl({}); }
    void updateExcludeBudget(std::optional<bool> value) { filterExcludeBudget.replace(value); }
    void clearExcludeBudgetFilter() { updateExcludeBudget(std::nullopt); }
    void updateSearchKey(const QString &text) { searchKey.set(text); }
    // Removes the first occurrence of `id` from `list` and notifies.
    static void removeFirst(Observable<QList<qint64>> &list, qint64 id);
    void resetAllFiltersUiOnly();

    // ---- queries ----
    bool enableBillType() const { return !filterBillTypeCheckedItems.get().isEmpty(); }
    bool enableTimeRange() const { return filterStartTime.get() || filterEndTime.get(); }
    bool enableBillBook() const { return !filterBillBook.get().isEmpty(); }
    bool enableCash() const { return !filterCids.get().isEmpty(); }
    bool enableTag() const { return !filterTagIds.get().isEmpty(); }
    bool enableMember() const { return !filterMemberIds.get().isEmpty(); }
    bool enablePayer() const { return !filterPayerMids.get().isEmpty(); }
    bool enableContact() const { return !filterContactIds.get().isEmpty(); }
    bool enableMerchant() const { return !filterMerchantIds.get().isEmpty(); }
    bool enableExcludeBudget() const { return filterExcludeBudget.get().has_value(); }
    bool enableBnpl() const { return !filterPayStates.get().isEmpty(); }
    // Index for index with their id lists; none for 0 and for ids without a
    // record (accounts give the "?" placeholder instead).
    QList<std::optional<CashBean>> selectedCashes() const;
    QList<std::optional<TagBean>> selectedTags() const;
    QList<std::optional<MemberBean>> selectedMembers() const;
    QList<std::optional<MemberBean>> selectedPayers() const;
    QList<std::optional<CommonGroupBean>> selectedContacts() const;
    QList<std::optional<CommonGroupBean>> selectedMerchants() const;
    // Parents whose non-deleted sub-types are all checked: shown as one chip.
    QSet<qint64> collapsedBillTypeParentTidsForDisplay() const;
    int filterBillTypeDisplayChipCount() const;

    // The kind text of the buckets, untranslated ("" for an unknown kind).
    static QString kindText(int income);

protected:
    void onInit() override;
    void onClose() override;

private:
    void rebuildBillTypeMenusByCurrentBook();
    void clearAllBillTypeMenuChecks();
    void restartSearchDebounce();

    std::unique_ptr<TextController> searchBarTextController_;
    TimerSource::Id searchTimer_ = 0;
    bool searchWorkerStarted_ = false;
};
