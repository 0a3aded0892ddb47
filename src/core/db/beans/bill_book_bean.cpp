/*
 * Works out what a book offers from its own columns and the cached accounts, bill types and books.
 * Account and type lookups first try what belongs to the book, then widen to a shared pool only
 * when the book is local; a shared book may end up with an empty list. The month's start day and
 * the home card layout are kept as text in `extend2` and `extend1`, parsed at each read, and the
 * setters change only this object.
 */
#include "core/db/beans/bill_book_bean.h"

#include "common/errors.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/beans/ledger_json.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"

#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Ids of the cached accounts that pass `keep`, each once, in cache order.
template<typename Keep> QList<qint64> accountIds(Keep keep)
{
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const CashBean &cash : CashManager::instance().cashes()) {
        // Accounts without an id are skipped, since callers use the result purely as ids.
        if (cash.cid && keep(cash) && !seen.contains(*cash.cid)) {
            seen.insert(*cash.cid);
            ids.append(*cash.cid);
        }
    }
    return ids;
}

} // namespace

QList<qint64> BillBookBean::cids() const
{
    // An unset `bid` does not equal 0, so it passes on to the check below instead of matching the
    // all-books case.
    if (!CashManager::instance().isMultiAssets() || bid == 0)
        return accountIds([](const CashBean &) { return true; });
    const auto ofNoBook = [](const CashBean &cash) { return !cash.bid.has_value(); };
    if (!bid)
        return accountIds(ofNoBook);
    const auto ofThisBook = [this](const CashBean &cash) { return cash.bid == bid; };
    const QList<qint64> own = accountIds(ofThisBook);
    // A shared book stops here with an empty list, so accounts of no book never show up in it.
    if (own.isEmpty() && !isShare())
        return accountIds(ofNoBook);
    return own;
}

QList<CashBean> BillBookBean::cashs() const
{
    const QList<qint64> usable = cids();
    QList<CashBean> result;
    for (const CashBean &cash : CashManager::instance().cashes()) {
        if (cash.cid && usable.contains(*cash.cid))
            result.append(cash);
    }
    return result;
}

QList<BillTypeBean> BillBookBean::ownTypes(std::optional<qint64> income) const
{
    QList<BillTypeBean> result;
    const BillTypeManager &manager = BillTypeManager::instance();
    for (const qint64 id : JsonKinds::idList(types)) {
        BillTypeBean type = manager.typeOfTid(id).copy();
        if (type.del || type.tid.value_or(0) == 0 || (income && type.income != income))
            continue;
        result.append(std::move(type));
    }
    return result;
}

QList<BillTypeBean> BillBookBean::typesOrAll(std::optional<qint64> income) const
{
    QList<BillTypeBean> own = ownTypes(income);
    // The fallback is decided per kind: a local book listing only expense types gets those for
    // kind 2, but every useful local type for kind 1.
    if (!own.isEmpty() || isShare())
        return own;
    return BillTypeManager::instance().usefulLocalTypes(income);
}

QList<BillTypeBean> BillBookBean::allTypesOrAll() const
{
    return typesOrAll(std::nullopt);
}

QList<BillTypeBean> BillBookBean::payoutTypesOrAll() const
{
    return typesOrAll(2);
}

QList<BillTypeBean> BillBookBean::incomeTypesOrAll() const
{
    return typesOrAll(1);
}

int BillBookBean::startDay() const
{
    if (bid == 0) {
        const QList<BillBookBean> &books = BookManager::instance().books();
        // The books' own days: a cached entry of id 0 must not ask the cache again.
        const auto dayOf = [](const BillBookBean &book) { return book.ownStartDay(); };
        if (!books.isEmpty()) {
            // Days 5, 5, 5 give 5; with 5, 5, 1 the books disagree and this entry's own day is
            // used.
            const int first = dayOf(books.first());
            if (std::all_of(books.cbegin(), books.cend(),
                            [&](const BillBookBean &book) { return dayOf(book) == first; }))
                return first;
        }
    }
    return ownStartDay();
}

int BillBookBean::ownStartDay() const
{
    bool ok = false;
    // An unset column reads as day 1, " 15.9 " as 15 and "abc" as 1.
    const double day = extend2.value_or(QStringLiteral("1")).trimmed().toDouble(&ok);
    // A day beyond the integer range is as unreadable as text.
    if (!ok || !std::isfinite(day) || std::abs(day) >= double(std::numeric_limits<int>::max()))
        return 1;
    // The range check above must come first, because converting an out-of-range double to int is
    // undefined.
    return int(std::trunc(day));
}

void BillBookBean::setStartDay(int day)
{
    extend2 = QString::number(day);
}

std::optional<QList<HomeCardBean>> BillBookBean::cards() const
{
    return HomeCardBean::layoutFromText(extend1);
}

void BillBookBean::setCards(const std::optional<QList<HomeCardBean>> &cards)
{
    // No list and an empty list differ: the first clears the column, the second stores an empty
    // JSON array.
    if (!cards) {
        extend1.reset();
        return;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const HomeCardBean &card : *cards)
        list.push_back(card.toJson());
    extend1 = LedgerJson::compactText(list);
}
