// The currency lists of the account manager: the server's list cached for the
// calendar day per base currency, failed fetches, the user's currencies and
// rates laid over it, and the display symbols.
#include "core/managers/cash_manager.h"

#include "common/clock.h"
#include "common/toast.h"
#include "core/http/http_controller.h"
#include "core/managers/custom_currency_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/currency_builders.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Named after its code, so that a test sees which record it got.
CurrencyBean currency(const QString &code, double rate, const QString &unit = QString())
{
    return makeCurrency(code, rate, code + QStringLiteral(" name"), unit);
}

// Counts the loading calls and ignores info bars. Showing and hiding are counted apart, so a test
// can tell an overlay that was taken down from one that never appeared.
class CountingLoading : public ToastPresenter
{
public:
    void showInfoBar(const QString &, int, bool, InfoBarSeverity) override { }
    void showLoading(const QString &) override { ++shown; }
    void hideLoading() override { ++hidden; }
    bool isLoadingShown() const override { return shown > hidden; }
    int shown = 0;
    int hidden = 0;
};

// Noon leaves room on both sides, so the cases can pick a time on the same date or on the day
// before without moving the clock.
const QDateTime kNoon(QDate(2024, 3, 10), QTime(12, 0));

// Runs the real manager against a local fake server and the key-value store. Whether an answer
// came from the cache is judged in two ways: by the number of requests the server saw, and by
// which currencies the answer holds.
class CashCurrencyTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        HttpController::instance().setBaseUrl(server.baseUrl());
        // Each base answers with its own record; the rates differ from any
        // cached record the cases write, so a fetch shows in the answer.
        server.on(QStringLiteral("GET"), QStringLiteral("/common/currency"), [](const FakeRequest &request) {
            // The requested code is echoed as the base record, so the first entry of a list shows
            // which base was asked for.
            const QString code = request.query.queryItemValue(QStringLiteral("code"));
            CurrencyBean base = currency(code, 1.0, QStringLiteral("B$"));
            base.rates = {currency(QStringLiteral("CNY"), 7.1, QStringLiteral("¥")),
                          currency(QStringLiteral("EUR"), 0.92, QStringLiteral("€"))};
            // Base CNY gets USD as its single rate, so its list has two entries where other bases
            // give three.
            if (code == QLatin1String("CNY"))
                base.rates = {currency(QStringLiteral("USD"), 0.14, QStringLiteral("US$"))};
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), base.toJson())};
        });
        setToastPresenter(&loading);
    }

    void TearDown() override
    {
        // The presenter is a member of this fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    qsizetype fetches() const { return server.requestsTo(QStringLiteral("/common/currency")).size(); }

    // Puts the cache of one base into a chosen state by writing its two keys directly. Both are
    // removed first, so std::nullopt means that the key is absent and not that it keeps the value
    // of an earlier case.
    static void cache(const QString &base, const std::optional<Json> &record, const std::optional<Json> &time)
    {
        KeyValueStore &store = KeyValueStore::instance();
        store.remove(QStringLiteral("kStorageCurrency") + base);
        store.remove(QStringLiteral("kStorageCurrencyUpdateTime") + base);
        if (record)
            store.write(QStringLiteral("kStorageCurrency") + base, *record);
        if (time)
            store.write(QStringLiteral("kStorageCurrencyUpdateTime") + base, *time);
    }

    // The single rate is JPY, which the fake server does not send. A list whose second entry is
    // JPY therefore came from the cache, one with CNY there from a fetch.
    static Json cachedRecord(const QString &base)
    {
        CurrencyBean record = currency(base, 1.0);
        record.rates = {currency(QStringLiteral("JPY"), 150.0, QStringLiteral("JP¥"))};
        return record.toJson();
    }

    CashManager &manager = CashManager::instance();
    FakeServer server;
    CountingLoading loading;
};

