// The gold price course against the fake server: the realtime price
// becomes the application's, the history feeds the range and its figures,
// failures leave what was shown, and of two overlapping refreshes the newer
// answer is the one kept.
#include "features/functions/gold/gold_trand_page.h"

#include "common/clock.h"
#include "core/http/http_controller.h"
#include "core/managers/cash_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/local_times.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QTest>

namespace GoldTrandTests {

// Runs the gold price page and its controller against a local fake server. The fixture points the
// shared HttpController at that server and puts the old base URL back afterwards. A test sets the
// two replies first, because building the page already starts a load, then waits for the loading
// flag to fall and reads the controller's observables or the page's texts. Later refreshes are
// awaited as coroutines, so their effect is complete when the checks run.
class GoldTrandTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // HttpController is shared by the whole process, so the address is remembered before it is
        // replaced and later tests get it back.
        savedBaseUrl_ = HttpController::instance().baseUrl();
        HttpController::instance().setBaseUrl(server_.baseUrl());
        setToastPresenter(&toasts_);
    }
    void TearDown() override
    {
        PageControllerRegistry::instance().clear();
        setToastPresenter(nullptr);
        HttpController::instance().setBaseUrl(savedBaseUrl_);
        FreshDatabaseTest::TearDown();
    }

    // Sets the replies of both endpoints together. The realtime state stays "ok", so a bad price
    // has to be expressed in its data, while the history can also fail by state; its message is
    // what the toast is checked against.
    void answer(const nlohmann::ordered_json &realtime, const nlohmann::ordered_json &history,
                const QString &historyState = QStringLiteral("ok"))
    {
        server_.replyEnvelope(QStringLiteral("GET"), kRealtime, QStringLiteral("ok"), realtime);
        server_.replyEnvelope(QStringLiteral("GET"), kHistory, historyState, history, QStringLiteral("服务器繁忙"));
    }

    // Turns pairs into the two parallel arrays of the reply: {"2025-03-20", 600} adds one entry to
    // date and one to close. An empty list gives two empty arrays, not missing keys. Being static,
    // it can be called from a lambda without captures.
    static nlohmann::ordered_json history(const QList<std::pair<const char *, double>> &points)
    {
        nlohmann::ordered_json data = {{"date", nlohmann::ordered_json::array()}, {"close", nlohmann::ordered_json::array()}};
        for (const auto &[day, close] : points) {
            data["date"].push_back(day);
            data["close"].push_back(close);
        }
        return data;
    }

    static inline const QString kRealtime = QStringLiteral("/common/gold_realtime");
    static inline const QString kHistory = QStringLiteral("/common/gold_history");
    FakeServer server_;
    QString savedBaseUrl_;
    RecordingToasts toasts_;
};

TEST_F(GoldTrandTest, AnswersBecomeThePriceTheRangeAndTheFigures)
{
    // The day matters: a month back from 31 March lands on 28 February, the date of the first
    // point below, so that point sits exactly on the edge of the range.
    ScopedFixedClock clock(at(2025, 3, 31));
    answer({{"price", 612.5}, {"date", "2025-03-31"}, {"time", "10:00:00"}},
           history({{"2025-02-28", 580}, {"2025-03-10", 600}, {"2025-03-30", 590}}));
    GoldTrandPage page(true, {});
    GoldTrandController *trend = page.controller();
    // Waits for the points as well as the flag, so the figures below are not read before the
    // history has arrived.
    ASSERT_TRUE(processEventsUntil([&] { return !trend->loading.get() && !trend->rangePoints.get().isEmpty(); }));
    EXPECT_DOUBLE_EQ(CashManager::instance().goldPrice().get(), 612.5);
    // The price is also written to the key-value store, the place from which a later start can
    // show it without a network.
    EXPECT_DOUBLE_EQ(KeyValueStore::instance().read(QStringLiteral("kStorageGoldPrice")).get<double>(), 612.5);
    // The start of the month back is excluded; a fall shows no plus.
    EXPECT_EQ(trend->rangePoints.get().size(), 2);
    // Last minus first within the range: 590 - 600 = -10.00, with the point of 580 left out.
    EXPECT_EQ(trend->priceChangeText(), QStringLiteral("-10.00"));
    EXPECT_TRUE(page.texts().contains(QStringLiteral("612.50")));
    EXPECT_NE(page.chartArea()->findChild<QWidget *>(QStringLiteral("goldTrendChart")), nullptr);
    trend->chartRange.set(3);
    // The longer range takes in 28 February at once from the points already held; no request or
    // event is needed.
    EXPECT_EQ(trend->rangePoints.get().size(), 3);

    // A failed history keeps what was there and shows its message; a price
    // that is no price is not taken.
    answer({{"price", -1}}, nullptr, QStringLiteral("fail"));
    awaitTask(trend->refreshData());
    EXPECT_EQ(toasts_.messages.last(), QStringLiteral("服务器繁忙"));
    EXPECT_EQ(trend->rangePoints.get().size(), 3);
    EXPECT_DOUBLE_EQ(CashManager::instance().goldPrice().get(), 612.5);
    // Data of the wrong kind counts as a failed answer.
    answer(nlohmann::ordered_json::array({1}), {{"date", "x"}, {"close", 3}});
    awaitTask(trend->refreshData());
    EXPECT_EQ(trend->rangePoints.get().size(), 3);
}

