// The balance pass: every account balance and asset total, recomputed in SQL
// after the changes that can move them and published through the manager's
// observable values.

#include "core/managers/cash_manager.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/keyed_timers.h"
#include "core/beans/app_config.h"
#include "core/controllers/recycle_controller.h"
#include "core/core_settings.h"
#include "core/db/app_database.h"
#include "core/db/bill_account_sums.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/gold_price.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "core/managers/kv_manager.h"
#include "core/beans/others/currency_bean.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

constexpr double kMoneyEpsilon = 1e-10;

qint64 bookKey(const std::optional<qint64> &bid)
{
    return bid.value_or(0);
}

bool isVisible(const CashBean &cash)
{
    return cash.state != 1 && cash.state != 2;
}

double initialAmount(const CashBean &cash)
{
    return cash.isCredit ? cash.amount - cash.creditLimit.value_or(0.0) : cash.amount;
}

bool hasForeignCurrency(const CashBean &cash, const QString &base)
{
    return cash.currency && !cash.currency->isEmpty() && *cash.currency != base;
}

// Zero, positive and not-a-number balances count as assets, the rest as
// debts by their magnitude.
void addBalance(CashStatistics &statistics, double initial, double balance)
{
    statistics.initAmount += initial;
    if (balance >= 0 || std::isnan(balance))
        statistics.posAmount += balance;
    else
        statistics.negAmount += std::abs(balance);
}

// Currencies no list has a rate for, named once per pass: an amount in one
// of them cannot be put into base-currency totals, and dividing it by a
// stand-in rate of 1 would count it as if it were in the base currency.
class MissingRates
{
public:
    void add(const QString &code)
    {
        if (!codes_.contains(code))
            codes_.append(code);
    }

    void log() const
    {
        for (const QString &code : codes_)
            logInfo(QStringLiteral("no exchange rate for %1: its amounts are left out of the totals").arg(code),
                    QStringLiteral("cash"));
    }

private:
    QStringList codes_;
};

// The rate of `code` against the base currency, none when no list knows it.
QCoro::Task<std::optional<double>> rateToBase(CashManager *manager, QString code, MissingRates *missing)
{
    const CurrencyBean currency = co_await manager->currencyOfNotNull(code);
    if (currency.rateMissing || !isUsableRate(currency.rate)) {
        missing->add(code);
        co_return std::nullopt;
    }
    co_return currency.rate;
}

// What divides the account's amounts into the base currency: 1 in the base
// currency, none when its currency has no rate.
QCoro::Task<std::optional<double>> accountRate(CashManager *manager, const CashBean &cash, const QString &base,
                                               MissingRates *missing)
{
    if (!hasForeignCurrency(cash, base))
        co_return 1.0;
    co_return co_await rateToBase(manager, *cash.currency, missing);
}

// The whole days until the deposit matures, counted in calendar dates so
// that neither the time of day nor a daylight-saving change moves a day.
qint64 remainingDays(const RecycleBillBean &deposit)
{
    return std::max<qint64>(0, Clock::now().date().daysTo(deposit.depositEndDate().date()));
}

bool isCountedDeposit(const FixedDepositExtra &extra)
{
    const auto reckon = extra.json().find("reckon");
    if (reckon == extra.json().end() || reckon->is_null())
        return true;
    if (reckon->is_boolean())
        return reckon->get<bool>();
    if (reckon->is_number())
        return reckon->get<double>() != 0;
    return true;
}

CashStatistics &entryOrBookZero(QMap<qint64, CashStatistics> &books, qint64 key)
{
    const auto found = books.find(key);
    return found != books.end() ? *found : books[0];
}

QCoro::Task<> fetchGoldPrice(CashManager *manager)
{
    try {
        const ResponseBean answer = co_await Apis::goldRealtime();
        if (!answer.isOk())
            co_return;
        const double price = GoldPrice::fromRealtime(answer.data).price;
        // An answer without a usable price is no price: gold held is never
        // valued at 0 because of it.
        if (!isUsableRate(price)) {
            logInfo(QStringLiteral("gold_realtime answered without a price"), QStringLiteral("cash"));
            co_return;
        }
        if (std::abs(price - manager->goldPrice().get()) < kMoneyEpsilon)
            co_return;
        manager->goldPrice().set(price);
        KeyValueStore::instance().write(QStringLiteral("kStorageGoldPrice"), price);
        KeyValueStore::instance().write(QStringLiteral("kStorageGoldPriceTime"), Clock::nowMSecsSinceEpoch());
        manager->debounceLoad();
    } catch (const std::exception &error) {
        logError(QStringLiteral("refreshGoldPrice"), error);
    }
}

} // namespace

