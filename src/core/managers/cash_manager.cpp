#include "core/managers/cash_manager.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include "core/db/app_database.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/cash_group_dao.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"

#include <algorithm>
#include <set>

namespace {

// First of `items` whose `key` equals `value`.
template<class T, class K, class V>
std::optional<T> firstWith(const QList<T> &items, std::optional<K> T::*key, const V &value)
{
    for (const T &item : items) {
        if (item.*key == value)
            return item;
    }
    return std::nullopt;
}

// Whether the records lie in more than one book, no book counting as one;
// never while there are fewer than two local books.
template<class T> bool spreadOverBooks(const QList<T> &records)
{
    if (BookManager::instance().localBooks().size() < 2)
        return false;
    std::set<std::optional<qint64>> bids;
    for (const T &record : records)
        bids.insert(record.bid);
    return bids.size() > 1;
}

} // namespace

CashManager &CashManager::instance()
{
    static CashManager manager;
    return manager;
}

QCoro::Task<> CashManager::init()
{
    cashesSubscription_.cancel();
    groupsSubscription_.cancel();
    loansSubscription_.cancel();
    fixedDepositsSubscription_.cancel();
    AppDatabase &database = dbInstance();
    cashesSubscription_.follow(database.dao<CashDao>().findAllCashAsStream(),
                               [this](const QList<CashBean> &cashes) { cashes_.set(cashes); });
    groupsSubscription_.follow(database.dao<CashGroupDao>().all(),
                               [this](const QList<CashGroupBean> &groups) { groups_.set(groups); });
    loansSubscription_.follow(database.dao<LoanDao>().findLoanAsStream(),
                              [this](const QList<LoanBean> &loans) { loans_.set(loans); });
    fixedDepositsSubscription_.follow(database.dao<RecycleBillDao>().streamOfFixedDeposits(),
                                      [this](const QList<RecycleBillBean> &deposits) { fixedDeposits_.set(deposits); });
    co_return;
}

std::optional<CashBean> CashManager::cashOfOrNull(std::optional<qint64> cid) const
{
    if (!cid)
        return std::nullopt;
    return firstWith(cashes(), &CashBean::cid, *cid);
}

std::optional<CashBean> CashManager::cashOfSCid(const QString &sCid) const
{
    return firstWith(cashes(), &CashBean::sCid, sCid);
}

bool CashManager::isMultiAssets() const
{
    const BookManager &books = BookManager::instance();
    const bool someAccountBound
        = std::any_of(cashes().cbegin(), cashes().cend(), [](const CashBean &cash) { return cash.bid.has_value(); });
    if (someAccountBound && books.localBooks().size() >= 2)
        return true;
    return !books.shareBooks().isEmpty();
}

bool CashManager::isLocalMultiAssets() const
{
    QList<CashBean> local;
    for (const CashBean &cash : cashes()) {
        if (!cash.isShare())
            local.append(cash);
    }
    return spreadOverBooks(local);
}

bool CashManager::isMultiLoan() const
{
    return spreadOverBooks(loans());
}

CashBean CashManager::cashOf(qint64 cid, std::optional<CashBean> orElse) const
{
    if (std::optional<CashBean> cash = cashOfOrNull(cid))
        return *cash;
    if (orElse)
        return *orElse;
    CashBean placeholder;
    placeholder.name = QStringLiteral("?");
    placeholder.ctid = 1;
    placeholder.excludeBudget = false;
    return placeholder;
}

std::optional<LoanBean> CashManager::loanOf(qint64 lid) const
{
    return firstWith(loans(), &LoanBean::lid, lid);
}

std::unique_ptr<WatchedQuery<std::optional<LoanBean>>> CashManager::findLoanWithLid(qint64 lid) const
{
    return dbInstance().dao<LoanDao>().findLoanWithLidAsStream(lid);
}

std::optional<RecycleBillBean> CashManager::fixedDepositOf(qint64 rbid) const
{
    return firstWith(fixedDeposits(), &RecycleBillBean::rbid, rbid);
}
