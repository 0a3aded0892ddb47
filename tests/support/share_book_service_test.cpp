/*
 * Points the HTTP client at the fake server and signs user 7 in before the shared-book managers
 * load; teardown cancels pending timers and resets that process-wide state before the database
 * goes.
 */
#include "support/share_book_service_test.h"

#include "common/keyed_timers.h"
#include "core/http/http_controller.h"
#include "support/signed_in_user.h"

#include <gtest/gtest.h>

void ShareBookServiceTest::SetUp()
{
    ManagerDatabaseTest::SetUp();
    HttpController::instance().setBaseUrl(server.baseUrl());
    setToastPresenter(&toasts);
    signInForTest(7);
    loadShareBookManagers();
}

void ShareBookServiceTest::TearDown()
{
    KeyedTimers::cancelAll();
    setToastPresenter(nullptr);
    signInForTest(0);
    EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    ManagerDatabaseTest::TearDown();
}

qint64 ShareBookServiceTest::count(const QString &table, const QString &where, const SqlArgs &args)
{
    // An empty result reads as 0. `where` becomes part of the SQL text, so values belong in
    // `args`.
    return integers(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), args).value(0);
}
