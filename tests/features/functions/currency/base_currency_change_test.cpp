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
#include "core/managers/custom_currency_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/currency_builders.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/queued_number_dialog.h"
#include "support/recording_toasts.h"
#include "support/widget_actions.h"
#include "widgets/az_index_list.h"
#include "widgets/my_list_tile.h"
#include "widgets/dialogs/multi_exchangerate_dialog.h"
#include "widgets/search_bar_widget.h"
#include "widgets/sheet/currency_choose_sheet.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

namespace {

// Runs the change to USD against real bill rows, a fake rate server and a window that collects the
// dialogs. The fixture sets CNY as the starting base and records the toasts, the bill events and
// the base read at each event; a test adds bills, starts the change, acts on the dialog and
// compares cents, base and events. startChange leaves the coroutine suspended at the rate dialog,
// so a test has to confirm the dialog or drop the window before it awaits the task. A derived
// fixture takes the server away, so that built-in and user-defined currencies have to do.
class BaseCurrencyChangeTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The parent set-up runs first and the parent tear-down last, so the steps added here work
        // inside what it provides.
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        // The stored entries of both codes are dropped, list and update time together, so that a
        // test does not start from what an earlier one left behind.
        for (const QString &code : {QStringLiteral("USD"), QStringLiteral("CNY")}) {
            KeyValueStore::instance().remove(QStringLiteral("kStorageCurrency") + code);
            KeyValueStore::instance().remove(QStringLiteral("kStorageCurrencyUpdateTime") + code);
        }
        HttpController::instance().setBaseUrl(server.baseUrl());
        // The list for USD: one USD buys 7 CNY, and JPY is listed at 0.
        server.on(QStringLiteral("GET"), QStringLiteral("/common/currency"), [](const FakeRequest &request) {
            // The reply carries whatever code the query names, at 1.0 for itself. A request for
            // CNY therefore gets a list without further rates.
            CurrencyBean base = makeCurrency(request.query.queryItemValue(QStringLiteral("code")), 1.0);
            if (base.code == QLatin1String("USD"))
                base.rates = {makeCurrency(QStringLiteral("CNY"), 7.0), makeCurrency(QStringLiteral("JPY"), 0.0)};
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), base.toJson())};
        });
        // The presenter points at a member of the fixture, which is why TearDown sets it back to
        // null before the fixture dies.
        setToastPresenter(&toasts);
        setBase(QStringLiteral("CNY"));
        // events and basesSeen grow in step, one entry each per event, so equal indexes belong to
        // the same event.
        AppEventBus::instance().listen<EventBill>(&listener, [this](const EventBill &event) {
            events.append(event);
            // Whoever hears of the rewrite reads the new base already.
            basesSeen.append(DataCenter::instance().profile().get().ext_setting.currency.value_or(QString()));
        });
    }
    void TearDown() override
    {
        // The window goes before the presenter: a change still waiting on its dialog ends here and
        // may want to show a toast.
        window.reset();
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    // Reads the whole profile, alters one field and writes it back, so the other settings survive.
    // An empty optional means that no base is set.
    static void setBase(const std::optional<QString> &code)
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.ext_setting.currency = code;
        DataCenter::instance().profile().set(profile);
    }
    static std::optional<QString> base() { return DataCenter::instance().profile().get().ext_setting.currency; }

    // A missing baseCode is stored as NULL, which the IFNULL query of the first test relies on.
    static qint64 addBill(double amount, const std::optional<QString> &baseCode,
                          const std::optional<QString> &payCode = std::nullopt)
    {
        return sql().rawInsert(
            QStringLiteral("INSERT INTO bill_record (income, amount, baseCode, payCode) VALUES (0, ?, ?, ?)"),
            {amount, baseCode, payCode});
    }
    // Amounts are compared as whole cents because a product such as 70 × 1/7 need not be exactly
    // 10 in floating point. Ordering by rid gives the amounts in the order the bills were added.
    static QList<qint64> amountsInCents()
    {
        return integers(QStringLiteral("SELECT CAST(ROUND(amount * 100) AS INTEGER) FROM bill_record ORDER BY rid"));
    }

    // Starts the change and gives back the rate dialog it shows.
    MultiExchangerateDialog *startChange(QCoro::Task<bool> &running)
    {
        // The window has to exist before the change starts, as the rate dialog opens in it.
        window = std::make_unique<DialogTestWindow>();
        // The task is stored with the caller, since it must stay alive after this method returns
        // and is awaited only once the dialog has been answered.
        running = BaseCurrencyChange::batchChangeBillCurrency(QStringLiteral("USD"));
        // Waits for the opening to finish, so that clicks meet a dialog at rest. When none
        // appears, or another kind is on top, the caller gets null.
        processEventsUntil([this] { return window->top() && window->top()->isSettled(); });
        return window->top() ? qobject_cast<MultiExchangerateDialog *>(window->top()->content()) : nullptr;
    }

    FakeServer server;
    RecordingToasts toasts;
    QObject listener;
    QList<EventBill> events;
    QStringList basesSeen;
    // Held by pointer so that a test chooses when the window appears and, in the zero-rate test,
    // when it disappears.
    std::unique_ptr<DialogTestWindow> window;
};

