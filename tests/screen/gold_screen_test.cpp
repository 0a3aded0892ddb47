// The gold pages as a real X server shows them inside the main window, light
// and dark: the list with holdings left and with everything sold, the
// archived holdings, the editor in its three modes, the sale and detail
// sheets, and the price course loading, with its chart and without data.
// What the screen holds where a page lies must be what the page paints;
// each picture is kept under build/tests/screen for a person to look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/http/http_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/gold_holdings.h"
#include "features/functions/charts/sf_line_chart.h"
#include "features/functions/gold/gold_card_list.h"
#include "features/functions/gold/gold_edit_page.h"
#include "features/functions/gold/gold_manager_controller.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/gold/gold_sheets.h"
#include "features/functions/gold/gold_trand_page.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/number_animation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVariantAnimation>
#include <QGuiApplication>
#include <QTest>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

const QDateTime kBought(QDate(2025, 3, 2), QTime(9, 30));

// Holdings are written to the database and prices are answered by a local server before the window
// opens. bracelet_ keeps the record as first stored, for the sheets that are opened on it.
class GoldScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        if (IsSkipped())
            return;
        savedBaseUrl_ = HttpController::instance().baseUrl();
        HttpController::instance().setBaseUrl(server_.baseUrl());
        server_.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/gold_realtime"), QStringLiteral("ok"),
                              {{"price", 612.5}, {"date", "2025-03-31"}, {"time", "10:00:00"}});
        nlohmann::ordered_json history
            = {{"date", nlohmann::ordered_json::array()}, {"close", nlohmann::ordered_json::array()}};
        const QDate today = QDate::currentDate();
        // Two arrays run side by side, the date and the close at one position belonging together.
        // Counting down from 29 puts the oldest day first: it closes at 580 + 30 sin(7.25) + 14.5,
        // about 619.2, and today at 580. The dates count back from today, so the course ends today
        // whenever the test runs.
        for (int day = 29; day >= 0; --day) {
            history["date"].push_back(today.addDays(-day).toString(Qt::ISODate).toStdString());
            history["close"].push_back(580.0 + 30.0 * std::sin(day / 4.0) + day * 0.5);
        }
        server_.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/gold_history"), QStringLiteral("ok"),
                              history);
        CashManager::instance().goldPrice().set(612.5);

        // 20 g for 9000 with 4 g sold for 2300 gives a holding that is partly sold, so its sheets
        // have a sale to show.
        bracelet_ = store(QStringLiteral("手镯"), 20, 9000, {sale(QStringLiteral("s00001"), 4, 2300)});
        AssetBean gift = holding(QStringLiteral("金条"), 5, 0);
        GoldExtra extra;
        extra.setMode(2);
        extra.setGiver(QStringLiteral("外婆"));
        gift.setExtraInfo(extra);
        gift.aid = dbInstance().dao<AssetBeanDao>().insertFn(gift);
        AssetBean archived = holding(QStringLiteral("旧戒指"), 3, 1200);
        // Keeps the ring out of the main list, which is why the test waits for two entries there
        // and not three.
        archived.del = 1;
        dbInstance().dao<AssetBeanDao>().insertFn(archived);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp was skipped. The saved address is then still null, and the
        // one in the shared controller is left alone.
        if (!savedBaseUrl_.isNull())
            HttpController::instance().setBaseUrl(savedBaseUrl_);
        AppearanceScreenTest::TearDown();
    }

    static AssetBean holding(const QString &name, double grams, double cost)
    {
        AssetBean gold;
        gold.type = 1;
        gold.name = name;
        gold.quantity = grams;
        gold.totalCost = cost;
        // Price per gram, 9000 / 20 = 450 for the bracelet; a weight of zero gives 0 and no
        // division.
        gold.unitPrice = grams > 0 ? cost / grams : 0;
        gold.date = kBought;
        gold.bid = 1;
        gold.remark = QStringLiteral("生日礼物");
        return gold;
    }
    static GoldTransaction sale(const QString &id, double grams, double amount)
    {
        GoldTransaction transaction;
        transaction.id = id;
        transaction.type = 1;
        transaction.quantity = grams;
        transaction.amount = amount;
        transaction.date = kBought.addDays(10);
        return transaction;
    }
    static AssetBean store(const QString &name, double grams, double cost, const QList<GoldTransaction> &sales)
    {
        // Each sale is worked into the bean returned by the one before, and one row is written at
        // the end. The aid given by the insert goes back into the bean, so that a sheet opened on
        // it refers to the stored row.
        AssetBean gold = holding(name, grams, cost);
        for (const GoldTransaction &transaction : sales)
            gold = GoldHoldings::withTransaction(gold, transaction);
        gold.aid = dbInstance().dao<AssetBeanDao>().insertFn(gold);
        return gold;
    }

    // The list once its total weight has counted up to its value.
    void expectListShown(GoldManagerPage *list, const QString &what)
    {
        auto *weight = list->findChild<NumberAnimation *>(QStringLiteral("goldTotalWeight"));
        ASSERT_NE(weight, nullptr);
        // The number runs towards its value, and a grab on the way would catch a weight in
        // between. A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(processEventsUntil([&] { return weight->shownNumber() == weight->value(); }));
        expectPageShown(list, QStringLiteral("gold-") + what);
    }

    GoldManagerPage *openList()
    {
        if (!openMoreRailEntry(QStringLiteral("rail.goldPrice")))
            return nullptr;
        return waitForShown<GoldManagerPage>();
    }

    FakeServer server_;
    QString savedBaseUrl_;
    AssetBean bracelet_;
};