TEST_F(CashCurrencyTest, TheListIsFetchedOncePerCalendarDayAndCachedPerBase)
{
    // With the clock held still, the stored time can be compared exactly and no case can run
    // across midnight.
    ScopedFixedClock clock(kNoon);
    const QList<CurrencyBean> fetched = awaitTask(manager.currencyList(QStringLiteral("USD"), false));
    EXPECT_EQ(codesOf(fetched), (QStringList {QStringLiteral("USD"), QStringLiteral("CNY"), QStringLiteral("EUR")}));
    ASSERT_EQ(fetches(), 1);
    const FakeRequest request = server.requestsTo(QStringLiteral("/common/currency")).first();
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("code")), QStringLiteral("USD"));
    EXPECT_FALSE(request.headers.contains("authorization"));
    KeyValueStore &store = KeyValueStore::instance();
    const Json stored = store.read(QStringLiteral("kStorageCurrencyUSD"));
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored.at("code"), "USD");
    EXPECT_EQ(stored.at("rates").size(), 2u);
    EXPECT_EQ(store.read(QStringLiteral("kStorageCurrencyUpdateTimeUSD")), kNoon.toMSecsSinceEpoch());
    EXPECT_EQ(manager.currencyUnits().value(QStringLiteral("EUR")), QStringLiteral("€"));
    // The second argument false asks for a fetch without the loading overlay. The call without
    // arguments further down does show it.
    EXPECT_EQ(loading.shown, 0);

    // No base: the profile's, "CNY" when it names none.
    EXPECT_EQ(codesOf(awaitTask(manager.currencyList())), (QStringList {QStringLiteral("CNY"), QStringLiteral("USD")}));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/common/currency")).last().query.queryItemValue(QStringLiteral("code")),
              QStringLiteral("CNY"));
    EXPECT_TRUE(store.hasData(QStringLiteral("kStorageCurrencyCNY")));
    // With the loading overlay, shown once and taken down again.
    EXPECT_EQ(loading.shown, 1);
    EXPECT_EQ(loading.hidden, 1);

    // The two times are only two seconds apart, at 00:00:01 and at 23:59:59 the evening before,
    // yet the first is still valid at noon and the second is not. The calendar date decides, not
    // the age of the list.
    const qint64 today = QDateTime(kNoon.date(), QTime(0, 0, 1)).toMSecsSinceEpoch();
    const qint64 yesterday = QDateTime(kNoon.date().addDays(-1), QTime(23, 59, 59)).toMSecsSinceEpoch();
    // The cached list is used only when a readable record and a time of today are both there;
    // lacking either leads to a fetch. The damaged entry is a valid JSON string rather than an
    // object, so the store returns it and reading it as a currency is what fails.
    const struct
    {
        const char *name;
        std::optional<Json> record;
        std::optional<Json> time;
        bool fetch;
    } cases[] = {
        {"fetched early today", cachedRecord(QStringLiteral("USD")), Json(today), false},
        {"fetched late yesterday", cachedRecord(QStringLiteral("USD")), Json(yesterday), true},
        {"time 0", cachedRecord(QStringLiteral("USD")), Json(0), true},
        {"no time", cachedRecord(QStringLiteral("USD")), std::nullopt, true},
        {"time but no list", std::nullopt, Json(today), true},
        {"damaged list", Json("{not json"), Json(today), true},
    };
    for (const auto &c : cases) {
        cache(QStringLiteral("USD"), c.record, c.time);
        const qsizetype before = fetches();
        const QList<CurrencyBean> list = awaitTask(manager.currencyList(QStringLiteral("USD"), false));
        // The server's request log grows over the whole test, so each case looks at the
        // difference.
        EXPECT_EQ(fetches() - before, c.fetch ? 1 : 0) << c.name;
        // value(1) gives a default record when the list is too short, so a missing entry shows up
        // as a failed comparison and does not stop the run.
        EXPECT_EQ(list.value(1).code, c.fetch ? QStringLiteral("CNY") : QStringLiteral("JPY")) << c.name;
        if (c.fetch) {
            EXPECT_EQ(store.read(QStringLiteral("kStorageCurrencyUpdateTimeUSD")), kNoon.toMSecsSinceEpoch()) << c.name;
        }
    }

    // The first call of the next day fetches again; the one after does not.
    cache(QStringLiteral("USD"), cachedRecord(QStringLiteral("USD")), Json(kNoon.toMSecsSinceEpoch()));
    // Only 12 hours and 5 minutes have passed, but the date is a new one. The first call stores
    // the new time, which spares the second its request.
    clock.set(QDateTime(kNoon.date().addDays(1), QTime(0, 5)));
    const qsizetype before = fetches();
    awaitTask(manager.currencyList(QStringLiteral("USD"), false));
    awaitTask(manager.currencyList(QStringLiteral("USD"), false));
    EXPECT_EQ(fetches() - before, 1);
}