void CashManager::debounceLoad()
{
    readAllBills_ = true;
    KeyedTimers::debounce(QStringLiteral("loadCashs"), std::chrono::milliseconds(300), [this] { queuePass(); });
}

quint64 CashManager::billWritesNow() const
{
    if (!DB::instance().isOpen())
        return 0;
    return dbInstance().changeListener().announcements(QStringLiteral("bill_record"));
}

void CashManager::followBillWrites(const EventBill &event)
{
    // A write that began after the end of the chain left announcements
    // between that no event accounts for: the chain stops there.
    if (event.writesTo == 0 || event.writesFrom > namedWrites_ || !DB::instance().isOpen()
        || writesStream_ != &dbInstance().changeListener())
        return;
    namedWrites_ = std::max(namedWrites_, event.writesTo);
}

void CashManager::onBillEvent(const EventBill &event)
{
    if (event.isBroad() || event.rids.isEmpty()) {
        debounceLoad();
        return;
    }
    followBillWrites(event);
    patchBillTotals(event.rids);
    KeyedTimers::debounce(QStringLiteral("loadCashs"), std::chrono::milliseconds(300), [this] { queuePass(); });
}

void CashManager::patchBillTotals(const QList<qint64> &rids)
{
    if (readAllBills_ || !billTotals_.isComplete() || !changedRids_.isEmpty()) {
        // The next pass reads them, with whatever else it has to.
        for (const qint64 rid : rids)
            changedRids_.insert(rid);
        return;
    }
    try {
        const quint64 named = namedWrites_;
        billTotals_.update(dbInstance().dao<BillDao>().queryAdapter(), QSet<qint64>(rids.cbegin(), rids.cend()));
        includedWrites_ = named;
    } catch (const std::exception &error) {
        // Half-read totals: the next pass reads every bill.
        billTotals_.clear();
        logError(QStringLiteral("patchBillTotals"), error);
    }
}

std::optional<double> CashManager::knownBillAmount(qint64 cid) const
{
    if (readAllBills_ || !billTotals_.isComplete() || !changedRids_.isEmpty() || !DB::instance().isOpen()
        || writesStream_ != &dbInstance().changeListener() || includedWrites_ != billWritesNow())
        return std::nullopt;
    return billTotals_.billTotal(cid);
}

void CashManager::loadCashs()
{
    readAllBills_ = true;
    queuePass();
}

bool CashManager::loadPendingNow()
{
    if (!KeyedTimers::isPending(QStringLiteral("loadCashs")))
        return false;
    KeyedTimers::cancel(QStringLiteral("loadCashs"));
    queuePass();
    return true;
}

void CashManager::queuePass()
{
    // Taken before the pass, which starts at once and clears it.
    const bool namedBillsOnly = !readAllBills_;
    runQueuedPass();
    AppEventBus::instance().post(EventCashLoaded {.namedBillsOnly = namedBillsOnly});
}

QCoro::Task<> CashManager::runQueuedPass()
{
    const AsyncMutex::Guard guard = co_await lock_.lock();
    try {
        co_await runStatisticsPass();
    } catch (const std::exception &error) {
        // The pass ends without publishing; the next change schedules another,
        // which reads every bill again.
        billTotals_.clear();
        logError(QStringLiteral("loadCashs"), error);
    }
}

void CashManager::refreshBillTotals()
{
    // Taken before the bills are read: whatever is named from here on is
    // read by the next pass.
    const bool readAll = readAllBills_ || !billTotals_.isComplete();
    const QSet<qint64> changed = std::exchange(changedRids_, {});
    readAllBills_ = false;
    const QueryAdapter &queries = dbInstance().dao<BillDao>().queryAdapter();
    if (readAll) {
        // Every write announced so far is in what is read now.
        writesStream_ = &dbInstance().changeListener();
        namedWrites_ = billWritesNow();
        billTotals_.capture(queries);
        includedWrites_ = namedWrites_;
    } else {
        const quint64 named = namedWrites_;
        billTotals_.update(queries, changed);
        includedWrites_ = named;
    }
}

