// The base-currency change as the user runs it: the rates fetched for the new
// base, the rate dialog, one transaction, and the base switched only after
// the bills were rewritten.
#include "features/functions/currency/base_currency_change.h"

#include "support/dialog_test_window.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/currency_builders.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/multi_exchangerate_dialog.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

namespace {

class BaseCurrencyChangeTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        for (const QString &code : {QStringLiteral("USD"), QStringLiteral("CNY")}) {
            KeyValueStore::instance().remove(QStringLiteral("kStorageCurrency") + code);
            KeyValueStore::instance().remove(QStringLiteral("kStorageCurrencyUpdateTime") + code);
        }
        HttpController::instance().setBaseUrl(server.baseUrl());
        // The list for USD: one USD buys 7 CNY, and JPY is listed at 0.
        server.on(QStringLiteral("GET"), QStringLiteral("/common/currency"), [](const FakeRequest &request) {
            CurrencyBean base = makeCurrency(request.query.queryItemValue(QStringLiteral("code")), 1.0);
            if (base.code == QLatin1String("USD"))
                base.rates = {makeCurrency(QStringLiteral("CNY"), 7.0), makeCurrency(QStringLiteral("JPY"), 0.0)};
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), base.toJson())};
        });
        setToastPresenter(&toasts);
        setBase(QStringLiteral("CNY"));
        AppEventBus::instance().listen<EventBill>(&listener, [this](const EventBill &event) {
            events.append(event);
            // Whoever hears of the rewrite reads the new base already.
            basesSeen.append(DataCenter::instance().profile().get().ext_setting.currency.value_or(QString()));
        });
    }
    void TearDown() override
    {
        window.reset();
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    static void setBase(const std::optional<QString> &code)
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.ext_setting.currency = code;
        DataCenter::instance().profile().set(profile);
    }
    static std::optional<QString> base() { return DataCenter::instance().profile().get().ext_setting.currency; }

    static qint64 addBill(double amount, const std::optional<QString> &baseCode,
                          const std::optional<QString> &payCode = std::nullopt)
    {
        return sql().rawInsert(
            QStringLiteral("INSERT INTO bill_record (income, amount, baseCode, payCode) VALUES (0, ?, ?, ?)"),
            {amount, baseCode, payCode});
    }
    static QList<qint64> amountsInCents()
    {
        return integers(QStringLiteral("SELECT CAST(ROUND(amount * 100) AS INTEGER) FROM bill_record ORDER BY rid"));
    }

    // Starts the change and gives back the rate dialog it shows.
    MultiExchangerateDialog *startChange(QCoro::Task<bool> &running)
    {
        window = std::make_unique<DialogTestWindow>();
        running = BaseCurrencyChange::batchChangeBillCurrency(QStringLiteral("USD"));
        processEventsUntil([this] { return window->top() && window->top()->isSettled(); });
        return window->top() ? qobject_cast<MultiExchangerateDialog *>(window->top()->content()) : nullptr;
    }

    FakeServer server;
    RecordingToasts toasts;
    QObject listener;
    QList<EventBill> events;
    QStringList basesSeen;
    std::unique_ptr<DialogTestWindow> window;
};

TEST_F(BaseCurrencyChangeTest, NoForeignCodeSwitchesWithoutTheRateDialog)
{
    addBill(5, std::nullopt);
    addBill(6, QStringLiteral("USD"));
    window = std::make_unique<DialogTestWindow>();
    EXPECT_TRUE(awaitTask(BaseCurrencyChange::batchChangeBillCurrency(QStringLiteral("USD"))));
    EXPECT_TRUE(window->routes().isEmpty());
    EXPECT_EQ(base(), QStringLiteral("USD"));
    // Nothing was rewritten: the bill without a base keeps none.
    EXPECT_EQ(text(QStringLiteral("SELECT IFNULL(baseCode, 'none') FROM bill_record ORDER BY rid")),
              QStringLiteral("none"));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/common/currency")).isEmpty());
}

TEST_F(BaseCurrencyChangeTest, ConfirmedRatesRewriteTheBillsThenTheBaseSwitches)
{
    addBill(70, QStringLiteral("CNY"));
    addBill(5, std::nullopt);
    QCoro::Task<bool> running;
    MultiExchangerateDialog *dialog = startChange(running);
    ASSERT_NE(dialog, nullptr);
    // The list says one USD buys 7 CNY: one CNY is worth 1/7 USD.
    ASSERT_EQ(dialog->result().size(), 1);
    EXPECT_NEAR(dialog->result().first().second, 1.0 / 7, 1e-12);
    EXPECT_EQ(base(), QStringLiteral("CNY"));
    clickCentre(dialog->confirmButton()->button());
    EXPECT_TRUE(awaitTask(std::move(running)));
    EXPECT_EQ(amountsInCents(), (QList<qint64> {1000, 500}));
    EXPECT_EQ(base(), QStringLiteral("USD"));
    // The bus delivers on the event loop.
    ASSERT_TRUE(processEventsUntil([this] { return !events.isEmpty(); }));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, BillChange::broad);
    EXPECT_TRUE(events.first().rids.isEmpty());
    EXPECT_EQ(basesSeen, QStringList {QStringLiteral("USD")});
}

TEST_F(BaseCurrencyChangeTest, AListedRateOfZeroCannotBeConfirmedAndFailsTheChange)
{
    addBill(70, QStringLiteral("CNY"));
    addBill(100, QStringLiteral("JPY"));
    QCoro::Task<bool> running;
    MultiExchangerateDialog *dialog = startChange(running);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->allRatesUsable());
    EXPECT_FALSE(dialog->confirmButton()->button()->isEnabled());
    // The window goes away without rates: nothing changes, the base stays.
    window.reset();
    EXPECT_FALSE(awaitTask(std::move(running)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("切换本位币失败"));
    EXPECT_EQ(amountsInCents(), (QList<qint64> {7000, 10000}));
    EXPECT_EQ(base(), QStringLiteral("CNY"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(BaseCurrencyChangeTest, ANewBaseMissingFromItsOwnListChangesNothing)
{
    addBill(70, QStringLiteral("CNY"));
    server.on(QStringLiteral("GET"), QStringLiteral("/common/currency"), [](const FakeRequest &) {
        CurrencyBean other = makeCurrency(QStringLiteral("EUR"), 1.0);
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), other.toJson())};
    });
    window = std::make_unique<DialogTestWindow>();
    EXPECT_FALSE(awaitTask(BaseCurrencyChange::batchChangeBillCurrency(QStringLiteral("USD"))));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("未找到本位币"));
    EXPECT_TRUE(window->routes().isEmpty());
    EXPECT_EQ(base(), QStringLiteral("CNY"));
    EXPECT_EQ(amountsInCents(), QList<qint64> {7000});
}

} // namespace