TEST_F(GoldTrandTest, NothingYetShowsDashesAndNoData)
{
    answer({{"date", "2025-03-31"}}, history({}));
    GoldTrandPage page(true, {});
    EXPECT_NE(page.chartArea()->findChild<QWidget *>(QStringLiteral("goldTrendLoading")), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !page.controller()->loading.get(); }));
    // The flag can fall before the widgets have followed it, so pending events are run before the
    // texts are read.
    drainEvents();
    EXPECT_EQ(page.texts().first(), QStringLiteral("--"));
    EXPECT_NE(page.chartArea()->findChild<QWidget *>(QStringLiteral("goldTrendEmpty")), nullptr);
    // With no points the change and its rate read as zero, while the price itself shows dashes.
    EXPECT_TRUE(page.texts().contains(QStringLiteral("¥0.00")));
    EXPECT_TRUE(page.texts().contains(QStringLiteral("0.00%")));
}

TEST_F(GoldTrandTest, OfflineTheLastPriceStaysWithItsOwnTimeAndTheFailureIsSaid)
{
    ScopedFixedClock clock(at(2025, 3, 31));
    const auto shown = [](GoldTrandPage &page) { return page.texts().join(u'|'); };
    const QString failed = QStringLiteral("金价获取失败");
    // With an empty base URL no request can reach the server.
    HttpController::instance().setBaseUrl(QString());
    {
        // Never a price: dashes, and why.
        GoldTrandPage page(true, {});
        ASSERT_TRUE(processEventsUntil([&] { return !page.controller()->loading.get(); }));
        drainEvents();
        EXPECT_EQ(page.texts().first(), QStringLiteral("--"));
        EXPECT_TRUE(page.texts().contains(failed)) << shown(page).toStdString();
    }
    // The first page is already destroyed; emptying the registry keeps its controller from living
    // on beside the second page.
    PageControllerRegistry::instance().clear();
    // The price of two days ago, kept with its time.
    const QDateTime earlier(QDate(2025, 3, 29), QTime(10, 0));
    KeyValueStore::instance().write(QStringLiteral("kStorageGoldPrice"), 601.25);
    // The time has its own key, in milliseconds since the epoch, and both values are written
    // before the page is built.
    KeyValueStore::instance().write(QStringLiteral("kStorageGoldPriceTime"), earlier.toMSecsSinceEpoch());
    HttpController::instance().setBaseUrl(server_.baseUrl());
    // Now the server can be reached but answers with an error, and the page must report it in the
    // same words as being offline.
    server_.failEveryRequest(FakeServer::FailureMode::serverError);
    GoldTrandPage page(true, {});
    ASSERT_TRUE(processEventsUntil([&] { return !page.controller()->loading.get(); }));
    drainEvents();
    EXPECT_EQ(page.texts().first(), QStringLiteral("601.25"));
    const QString updated = page.texts().value(1);
    // 10:00:00 belongs to the stored price of 29 March, not to the failed attempt.
    EXPECT_TRUE(updated.contains(QStringLiteral("10:00:00"))) << updated.toStdString();
    EXPECT_TRUE(updated.endsWith(failed)) << updated.toStdString();
}

TEST_F(GoldTrandTest, OfTwoOverlappingRefreshesTheNewerAnswerStays)
{
    ScopedFixedClock clock(at(2025, 3, 31));
    answer({{"price", 600}}, history({{"2025-03-20", 600}}));
    GoldTrandPage page(true, {});
    GoldTrandController *trend = page.controller();
    ASSERT_TRUE(processEventsUntil([&] { return !trend->loading.get(); }));
    // The older request is held back and answered after the newer one.
    server_.holdAnswers(QStringLiteral("GET"), kHistory, [](const FakeRequest &) {
        FakeResponse old;
        old.body = FakeServer::envelope(QStringLiteral("ok"), history({{"2025-03-21", 1}, {"2025-03-22", 2}}));
        return old;
    });
    QCoro::Task<> older = trend->refreshHistory();
    // The older request must have arrived before the replies change, or it would be given the
    // newer answer.
    ASSERT_TRUE(processEventsUntil([&] { return server_.heldCount() == 1; }));
    server_.stopHolding(QStringLiteral("GET"), kHistory);
    server_.replyEnvelope(QStringLiteral("GET"), kHistory, QStringLiteral("ok"),
                          history({{"2025-03-25", 650}, {"2025-03-26", 660}, {"2025-03-27", 670}}));
    awaitTask(trend->refreshHistory());
    server_.releaseHeld();
    // Awaiting the older task makes sure its late answer has been handled; without this the check
    // could pass before that answer had a chance to overwrite anything.
    awaitTask(std::move(older));
    ASSERT_EQ(trend->rangePoints.get().size(), 3);
    EXPECT_DOUBLE_EQ(trend->rangePoints.get().last().price, 670);
}

TEST_F(GoldTrandTest, ArrowsSwitchTheRangeAndF5AsksAgain)
{
    answer({{"price", 600}}, history({{"2025-03-20", 600}}));
    GoldTrandPage page(true, {});
    GoldTrandController *trend = page.controller();
    ASSERT_TRUE(processEventsUntil([&] { return !trend->loading.get(); }));
    const int asked = int(server_.requestsTo(kHistory).size());
    // Each press starts from the range the one before left. The second Right in a row at 3 stays
    // at 3, so the upper end does not wrap round.
    const struct
    {
        Qt::Key key;
        int range;
    } presses[] = {{Qt::Key_Left, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 3}, {Qt::Key_Right, 3}, {Qt::Key_Left, 2}};
    for (const auto &press : presses) {
        QTest::keyClick(&page, press.key);
        EXPECT_EQ(trend->chartRange.get(), press.range);
    }
    QTest::keyClick(&page, Qt::Key_F5);
    EXPECT_TRUE(processEventsUntil([&] { return int(server_.requestsTo(kHistory).size()) > asked; }));
    // Lets the refresh started by F5 finish before the page and the server are destroyed.
    ASSERT_TRUE(processEventsUntil([&] { return !trend->loading.get(); }));
}

} // namespace GoldTrandTests
