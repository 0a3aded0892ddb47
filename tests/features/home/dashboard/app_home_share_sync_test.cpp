// The dashboard's pull on a shared book synchronises it with the service.
#include "app/data_center.h"
#include "common/clock.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/managers/tag_manager.h"
#include "features/home/dashboard/app_home_page.h"
#include "features/home/home_shell_checks.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/fake_share_book_service.h"
#include "support/manual_timer_source.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/pull_to_refresh_area.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

namespace {

using Json = nlohmann::ordered_json;

// Every request of these tests goes through the ordinary HttpController singleton to a server
// owned by the fixture. That singleton outlives a single test, so its network is released before
// the fixture's server is destroyed.
class AppHomeShareSyncTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // The address is replaced before the sign-in and the manager load, so that a request
        // started by either can only reach the fake server.
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(7);
        loadShareBookManagers();
    }
    void TearDown() override
    {
        // Signing out and releasing the network come before the base class's TearDown, while the
        // database is still there for anything that is finishing.
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        FreshDatabaseTest::TearDown();
    }

    static qint64 billsOfTheBook()
    {
        // COUNT(*) without GROUP BY yields exactly one row even when no bill matches, so first()
        // below has a row to read and the result is then 0.
        const QList<SqlRow> rows
            = DB::instance().sql().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE sBid = 'SB1'"));
        return rows.first().integer(QStringLiteral("n"));
    }

    // Must stay above the service, which is constructed from it and has to be destroyed before it.
    FakeServer server;
    FakeShareBookService service {server};
};

} // namespace

TEST_F(AppHomeShareSyncTest, PullingASharedBookBringsTheOtherMembersBills)
{
    Json book = Json::object();
    book["id"] = "SB1";
    book["name"] = "合租";
    book["members"] = Json::parse(R"([{"sMid":"m1","sName":"我","userId":7}])");
    book["types"] = Json::parse(R"([{"s":"t1","n":"餐饮","i":2}])");
    service.addBook(book);
    // This first sync makes the book known locally and gives it a local bid; the page below is
    // opened by that bid, not by SB1.
    awaitTask(ShareBookManager::instance().syncAll());
    const std::optional<BillBookBean> shared = BookManager::instance().bookOfSBid(QStringLiteral("SB1"));
    ASSERT_TRUE(shared);
    // Added only after the first sync, so the bill can reach the local table through the pull
    // alone.
    service.addBill(Json::parse(R"({"id":"r1","book_id":"SB1","income":2,"amount":"8","type":"t1","date":1700000000})"));

    AppHomePage page(shared->bid.value_or(0), false);
    page.resize(420, 600);
    page.show();
    drainEvents();
    // The sync above may already have posted to this path, so the test compares against a count
    // taken just before the pull instead of a fixed number.
    const qsizetype before = service.bodies(QStringLiteral("book/book/sync_all/")).size();
    page.pullArea()->refresh();
    // refresh() is not awaited here; the bill's arrival in the table shows that the reply was
    // processed.
    ASSERT_TRUE(processEventsUntil([&] { return billsOfTheBook() == 1; }));
    EXPECT_EQ(service.bodies(QStringLiteral("book/book/sync_all/")).size(), before + 1);
    // The completer is cleared when the sync ends. Waiting for it keeps the page and the fixture
    // alive until then.
    EXPECT_TRUE(processEventsUntil([] { return !ShareBookManager::instance().syncCompleter(); }));
}

// The sidebar's sync on a shared book: every accepted press (the previous
// one ended, five seconds past) asks the service again.
TEST_F(AppHomeShareSyncTest, EverySyncPressOnASharedBookAsksTheServiceAgain)
{
    ScopedFixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    ScopedManualTimers timers;
    Json book = Json::object();
    book["id"] = "SB1";
    book["name"] = "合租";
    book["members"] = Json::parse(R"([{"sMid":"m1","sName":"我","userId":7}])");
    book["types"] = Json::parse(R"([{"s":"t1","n":"餐饮","i":2}])");
    service.addBook(book);
    awaitTask(ShareBookManager::instance().syncAll());
    const std::optional<BillBookBean> shared = BookManager::instance().bookOfSBid(QStringLiteral("SB1"));
    ASSERT_TRUE(shared);
    DataCenter::instance().currentBookId().set(shared->bid.value_or(0));
    // As the application installs it.
    homeShellCheckServices().shareBooksSyncAll = [] { return ShareBookManager::instance().syncAll(); };
    // Both values live in singletons; left as they are, they would carry this book and this hook
    // into later tests.
    const auto restore = qScopeGuard([] {
        homeShellCheckServices() = {};
        DataCenter::instance().currentBookId().set(1);
    });
    HomeShellChecks checks(nullptr);
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        const qsizetype before = service.bodies(QStringLiteral("book/book/sync_all/")).size();
        awaitTask(checks.onSyncDataTap());
        EXPECT_EQ(service.bodies(QStringLiteral("book/book/sync_all/")).size(), before + 1);
        // Two separate times are moved: the manual timers end the turning of the icon, and the
        // fixed clock meets the spacing between presses. The presses therefore happen at 9:00:00,
        // 9:00:06 and 9:00:12.
        timers.advance(1000);
        ASSERT_FALSE(checks.isSyncing());
        clock.set(Clock::now().addSecs(6));
    }
}