double CashManager::excuteAmountSql(const QString &sql) const
{
    const std::optional<SqlRow> row = dbInstance().dao<BillDao>().queryAdapter().queryRow(sql);
    return row ? row->optReal(QStringLiteral("total")).value_or(0.0) : 0.0;
}

double CashManager::billAmount(std::optional<qint64> cid) const
{
    if (!cid)
        return 0.0;
    return excuteAmountSql(QStringLiteral("SELECT %1 AS total").arg(BillAccountSums::accountTotalSql(QString::number(*cid))));
}

double CashManager::billAmountOverBills(std::optional<qint64> cid) const
{
    if (!cid)
        return 0.0;
    return excuteAmountSql(QStringLiteral("select total(\n  case") + CashBillTotals::accountFreeTerms()
                           + QStringLiteral(R"(
    when A.income = 3 and A.cid=%1 and (A.toCid IS NULL OR A.toCid!=%1) then -IFNULL(A.payAmount, A.amount)
    when A.income = 3 and (A.cid IS NULL OR A.cid!=%1) and A.toCid=%1 then IFNULL(A.currencyAmount, A.amount)
    else 0
  end
) as total from bill_record as A
 where (A.cid = %1 or A.toCid = %1) AND %2;)")
                                 .arg(*cid)
                                 .arg(CountableAmount::billRowSql(QStringLiteral("A"))));
}

QCoro::Task<CashStatistics> CashManager::loadHideCashs(int state)
{
    const QString base = baseCurrency();
    MissingRates missing;
    CashStatistics result;
    // A copy: the live query may replace the list while a rate is awaited.
    const QList<CashBean> accounts = cashes_.get();
    for (const CashBean &listed : accounts) {
        if (listed.state != state)
            continue;
        CashBean cash = listed;
        cash.billTotal = billAmount(cash.cid);
        result.cashs.append(cash);
        if (!cash.reckon)
            continue;
        const std::optional<double> rate = co_await accountRate(this, cash, base, &missing);
        if (rate)
            addBalance(result, initialAmount(cash) / *rate, cash.balance() / *rate);
        else if (cash.cid)
            result.unratedCids.append(*cash.cid);
    }
    missing.log();
    co_return result;
}

void CashManager::refreshGoldPrice()
{
    const qint64 seconds = std::max<qint64>(0, coreSettings().goldInterval().value_or(AppConfig::kDefaultGoldInterval));
    KeyedTimers::throttle(QStringLiteral("gold_price"), std::chrono::seconds(seconds),
                          [this] { fetchGoldPrice(this); });
}

double CashManager::netAssetsWithSwitches(const CashStatistics &totals) const
{
    return totals.netAssetsWith(loanReckon_.get(), unbaoxiaoReckonToCash_.get(), goldStat_.get(),
                                fixedDepositReckon_.get());
}

CashGroupTotal CashManager::groupTotal(const QList<CashBean> &cashes) const
{
    const QString base = baseCurrency();
    CashGroupTotal result;
    for (const CashBean &cash : cashes) {
        if (!cash.reckon)
            continue;
        if (!hasForeignCurrency(cash, base)) {
            result.total += cash.balance();
            continue;
        }
        const std::optional<CurrencyBean> currency = currencyOf(*cash.currency);
        if (!currency || currency->rateMissing || !isUsableRate(currency->rate)) {
            if (cash.cid)
                result.unratedCids.append(*cash.cid);
            continue;
        }
        result.total += cash.balance() / currency->rate;
        result.converted = true;
    }
    return result;
}