TEST_F(CashCurrencyTest, AFailedFetchStoresNothingAndAnswersTheUsersCurrenciesOnly)
{
    ScopedFixedClock clock(kNoon);
    // A currency of the user's own has to appear in the answer even when there is no server list
    // to lay it over.
    CurrencyBean own = currency(QStringLiteral("XAU2"), 0.5, QStringLiteral("g"));
    awaitTask(CustomCurrencyManager::instance().upsertCustomCurrency(own));
    const qint64 yesterday = kNoon.addDays(-1).toMSecsSinceEpoch();
    CurrencyBean unreadable = currency(QStringLiteral("USD"), 1.0);
    Json integerRate = unreadable.toJson();
    integerRate["rate"] = 1; // the record's rate must be a real

    // The failures sit at different depths: the envelope reports a failure, the HTTP status is
    // 500, the envelope is fine but carries no record, or the record is there but cannot be read.
    const struct
    {
        const char *name;
        FakeResponse response;
        // When set, a record of yesterday is in the cache and must survive unchanged. When not
        // set, the cache starts empty and must stay so, without even a time.
        bool stale;
    } cases[] = {
        {"refused", {200, FakeServer::envelope(QStringLiteral("fail"), nullptr, QStringLiteral("busy"))}, true},
        {"server error", {500, "oops"}, true},
        {"no record", {200, FakeServer::envelope(QStringLiteral("ok"), nullptr)}, false},
        {"unreadable record", {200, FakeServer::envelope(QStringLiteral("ok"), integerRate)}, true},
    };
    KeyValueStore &store = KeyValueStore::instance();
    for (const auto &c : cases) {
        // From here on the route gives this fixed reply in place of the one made in SetUp.
        server.reply(QStringLiteral("GET"), QStringLiteral("/common/currency"), c.response);
        cache(QStringLiteral("USD"), c.stale ? std::optional<Json>(cachedRecord(QStringLiteral("USD"))) : std::nullopt,
              c.stale ? std::optional<Json>(yesterday) : std::nullopt);
        // Overlay calls and requests add up over the cases, so the values from before each one are
        // kept for comparison.
        const QMap<QString, QString> unitsBefore = manager.currencyUnits();
        const int shownBefore = loading.shown;
        const qsizetype before = fetches();

        const QList<CurrencyBean> list = awaitTask(manager.currencyList(QStringLiteral("USD")));
        // The record of yesterday is not used as a fallback: neither its USD nor its JPY is in the
        // answer.
        EXPECT_EQ(codesOf(list), QStringList {QStringLiteral("XAU2")}) << c.name;
        EXPECT_EQ(manager.currencyUnits(), unitsBefore) << c.name;
        EXPECT_EQ(loading.shown, shownBefore + 1) << c.name;
        // Taking the overlay down must not depend on success, or a failed fetch would leave it
        // standing.
        EXPECT_FALSE(loading.isLoadingShown()) << c.name;
        if (c.stale) {
            EXPECT_EQ(store.read(QStringLiteral("kStorageCurrencyUSD")), cachedRecord(QStringLiteral("USD"))) << c.name;
            // The time has to stay at yesterday. Were it set to now, the stale list would count as
            // fetched today and no further request would be made until tomorrow.
            EXPECT_EQ(store.read(QStringLiteral("kStorageCurrencyUpdateTimeUSD")), yesterday) << c.name;
        } else {
            EXPECT_FALSE(store.hasData(QStringLiteral("kStorageCurrencyUSD"))) << c.name;
            EXPECT_FALSE(store.hasData(QStringLiteral("kStorageCurrencyUpdateTimeUSD"))) << c.name;
        }
        // Nothing was stored, so the next call asks again.
        awaitTask(manager.currencyList(QStringLiteral("USD"), false));
        EXPECT_EQ(fetches() - before, 2) << c.name;
    }
}

TEST_F(CashCurrencyTest, CustomRatesOverrideTheCachedListForOneAnswer)
{
    CurrencyBean usd = currency(QStringLiteral("USD"), 1.0);
    usd.rates = {currency(QStringLiteral("CNY"), 7.1), currency(QStringLiteral("EUR"), 0.92)};
    // Stamped with the current time, the list counts as fetched today, so the merged answer below
    // is built on these rates and not on the server's.
    cache(QStringLiteral("USD"), usd.toJson(), Json(Clock::nowMSecsSinceEpoch()));
    CustomCurrencyManager &custom = CustomCurrencyManager::instance();
    custom.setCustomExchangerate(QStringLiteral("USD"), QStringLiteral("CNY"), 7.2);
    // This rate is given in the opposite direction, from EUR to USD. Seen from base USD it is
    // inverted, 1 / 1.25 = 0.8, and takes the place of the cached 0.92.
    custom.setCustomExchangerate(QStringLiteral("EUR"), QStringLiteral("USD"), 1.25);
    // The setters above are not awaited themselves, so the test waits for their writes before it
    // reads the rates.
    awaitTask(KVManager::instance().waitForPendingWrites());

    EXPECT_DOUBLE_EQ(manager.currencyOf(QStringLiteral("CNY"), QStringLiteral("USD"))->rate, 7.2);
    EXPECT_DOUBLE_EQ(manager.currencyOf(QStringLiteral("EUR"), QStringLiteral("USD"))->rate, 0.8);
    // The base record comes as cached.
    EXPECT_EQ(manager.currencyOf(QStringLiteral("USD"), QStringLiteral("USD"))->name, QStringLiteral("USD name"));
    // The merged list carries the custom rates too, the cache never does.
    const QList<CurrencyBean> list = awaitTask(manager.currencyList(QStringLiteral("USD"), false));
    EXPECT_DOUBLE_EQ(list.at(1).rate, 7.2);
    EXPECT_DOUBLE_EQ(
        CurrencyBean::fromJson(KeyValueStore::instance().read(QStringLiteral("kStorageCurrencyUSD"))).rates.at(0).rate,
        7.1);
    // Once the custom rate is gone the cached 7.1 shows again, which works because the override
    // was not written into the cached record.
    awaitTask(custom.removeCustomExchangerate(QStringLiteral("USD"), QStringLiteral("CNY")));
    awaitTask(KVManager::instance().waitForPendingWrites());
    EXPECT_DOUBLE_EQ(manager.currencyOf(QStringLiteral("CNY"), QStringLiteral("USD"))->rate, 7.1);
}

