#include "support/cash_fixture.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include "app/data_center.h"
#include "common/keyed_timers.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/app_database.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/db.h"
#include "core/managers/cash_manager.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

void CashPassTest::SetUp()
{
    ManagerDatabaseTest::SetUp();
    manager().statistics().listen(&passContext_, [this](const CashStatistics &) { ++published_; });
}

void CashPassTest::TearDown()
{
    KeyedTimers::cancelAll();
    ManagerDatabaseTest::TearDown();
}

CashManager &CashPassTest::manager()
{
    return CashManager::instance();
}

qint64 CashPassTest::addAccount(const CashBean &cash)
{
    return DB::instance().database().dao<CashDao>().insertCash(cash);
}

void CashPassTest::seedRates(const QString &base, const QList<std::pair<QString, double>> &rates)
{
    CurrencyBean list(base);
    for (const auto &[code, rate] : rates) {
        CurrencyBean currency(code);
        currency.rate = rate;
        list.rates.append(currency);
    }
    KeyValueStore::instance().write(QStringLiteral("kStorageCurrency") + base, list.toJson());
}

void CashPassTest::setBaseCurrency(const QString &code, bool currencyEnable)
{
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    profile.ext_setting.currency = code;
    profile.ext_setting.currencyEnable = currencyEnable;
    center.profile().set(profile);
}

void CashPassTest::startManager()
{
    awaitTask(manager().init());
    drainEvents();
    ASSERT_TRUE(runPass());
}

bool CashPassTest::runPass()
{
    KeyedTimers::cancel(QStringLiteral("loadCashs"));
    const int before = published_;
    manager().loadCashs();
    return processEventsUntil([&] { return published_ > before; });
}
