/*
 * Derives changed copies of a bill filter and tells whether a filter may span several books.
 * copyWith copies the whole filter, gives each list its own storage and lays the given changes
 * over it.
 */
#include "core/beans/bill_query_filter.h"

namespace {

// A list of its own, so that the two filters never change each other's.
QList<qint64> ownList(const std::optional<QList<qint64>> &given, const QList<qint64> &old)
{
    QList<qint64> list = given ? *given : old;
    // QList shares its storage on copying until one side writes; detaching separates the two at
    // once.
    list.detach();
    return list;
}

} // namespace

BillQueryFilter BillQueryFilter::copyWith(const Changes &changes) const
{
    BillQueryFilter copy = *this;
    copy.excludeRids.detach();
    copy.bids.detach();
    copy.cids.detach();
    copy.contactIds.detach();
    copy.incomes.detach();
    copy.chartIncomeList = changes.chartIncomeList.value_or(chartIncomeList);
    copy.includeSubType = changes.includeSubType.value_or(includeSubType);
    if (changes.income)
        copy.income = changes.income;
    copy.memberIds = ownList(changes.memberIds, memberIds);
    copy.merchantIds = ownList(changes.merchantIds, merchantIds);
    copy.payerMids = ownList(changes.payerMids, payerMids);
    copy.range = changes.range.value_or(range);
    copy.tagIds = ownList(changes.tagIds, tagIds);
    copy.tids = ownList(changes.tids, tids);
    return copy;
}

bool BillQueryFilter::multiBook() const
{
    // The size is tested first, so first() never meets an empty list. {} and {0} give true, {5}
    // false, {3, 5} true.
    return bids.size() != 1 || bids.first() == 0;
}