TEST_F(BaseCurrencyChangeTest, NoForeignCodeSwitchesWithoutTheRateDialog)
{
    addBill(5, std::nullopt);
    addBill(6, QStringLiteral("USD"));
    window = std::make_unique<DialogTestWindow>();
    // Awaited at once: neither bill needs a rate, so there is no dialog that would have to be
    // answered first.
    EXPECT_TRUE(awaitTask(BaseCurrencyChange::batchChangeBillCurrency(QStringLiteral("USD"))));
    EXPECT_TRUE(window->routes().isEmpty());
    EXPECT_EQ(base(), QStringLiteral("USD"));
    // Nothing was rewritten: the bill without a base keeps none.
    EXPECT_EQ(text(QStringLiteral("SELECT IFNULL(baseCode, 'none') FROM bill_record ORDER BY rid")),
              QStringLiteral("none"));
    // With nothing to convert, the rates are not even requested.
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
    // The dialog holds the value of one foreign unit in the new base, the inverse of the listed
    // rate, hence the tolerance for 1/7.
    EXPECT_NEAR(dialog->result().first().second, 1.0 / 7, 1e-12);
    EXPECT_EQ(base(), QStringLiteral("CNY"));
    clickCentre(dialog->confirmButton()->button());
    EXPECT_TRUE(awaitTask(std::move(running)));
    // 70 CNY × 1/7 gives 10.00, read as 1000 cents. The bill without a base keeps its 5.00, as
    // there is no code to convert from.
    EXPECT_EQ(amountsInCents(), (QList<qint64> {1000, 500}));
    EXPECT_EQ(base(), QStringLiteral("USD"));
    // The bus delivers on the event loop.
    ASSERT_TRUE(processEventsUntil([this] { return !events.isEmpty(); }));
    // One event stands for the whole batch. It is broad and names no rids, so a listener cannot
    // look for single bills in it.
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
    // CNY has a usable 1/7 here; JPY at 0 has no usable inverse, and that one entry is enough to
    // lock the confirm button.
    EXPECT_FALSE(dialog->allRatesUsable());
    EXPECT_FALSE(dialog->confirmButton()->button()->isEnabled());
    // The window goes away without rates: nothing changes, the base stays.
    window.reset();
    EXPECT_FALSE(awaitTask(std::move(running)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("切换本位币失败"));
    // The CNY bill stays at 7000 as well, although its own rate was usable: the change is made for
    // all bills or for none.
    EXPECT_EQ(amountsInCents(), (QList<qint64> {7000, 10000}));
    EXPECT_EQ(base(), QStringLiteral("CNY"));
    // Events arrive through the event loop, so it runs once before their absence is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(BaseCurrencyChangeTest, ANewBaseMissingFromItsOwnListChangesNothing)
{
    addBill(70, QStringLiteral("CNY"));
    // Takes the place of the handler from SetUp. The reply is a well-formed list for EUR in which
    // USD appears neither as the base nor among the rates.
    server.on(QStringLiteral("GET"), QStringLiteral("/common/currency"), [](const FakeRequest &) {
        CurrencyBean other = makeCurrency(QStringLiteral("EUR"), 1.0);
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), other.toJson())};
    });
    // No dialog is expected, but the window is there so that one would show up in routes().
    window = std::make_unique<DialogTestWindow>();
    EXPECT_FALSE(awaitTask(BaseCurrencyChange::batchChangeBillCurrency(QStringLiteral("USD"))));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("未找到本位币"));
    EXPECT_TRUE(window->routes().isEmpty());
    EXPECT_EQ(base(), QStringLiteral("CNY"));
    EXPECT_EQ(amountsInCents(), QList<qint64> {7000});
}

