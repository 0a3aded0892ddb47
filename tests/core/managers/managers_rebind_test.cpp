// The people, tag, group and account caches bind again to a database file
// that a restore replaced, and follow the new file only; rebound without a
// database, they follow nothing.
#include "app/managers_rebinder.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/keyed_timers.h"
#include "core/db/app_database.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/daos/member_dao.h"
#include "core/db/daos/tag_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include "support/await_task.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QCoro::Task<> initAll()
{
    co_await TagManager::instance().init();
    co_await MemberManager::instance().init();
    co_await CommonGroupManager::instance().init();
    co_await CashManager::instance().init();
}

QStringList cachedNames()
{
    QStringList names;
    for (const TagBean &tag : TagManager::instance().tags())
        names.append(QStringLiteral("tag ") + tag.name);
    for (const MemberBean &member : MemberManager::instance().members())
        names.append(QStringLiteral("member ") + member.name);
    for (const CommonGroupBean &group : CommonGroupManager::instance().groups())
        names.append(QStringLiteral("group ") + group.name);
    for (const CashBean &cash : CashManager::instance().cashes())
        names.append(QStringLiteral("cash ") + cash.name);
    return names;
}

void insertRows(SqlConnection &connection, const QString &suffix)
{
    connection.execute(QStringLiteral("INSERT INTO tag (type, name) VALUES (1, ?1)"), {QStringLiteral("t") + suffix});
    connection.execute(QStringLiteral("INSERT INTO member (name) VALUES (?1)"), {QStringLiteral("m") + suffix});
    connection.execute(QStringLiteral("INSERT INTO common_group (type, name) VALUES (4, ?1)"),
                       {QStringLiteral("g") + suffix});
    connection.execute(
        QStringLiteral("INSERT INTO cash (name, ctid, amount, isCredit, reckon) VALUES (?1, 0, 0, 0, 1)"),
        {QStringLiteral("c") + suffix});
}

using ManagersRebindTest = ManagerDatabaseTest;

TEST_F(ManagersRebindTest, AReplacedFileIsLoadedAndFollowedAfterTheReopen)
{
    insertRows(sql(), QStringLiteral("Old"));
    awaitTask(initAll());
    drainEvents();
    ASSERT_EQ(cachedNames(), (QStringList {"tag tOld", "member mOld", "group gOld", "cash cOld"}));

    replaceFileAndReopen(
        [](SqlConnection &file) {
            for (const char *table : {"tag", "member", "common_group", "cash"})
                file.execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
            insertRows(file, QStringLiteral("New"));
        },
        initAll);
    drainEvents();
    EXPECT_EQ(cachedNames(), (QStringList {"tag tNew", "member mNew", "group gNew", "cash cNew"}));

    // Writes of another writer to the new file reach every cache.
    AppDatabase &database = DB::instance().database();
    database.dao<TagDao>().insertFn(TagBean(QStringLiteral("t2")));
    MemberBean member;
    member.name = QStringLiteral("m2");
    database.dao<MemberDao>().insertFn(member);
    CommonGroupBean group;
    group.type = 4;
    group.name = QStringLiteral("g2");
    database.dao<CommonGroupDao>().insertFn(group);
    CashBean cash;
    cash.name = QStringLiteral("c2");
    database.dao<CashDao>().insertCash(cash);
    const QStringList expected {"tag tNew",   "tag t2",   "member mNew", "member m2",
                                "group gNew", "group g2", "cash cNew",   "cash c2"};
    ASSERT_TRUE(processEventsUntil([&] { return cachedNames() == expected; }))
        << cachedNames().join(u',').toStdString();

    // Closing keeps what was loaded; nothing is read from the closed file.
    DB::instance().close();
    drainEvents();
    EXPECT_EQ(cachedNames(), expected);
}

// Whether a bill event had the accounts schedule a balance pass, asked as
// the event reaches the listener after theirs, before any timer can run.
bool billEventSchedulesABalancePass()
{
    const QString key = QStringLiteral("loadCashs");
    KeyedTimers::cancel(key);
    QObject context;
    std::optional<bool> scheduled;
    AppEventBus::instance().listen<EventBill>(
        &context, [&scheduled, &key](const EventBill &) { scheduled = KeyedTimers::isPending(key); });
    AppEventBus::instance().post(EventBill {BillChange::updatedOne, {1}});
    EXPECT_TRUE(processEventsUntil([&scheduled] { return scheduled.has_value(); }));
    return scheduled.value_or(false);
}

// Every test case starts this way: the database closed and the managers
// rebound without one. The accounts' bill events are not bound to a
// database, so they must stop there, or a later case's writes run passes
// and reload its bill lists.
TEST_F(ManagersRebindTest, WithoutADatabaseTheAccountsStopFollowingBillEvents)
{
    awaitTask(CashManager::instance().init());
    drainEvents();
    ASSERT_TRUE(billEventSchedulesABalancePass());

    DB::instance().close();
    awaitTask(rebindManagers());
    EXPECT_FALSE(billEventSchedulesABalancePass());
}

} // namespace