// Goes through the screens in one window, closing each page or sheet over the list before the next
// opens. Selling everything comes last because it changes the stored holdings that the earlier
// pictures show.
TEST_P(GoldScreenTest, EveryGoldScreenShowsWhatItPaints)
{
    openMainWindow();
    // The window's start reads the stored price; the realtime answer follows.
    CashManager::instance().goldPrice().set(612.5);
    GoldManagerPage *list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return list->list()->count() == 2; }));
    expectListShown(list, QStringLiteral("list"));

    QCoro::Task<> archived = list->openArchived();
    ArchivedGoldPage *archivedPage = waitForShown<ArchivedGoldPage>();
    expectPageShown(archivedPage, QStringLiteral("gold-archived"));
    closeWithEscape(archivedPage);

    QCoro::Task<bool> editing = GoldEditPage::show(list, std::nullopt);
    GoldEditPage *editor = waitForShown<GoldEditPage>();
    ASSERT_NE(editor, nullptr);
    for (int mode : {0, 1, 2}) {
        editor->controller()->setMode(mode);
        editor->controller()->setQuantityText(QStringLiteral("10"));
        drainEvents();
        expectPageShown(editor, QStringLiteral("gold-editor-mode%1").arg(mode));
    }
    closeWithEscape(editor);

    // The last argument picks the kind of transaction, 1 for a sale and 2 for a gift. Both sheets
    // are left with Escape and nothing is entered.
    QCoro::Task<> selling = GoldTransactionSheet::show(list, bracelet_, 1);
    expectPageShown(waitForShown<GoldTransactionSheet>(), QStringLiteral("gold-sale-sheet"));
    closeWithEscape(waitForShown<GoldTransactionSheet>());
    QCoro::Task<> giving = GoldTransactionSheet::show(list, bracelet_, 2);
    expectPageShown(waitForShown<GoldTransactionSheet>(), QStringLiteral("gold-gift-sheet"));
    closeWithEscape(waitForShown<GoldTransactionSheet>());

    // The transactions open, so that their painted rows are on the picture.
    KeyValueStore::instance().write(QString::fromLatin1(GoldDetailSheet::kTransactionExpandedKey), true);
    QCoro::Task<> detail = GoldDetailSheet::show(list, bracelet_);
    GoldDetailSheet *sheet = waitForShown<GoldDetailSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !sheet->figureTexts().isEmpty(); }));
    expectPageShown(sheet, QStringLiteral("gold-detail"));
    closeWithEscape(sheet);

    // The course while its answers wait, then with its chart.
    server_.holdAnswers(QStringLiteral("GET"), QStringLiteral("/common/gold_history"), [](const FakeRequest &) {
        // Two empty arrays in a normal envelope: the request succeeds but carries no course, which
        // gives the page without data once it is released.
        FakeResponse empty;
        empty.body = FakeServer::envelope(
            QStringLiteral("ok"),
            {{"date", nlohmann::ordered_json::array()}, {"close", nlohmann::ordered_json::array()}});
        return empty;
    });
    // Opened after the hold is set, so that its request for the history waits and the loading
    // state lasts long enough to be grabbed.
    QCoro::Task<> trend = GoldTrandPage::show(list);
    GoldTrandPage *trendPage = waitForShown<GoldTrandPage>();
    ASSERT_NE(trendPage, nullptr);
    expectPageShown(trendPage, QStringLiteral("gold-trend-loading"));
    // The hold ends before the waiting answers go out, so a later request gets the thirty days
    // from SetUp while the waiting one still gets the empty arrays.
    server_.stopHolding(QStringLiteral("GET"), QStringLiteral("/common/gold_history"));
    server_.releaseHeld();
    ASSERT_TRUE(processEventsUntil([&] { return !trendPage->controller()->loading.get(); }));
    expectPageShown(trendPage, QStringLiteral("gold-trend-empty"));
    awaitTask(trendPage->controller()->refreshData());
    ASSERT_TRUE(processEventsUntil([&] { return !trendPage->controller()->rangePoints.get().isEmpty(); }));
    // The line is drawn once it has grown in.
    SFLineChart *chart = nullptr;
    // The chart is looked up on each pass because it may appear only once there are points. Having
    // no animation counts as a finished one.
    ASSERT_TRUE(processEventsUntil([&] {
        chart = trendPage->findChild<SFLineChart *>(QStringLiteral("goldTrendChart"));
        return chart && chart->isVisible()
               && (!chart->appearAnimation() || chart->appearAnimation()->state() == QAbstractAnimation::Stopped);
    }));
    expectPageShown(trendPage, QStringLiteral("gold-trend-chart"));
    closeWithEscape(trendPage);

    // Everything sold: the header shows the gain instead of the estimate.
    list = waitForShown<GoldManagerPage>();
    ASSERT_NE(list, nullptr);
    for (const AssetBean &gold : list->controller()->golds.get()) {
        // An absent consumed weight counts as none. For the bracelet 20 - 4 leaves 16 g, sold for
        // 9600; the gift's 5 g bring 3000.
        const double left = gold.quantity - gold.consumed.value_or(0);
        GoldTransaction last = sale(GoldHoldings::newTransactionId(), left, left * 600);
        list->controller()->updateTransaction(gold, last);
    }
    // The header takes the sold-out state on its next pass of the event loop.
    auto *weight = list->findChild<NumberAnimation *>(QStringLiteral("goldTotalWeight"));
    ASSERT_NE(weight, nullptr);
    // Waits for the new target first. expectListShown compares the shown number with its value,
    // and these agree at once while the old weight still stands there, so the picture would show
    // the old header. Weights are doubles and the subtraction may leave a tiny remainder, hence
    // 1e-9 in place of zero.
    ASSERT_TRUE(
        processEventsUntil([&] { return list->controller()->totals().outAll && std::abs(weight->value()) < 1e-9; }));
    expectListShown(list, QStringLiteral("list-sold-out"));
}

INSTANTIATE_TEST_SUITE_P(Appearance, GoldScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