// No server configured (the shipped settings): the user's own "GMC", worth
// half a USD, and the everyday currencies are still there to choose from.
class OfflineBaseCurrencyChangeTest : public BaseCurrencyChangeTest
{
protected:
    void SetUp() override
    {
        // The parent set-up points the controller at the fake server, so it has to come before the
        // next line, which takes that address away again.
        BaseCurrencyChangeTest::SetUp();
        HttpController::instance().setBaseUrl(QString());
        CurrencyBean own = makeCurrency(QStringLiteral("GMC"), 1.0, QStringLiteral("游戏币"), QStringLiteral("G"));
        // Y is the pinyin initial of 游, just as M is expected for 美元 in the chooser test.
        own.letter = QStringLiteral("Y");
        awaitTask(CustomCurrencyManager::instance().upsertCustomCurrency(own));
        // The rate reads as units of GMC for one USD and is kept for that base, so it helps a
        // change to USD and says nothing about CNY.
        CustomCurrencyManager::instance().setCustomExchangerate(QStringLiteral("USD"), QStringLiteral("GMC"), 0.5);
    }
};

TEST_F(OfflineBaseCurrencyChangeTest, TheChooserListsTheBuiltInAndOwnCurrencies)
{
    window = std::make_unique<DialogTestWindow>();
    QCoro::Task<std::optional<CurrencyBean>> shown = CurrencyChooseSheet::show(window->get());
    ZyDialogRoute *route = window->settledTop();
    ASSERT_NE(route, nullptr);
    auto *sheet = qobject_cast<CurrencyChooseSheet *>(route->content());
    ASSERT_NE(sheet, nullptr);
    // The list is loaded after the sheet has opened, so a settled sheet may still be empty.
    ASSERT_TRUE(processEventsUntil([&] { return !sheet->currencies().isEmpty(); }));
    const QStringList codes = codesOf(sheet->currencies());
    for (const char *code : {"CNY", "USD", "EUR", "JPY", "HKD", "GMC"})
        EXPECT_TRUE(codes.contains(QLatin1String(code))) << code;
    EXPECT_EQ(sheet->body()->currentWidget(), static_cast<QWidget *>(sheet->indexList()));
    // Named in Chinese as the server's list names them, with their symbol.
    const CurrencyBean &dollar = sheet->currencies().at(int(codes.indexOf(QStringLiteral("USD"))));
    EXPECT_EQ(dollar.name, QStringLiteral("美元"));
    EXPECT_EQ(dollar.unit, QStringLiteral("$"));
    EXPECT_EQ(dollar.letter, QStringLiteral("M"));
    // Typed in lower case on purpose: the search has to find USD regardless of case.
    QTest::keyClicks(sheet->searchBar()->editor(), QStringLiteral("usd"));
    ASSERT_EQ(codesOf(sheet->results()), QStringList {QStringLiteral("USD")});
    clickCentre(sheet->resultRows().first());
    const std::optional<CurrencyBean> chosen = awaitTask(std::move(shown));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->code, QStringLiteral("USD"));
    // Working without a server is a normal state here, so the chooser must not report an error.
    EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(u'|').toStdString();
}

TEST_F(OfflineBaseCurrencyChangeTest, RatesNobodyGaveAreTypedAndTheOwnRateIsOffered)
{
    addBill(70, QStringLiteral("CNY"));
    addBill(10, QStringLiteral("GMC"));
    QueuedNumberDialog keypad;
    QCoro::Task<bool> running;
    MultiExchangerateDialog *dialog = startChange(running);
    ASSERT_NE(dialog, nullptr) << toasts.messages.join(u'|').toStdString();
    // This is a copy, so it still holds the offered rates after one has been typed.
    const CurrencyRates offered = dialog->result();
    ASSERT_EQ(offered.size(), 2);
    // The own rate: one USD buys half a GMC, so a GMC is worth 2 USD. The
    // yuan has no rate without the server and must be typed.
    const auto gmc = std::find_if(offered.begin(), offered.end(), [](const auto &rate) { return rate.first == "GMC"; });
    ASSERT_NE(gmc, offered.end());
    EXPECT_DOUBLE_EQ(gmc->second, 2.0);
    EXPECT_FALSE(dialog->allRatesUsable());
    // The order of the two entries is not assumed: CNY is at 0 or at 1, and rows() is indexed like
    // result().
    const int yuan = offered.first().first == QLatin1String("CNY") ? 0 : 1;
    // The answer is queued before the click, because the click is what asks for the number.
    keypad.answers = {0.14};
    clickCentre(dialog->rows().at(yuan));
    ASSERT_TRUE(dialog->allRatesUsable());
    clickCentre(dialog->confirmButton()->button());
    EXPECT_TRUE(awaitTask(std::move(running)));
    EXPECT_EQ(base(), QStringLiteral("USD"));
    // 70 CNY × 0.14 gives 9.80 and 10 GMC × 2 gives 20.00, so the typed and the offered rate are
    // both applied, each to its own bill.
    EXPECT_EQ(amountsInCents(), (QList<qint64> {980, 2000}));
}

} // namespace
