#include "core/managers/cash_manager.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/file_logger.h"
#include "common/keyed_timers.h"
#include "core/core_settings.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/cash_group_dao.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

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

namespace {

// The currency list is warmed in the background; nobody waits for it, so its
// failure is only logged.
QCoro::Task<> warmCurrencyList(CashManager *manager)
{
    try {
        co_await manager->currencyList(std::nullopt, false);
    } catch (const std::exception &error) {
        logError(QStringLiteral("currencyList"), error);
    }
}

// Entries of the device store that older versions kept and nothing reads.
void removeLegacyEntries()
{
    KeyValueStore &store = KeyValueStore::instance();
    if (store.hasData(QStringLiteral("kStorageCashTypes"))) {
        store.remove(QStringLiteral("kStorageCashTypes"));
        store.remove(QStringLiteral("kStorageCashTypesRefresh"));
    }
    if (store.hasData(QStringLiteral("kStorageBanks"))) {
        store.remove(QStringLiteral("kStorageBanks"));
        store.remove(QStringLiteral("kStorageBankRefresh"));
    }
}

// Tables whose changes move balances and reach the manager through no live
// query of its own.
bool changesBalances(const QString &table)
{
    return table == QLatin1String("common_group") || table == QLatin1String("assets")
        || table == QLatin1String("installment");
}

// A switch that has no row or a NULL value counts as on.
bool switchValue(const std::optional<QString> &stored)
{
    return !stored || KVManager::isTrueText(*stored);
}

} // namespace

CashManager::CashManager()
{
    // Listened to directly: the shared records never outlive the list.
    cashes_.listen(&cashes_, [this](const QList<CashBean> &) { sharedCashes_.clear(); });
    if (coreSettings().currencyEnable())
        warmCurrencyList(this);
    removeLegacyEntries();
}

void CashManager::replaceCashes(QList<CashBean> cashes)
{
    // Until the next pass, an account shows the bill total it had, so its
    // balance never drops to the bare initial amount.
    QHash<qint64, double> totals;
    for (const CashBean &cash : cashes_.get()) {
        if (cash.cid)
            totals.insert(*cash.cid, cash.billTotal);
    }
    for (CashBean &cash : cashes)
        cash.billTotal = cash.cid ? totals.value(*cash.cid, 0.0) : 0.0;
    cashes_.set(std::move(cashes));
}

void CashManager::followSwitch(QuerySubscription &subscription, Observable<bool> &mirror, const QString &key)
{
    subscription.cancel();
    mirror.set(KVManager::instance().read<bool>(key).value_or(true));
    // The emitted text itself, not the key-value map, which may take the
    // same change only after this listener.
    subscription.follow(KVManager::instance().readStream(key),
                        [&mirror](const std::optional<QString> &stored) { mirror.set(switchValue(stored)); });
}

void CashManager::dispose()
{
    cashesSubscription_.cancel();
    groupsSubscription_.cancel();
    loansSubscription_.cancel();
    fixedDepositsSubscription_.cancel();
    goldSwitchSubscription_.cancel();
    depositSwitchSubscription_.cancel();
    loanSwitchSubscription_.cancel();
    reimbursementSwitchSubscription_.cancel();
    // The bill events outlive the database: left subscribed, the writes to
    // the next one would run passes (each reloading every bill list) before
    // anything started on it.
    AppEventBus::instance().cancel(billEventSubscription_);
    billEventSubscription_ = 0;
    QObject::disconnect(tableChangeConnection_);
    KeyedTimers::cancel(QStringLiteral("loadCashs"));
    // The kept totals and counting switches are of this file: none holds
    // for the next one, whose own switches the next start reads.
    for (Observable<bool> *counting : {&goldStat_, &fixedDepositReckon_, &loanReckon_, &unbaoxiaoReckonToCash_})
        counting->set(true);
    readAllBills_ = true;
    changedRids_.clear();
}

QCoro::Task<> CashManager::init()
{
    dispose();

    AppDatabase &database = dbInstance();
    cashesSubscription_.follow(database.dao<CashDao>().findAllCashAsStream(), [this](const QList<CashBean> &cashes) {
        replaceCashes(cashes);
        debounceLoad();
    });
    groupsSubscription_.follow(database.dao<CashGroupDao>().all(),
                               [this](const QList<CashGroupBean> &groups) { groups_.set(groups); });
    loansSubscription_.follow(database.dao<LoanDao>().findLoanAsStream(), [this](const QList<LoanBean> &loans) {
        loans_.set(loans);
        debounceLoad();
    });
    billEventSubscription_
        = AppEventBus::instance().listen<EventBill>(nullptr, [this](const EventBill &event) { onBillEvent(event); });
    tableChangeConnection_
        = QObject::connect(&database.changeListener(), &ChangeStream::tableChanged, [this](const QString &table) {
              logInfo(table, QStringLiteral("backup_sync"));
              if (changesBalances(table))
                  debounceLoad();
          });
    fixedDepositsSubscription_.follow(database.dao<RecycleBillDao>().streamOfFixedDeposits(),
                                      [this](const QList<RecycleBillBean> &deposits) {
                                          fixedDeposits_.set(deposits);
                                          debounceLoad();
                                      });

    const nlohmann::ordered_json storedPrice = KeyValueStore::instance().read(QStringLiteral("kStorageGoldPrice"));
    goldPrice_.set(storedPrice.is_number() ? storedPrice.get<double>() : 0.0);
    refreshGoldPrice();

    followSwitch(goldSwitchSubscription_, goldStat_, QStringLiteral("kv_gold_stat"));
    followSwitch(depositSwitchSubscription_, fixedDepositReckon_, QStringLiteral("kv_fixed_deposit_reckon"));
    followSwitch(loanSwitchSubscription_, loanReckon_, QStringLiteral("kv_loan_reckon"));
    followSwitch(reimbursementSwitchSubscription_, unbaoxiaoReckonToCash_,
                 QStringLiteral("kv_unbaoxiao_reckon_to_cash"));
    debounceLoad();
    // The streams above deliver their first rows through the event loop, in
    // the order they were followed; this call comes after all of them. The
    // first pass needs no quiet to wait for, so it starts right then instead
    // of after the debounce: the overview's first balances come 300 ms sooner.
    QMetaObject::invokeMethod(
        &database.changeListener(), [this] { loadPendingNow(); }, Qt::QueuedConnection);
    co_return;
}

QCoro::Task<> CashManager::reload()
{
    AppDatabase &database = dbInstance();
    groups_.set(database.dao<CashGroupDao>().allNow());
    replaceCashes(database.dao<CashDao>().findAllCash());
    debounceLoad();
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

std::shared_ptr<const CashBean> CashManager::sharedCashOf(qint64 cid) const
{
    auto found = sharedCashes_.constFind(cid);
    if (found == sharedCashes_.cend())
        found = sharedCashes_.insert(cid, std::make_shared<const CashBean>(cashOf(cid)));
    return *found;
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