TEST_F(CashCurrencyTest, CurrencyOfNotNullMarksACurrencyWithoutAUsableRate)
{
    // The profile's base is CNY; its cached list knows USD only.
    CurrencyBean cny = currency(QStringLiteral("CNY"), 1.0);
    cny.rates = {currency(QStringLiteral("USD"), 0.14)};
    cache(QStringLiteral("CNY"), cny.toJson(), Json(Clock::nowMSecsSinceEpoch()));
    // A rate of 0 cannot be used to convert, so this currency is known and yet has no usable rate.
    CurrencyBean rateless = currency(QStringLiteral("PTS"), 0.0);
    awaitTask(CustomCurrencyManager::instance().upsertCustomCurrency(rateless));

    const CurrencyBean usd = awaitTask(manager.currencyOfNotNull(QStringLiteral("USD")));
    EXPECT_DOUBLE_EQ(usd.rate, 0.14);
    EXPECT_FALSE(usd.rateMissing);

    // An unknown code still gets a record, with the code kept, a rate of 1 and the rest empty.
    // That 1 looks like a real rate, so callers have to look at rateMissing before they convert.
    const CurrencyBean unknown = awaitTask(manager.currencyOfNotNull(QStringLiteral("ZZZ")));
    EXPECT_EQ(unknown.code, QStringLiteral("ZZZ"));
    EXPECT_DOUBLE_EQ(unknown.rate, 1.0);
    EXPECT_TRUE(unknown.rateMissing);
    EXPECT_TRUE(unknown.name.isEmpty() && unknown.unit.isEmpty() && unknown.rates.isEmpty());
    EXPECT_EQ(unknown.id, 0);
    EXPECT_TRUE(loggedText().contains(QStringLiteral("currency ZZZ is in no list")));

    // A currency that is in a list keeps its own rate of 0 and is flagged. The 1 is filled in only
    // when no list has the code.
    const CurrencyBean points = awaitTask(manager.currencyOfNotNull(QStringLiteral("PTS")));
    EXPECT_TRUE(points.rateMissing);
    EXPECT_DOUBLE_EQ(points.rate, 0.0);

    // Not in the cache (it is gone), but in the fetched list.
    cache(QStringLiteral("CNY"), std::nullopt, std::nullopt);
    const CurrencyBean fetched = awaitTask(manager.currencyOfNotNull(QStringLiteral("USD")));
    // One request in the whole test means that the lookups before this one, even that of the
    // unknown ZZZ, made do with the cached list.
    EXPECT_EQ(fetches(), 1);
    EXPECT_DOUBLE_EQ(fetched.rate, 0.14);
    EXPECT_FALSE(fetched.rateMissing);
    // The fetch made by this lookup runs without the overlay.
    EXPECT_EQ(loading.shown, 0);
}

TEST_F(CashCurrencyTest, DisplayUnits)
{
    // Fetching the list fills the units. It holds CNY and USD but not GBP, so the pound below has
    // to get its symbol from the locale.
    awaitTask(manager.currencyList(QStringLiteral("CNY"), false));
    // The sources are tried in order: the unit from the list, the locale's symbol, then the code
    // itself. No code at all gives an empty text.
    const struct
    {
        std::optional<QString> code;
        QString unit;
    } cases[] = {
        {std::nullopt, QString()},
        {QStringLiteral("USD"), QStringLiteral("US$")}, // the list's unit
        {QStringLiteral("GBP"), QStringLiteral("£")}, // the locale's short symbol
        {QStringLiteral("POINTS"), QStringLiteral("POINTS")}, // no symbol at all
    };
    for (const auto &c : cases)
        EXPECT_EQ(manager.currencyUnit(c.code), c.unit) << c.code.value_or(QStringLiteral("none")).toStdString();
}

} // namespace