QCoro::Task<> CashManager::runStatisticsPass()
{
    const QString base = baseCurrency();
    MissingRates missing;

    // 1. The accounts as they are now, the books in the order they appear.
    QList<CashBean> snapshot = cashes_.get();
    QMap<qint64, CashStatistics> books;
    QList<qint64> bookOrder;
    const QList<InstallmentBean> plans = RecycleController::instance().installmentsOfState(0);
    // Every bill total, the loan totals and the pending pay-later bills from
    // one reading of the bills, all taken before anything is awaited: bill
    // events patch the kept totals at once, also while this pass waits.
    refreshBillTotals();
    for (CashBean &cash : snapshot)
        cash.billTotal = cash.cid ? billTotals_.billTotal(*cash.cid) : 0.0;
    const std::map<qint64, CashBillTotals::PendingBill> pending = billTotals_.pendingBills();
    QList<qint64> loanBooks;
    QHash<qint64, std::pair<double, double>> loansOf;
    {
        QHash<qint64, QList<qint64>> lidsOf;
        for (const LoanBean &loan : loans_.get()) {
            const qint64 key = bookKey(loan.bid);
            if (!lidsOf.contains(key))
                loanBooks.append(key);
            QList<qint64> &lids = lidsOf[key];
            if (loan.lid)
                lids.append(*loan.lid);
        }
        for (auto it = lidsOf.cbegin(); it != lidsOf.cend(); ++it) {
            if (!it->isEmpty())
                loansOf.insert(it.key(), billTotals_.loanTotals(*it));
        }
    }

    // 2. Each account's held credit and balance.
    for (CashBean &cash : snapshot) {
        const qint64 key = bookKey(cash.bid);
        double installmentDebt = 0;
        cash.lockLimit = 0;
        for (const InstallmentBean &plan : plans) {
            if (plan.cid == cash.cid) {
                cash.lockLimit += plan.lockLimit();
                installmentDebt += plan.negAmount();
            }
        }
        if (!books.contains(key)) {
            CashStatistics entry;
            for (const CashBean &other : std::as_const(snapshot)) {
                if (bookKey(other.bid) != key)
                    continue;
                entry.hasArchiveCash = entry.hasArchiveCash || other.state == 1;
                entry.hasHideCash = entry.hasHideCash || other.state == 2;
            }
            books.insert(key, entry);
            bookOrder.append(key);
        }
        if (!cash.reckon)
            continue;
        const std::optional<double> rate = co_await accountRate(this, cash, base, &missing);
        if (!rate) {
            // Left out of the totals, yet reported, so that the screens can
            // say their figures are incomplete.
            if (isVisible(cash) && cash.cid)
                books[key].unratedCids.append(*cash.cid);
            continue;
        }
        CashStatistics &entry = books[key];
        if (isVisible(cash))
            addBalance(entry, initialAmount(cash) / *rate, cash.balance() / *rate);
        entry.installmentAmount += installmentDebt / *rate;
    }
    // Each book lists its visible accounts, now carrying their fresh totals.
    for (const CashBean &cash : std::as_const(snapshot)) {
        if (isVisible(cash))
            books[bookKey(cash.bid)].cashs.append(cash);
    }

    // 3. Book 0 takes every total whose book has no entry.
    if (!books.contains(0)) {
        books.insert(0, CashStatistics());
        bookOrder.append(0);
    }

    // 4. Pending pay-later bills.
    loadBnplPendingStats(books, pending);

    // 5. Loans, per book.
    for (const qint64 key : std::as_const(loanBooks)) {
        const auto found = loansOf.constFind(key);
        if (found == loansOf.cend())
            continue;
        CashStatistics &entry = entryOrBookZero(books, key);
        entry.loanIn += found->first;
        entry.loanOut += found->second;
    }

    // 6. Active fixed deposits, per book of their account.
    {
        QList<qint64> depositBooks;
        QHash<qint64, QList<RecycleBillBean>> depositsOf;
        for (const RecycleBillBean &deposit : fixedDeposits_.get()) {
            if (deposit.state != 0)
                continue;
            const std::optional<CashBean> account = cashOfOrNull(deposit.fixedDeposit().cid());
            const qint64 key = account ? bookKey(account->bid) : 0;
            if (!depositsOf.contains(key))
                depositBooks.append(key);
            depositsOf[key].append(deposit);
        }
        for (const qint64 key : std::as_const(depositBooks)) {
            double principal = 0;
            qint64 upcoming = 0;
            for (const RecycleBillBean &deposit : std::as_const(depositsOf[key])) {
                const FixedDepositExtra extra = deposit.fixedDeposit();
                if (!isCountedDeposit(extra))
                    continue;
                if (remainingDays(deposit) <= 30)
                    ++upcoming;
                double rate = 1;
                const std::optional<CashBean> account = cashOfOrNull(extra.cid());
                if (account && hasForeignCurrency(*account, base)) {
                    const std::optional<CurrencyBean> currency = currencyOf(*account->currency);
                    if (!currency || currency->rateMissing || !isUsableRate(currency->rate)) {
                        missing.add(*account->currency);
                        continue;
                    }
                    rate = currency->rate;
                }
                principal += extra.amount() / rate;
            }
            CashStatistics &entry = entryOrBookZero(books, key);
            entry.fixedDeposit += principal;
            entry.fixedDepositUpcoming += upcoming;
        }
    }

    // 7. Gold, valued at the real-time price per gram in CNY.
    const QList<AssetBean> gold = dbInstance().dao<AssetBeanDao>().availableAssetsOf(1);
    if (!gold.isEmpty()) {
        for (const AssetBean &asset : gold) {
            CashStatistics &entry = asset.bid ? entryOrBookZero(books, *asset.bid) : books[0];
            entry.goldQuantity += asset.quantity - asset.consumed.value_or(0.0);
        }
        std::optional<std::optional<double>> cnyRate;
        for (CashStatistics &entry : books) {
            entry.goldAmount = goldPrice_.get() * entry.goldQuantity;
            if (base == QLatin1String("CNY") || std::abs(entry.goldAmount) < kMoneyEpsilon)
                continue;
            if (!cnyRate)
                cnyRate = co_await rateToBase(this, QStringLiteral("CNY"), &missing);
            if (*cnyRate)
                entry.goldAmount /= **cnyRate;
            else
                entry.goldAmount = 0;
        }
    }

    // 8. The overall record.
    CashStatistics overall;
    for (const qint64 key : std::as_const(bookOrder)) {
        const CashStatistics &entry = books[key];
        overall.posAmount += entry.posAmount;
        overall.negAmount += entry.negAmount;
        overall.installmentAmount += entry.installmentAmount;
        overall.bnplAmount += entry.bnplAmount;
        overall.loanIn += entry.loanIn;
        overall.loanOut += entry.loanOut;
        overall.initAmount += entry.initAmount;
        overall.hasArchiveCash = overall.hasArchiveCash || entry.hasArchiveCash;
        overall.hasHideCash = overall.hasHideCash || entry.hasHideCash;
        overall.goldQuantity += entry.goldQuantity;
        overall.goldAmount += entry.goldAmount;
        overall.fixedDeposit += entry.fixedDeposit;
        overall.fixedDepositUpcoming += entry.fixedDepositUpcoming;
        overall.cashs += entry.cashs;
        overall.unratedCids += entry.unratedCids;
    }
    std::stable_sort(overall.cashs.begin(), overall.cashs.end(), [](const CashBean &a, const CashBean &b) {
        const qint64 sortA = a.sort.value_or(0);
        const qint64 sortB = b.sort.value_or(0);
        if (sortA != sortB)
            return sortA < sortB;
        return a.cid.value_or(0) < b.cid.value_or(0);
    });

    // 9, 10. Reimbursement, per book and overall.
    const QString unallKey = QStringLiteral("kv_unallbaoxiao_in_unbaoxiao");
    for (CashStatistics &entry : books) {
        QList<qint64> cids;
        for (const CashBean &cash : std::as_const(entry.cashs)) {
            if (cash.cid)
                cids.append(*cash.cid);
        }
        const QList<double> baoxiao = queryBaoxiao(cids, KVManager::instance().read<bool>(unallKey).value_or(false));
        entry.unreimbursed = baoxiao.value(0);
        entry.reimbursed = baoxiao.value(1);
    }
    const QList<double> baoxiao
        = queryBaoxiao(std::nullopt, KVManager::instance().read<bool>(unallKey).value_or(false));
    overall.unreimbursed = baoxiao.value(0);
    overall.reimbursed = baoxiao.value(1);

    // 11. Publish.
    missing.log();
    statistics_.set(std::move(overall));
    QHash<qint64, const CashBean *> computed;
    for (const CashBean &cash : std::as_const(snapshot)) {
        if (cash.cid)
            computed.insert(*cash.cid, &cash);
    }
    // Accounts that arrived during the pass take the totals of their cid.
    QList<CashBean> current = cashes_.get();
    for (CashBean &cash : current) {
        if (const CashBean *fresh = cash.cid ? computed.value(*cash.cid) : nullptr) {
            cash.billTotal = fresh->billTotal;
            cash.lockLimit = fresh->lockLimit;
        }
    }
    cashes_.replace(std::move(current));
    bookStatistics_.set(std::move(books));
}
