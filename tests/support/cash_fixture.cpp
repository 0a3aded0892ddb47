/*
 * Drives balance passes of the account manager over data that a case arranges through the DAO, the
 * bill engine, plain SQL and the settings stores. startManager runs init and a first pass; after
 * later changes the case calls runPass. The listener set in SetUp raises a counter with each
 * published result, and runPass waits for that counter to grow.
 */
#include "support/cash_fixture.h"

#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/test_environment.h"

#include "app/data_center.h"
#include "common/keyed_timers.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/app_database.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/db.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

QList<qint64> idsOf(const QList<CashBean> &cashes)
{
    QList<qint64> ids;
    for (const CashBean &cash : cashes)
        ids.append(cash.cid.value_or(-1));
    return ids;
}

void CashPassTest::SetUp()
{
    ManagerDatabaseTest::SetUp();
    // The settings of the case before must not reach this one's totals.
    awaitTask(KVManager::instance().init());
    manager().statistics().listen(&passContext_, [this](const CashStatistics &) { ++published_; });
}

void CashPassTest::TearDown()
{
    // Timers go first, so that no debounced pass armed by this case is left to fire during or
    // after the base teardown.
    KeyedTimers::cancelAll();
    ManagerDatabaseTest::TearDown();
}

CashManager &CashPassTest::manager()
{
    return CashManager::instance();
}

CashBean CashPassTest::account(qint64 cid, double amount, std::optional<qint64> bid)
{
    CashBean cash = DictionaryBuilders::makeCash(cid, bid);
    cash.name = QStringLiteral("a%1").arg(cid);
    cash.amount = amount;
    cash.sort = cid;
    return cash;
}

BillBean CashPassTest::bill(std::optional<qint64> cid, int income, qint64 tid, double amount)
{
    BillBean made;
    made.bid = 1;
    made.cid = cid;
    made.income = income;
    made.tid = tid;
    made.amount = amount;
    made.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    return made;
}

BillBean CashPassTest::transfer(qint64 from, qint64 to, double amount)
{
    BillBean made = bill(from, 3, 497, amount);
    made.toCid = to;
    return made;
}

BillBean CashPassTest::loanBill(std::optional<qint64> lid, qint64 tid, double amount)
{
    BillBean made = bill(std::nullopt, 4, tid, amount);
    // The loan is named by its id as text, so loan 2 gives "2"; without a loan, extend3 stays
    // unset.
    if (lid)
        made.extend3 = QString::number(*lid);
    return made;
}

// The head is saved twice: first to get the id its parts name, then with the list of their ids.
// With head 1 and parts stored as 2 and 3, the parts hold "1" and the head "2,3". The head keeps
// its own amount, which is not summed from the parts.
qint64 CashPassTest::saveCombined(BillBean head, const QList<double> &parts)
{
    head.rid = saveBill(head);
    QStringList ids;
    for (const double amount : parts) {
        BillBean part = head;
        // The copy already carries the head's id and would be saved under it; cleared, the part is
        // stored as a bill of its own.
        part.rid.reset();
        part.payState.reset();
        part.amount = amount;
        part.combine = QString::number(*head.rid);
        ids.append(QString::number(saveBill(part)));
    }
    head.combine = ids.join(QLatin1Char(','));
    return saveBill(head);
}

qint64 CashPassTest::addAccount(const CashBean &cash)
{
    return DB::instance().database().dao<CashDao>().insertCash(cash);
}

void CashPassTest::arrangeAccountsAndLoans()
{
    addAccount(account(1, 100));
    addAccount(account(2, 50, 2));
    CashBean credit = account(3, 5000);
    credit.isCredit = true;
    credit.creditLimit = 5000;
    addAccount(credit);
    CashBean uncounted = account(4, 10);
    uncounted.reckon = false;
    addAccount(uncounted);
    // The fifth value is reckon: 1 for loan 1 and 0 for loan 2. The two also differ in loanType.
    sql().execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date) VALUES "
                                 "(1, '1', 1, 0, 1, 0), (2, '2', 2, 0, 0, 0)"));
}

CashGroupBean CashPassTest::storedGroup(const QString &name, qint64 sort)
{
    CashGroupBean group;
    group.name = name;
    group.sort = sort;
    return manager().updateCashGroup(group);
}

void CashPassTest::seedRates(const QString &base, const QList<std::pair<QString, double>> &rates)
{
    CurrencyBean list(base);
    for (const auto &[code, rate] : rates) {
        CurrencyBean currency(code);
        currency.rate = rate;
        list.rates.append(currency);
    }
    // The base code is part of the key, so lists of different bases lie side by side: base USD is
    // written under "kStorageCurrencyUSD".
    KeyValueStore::instance().write(QStringLiteral("kStorageCurrency") + base, list.toJson());
}

void CashPassTest::setBaseCurrency(const QString &code, bool currencyEnable)
{
    DataCenter &center = DataCenter::instance();
    // The whole profile is copied out, changed in two fields and set again, so its other settings
    // stay as they were.
    ProfileBean profile = center.profile().get();
    profile.ext_setting.currency = code;
    profile.ext_setting.currencyEnable = currencyEnable;
    center.profile().set(profile);
}

void CashPassTest::startManager()
{
    awaitTask(manager().init());
    drainEvents();
    // A failed assertion ends only this helper; the calling case runs on unless it checks for a
    // fatal failure itself.
    ASSERT_TRUE(runPass());
}

bool CashPassTest::runPass()
{
    // A pass the debounce started earlier may still be reading the bills as
    // they stood before the test's last change, and it publishes first: the
    // pass asked for here starts only once it is done.
    if (!processEventsUntil([] { return !manager().isPassRunning(); }))
        return false;
    // Dropped after the wait, because a timer may have been armed while events ran; its pass could
    // otherwise start beside the one asked for.
    KeyedTimers::cancel(QStringLiteral("loadCashs"));
    // Read before the call, so that a result published at any moment from here on counts: from 3,
    // the wait ends at 4.
    const int before = published_;
    manager().loadCashs();
    return processEventsUntil([&] { return published_ > before; });
}
