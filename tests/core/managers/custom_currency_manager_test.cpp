// The user's own currencies and exchange rates in the key-value settings:
// rate lookups in both directions, damaged entries, removal and the overlay
// on the server's list.
#include "core/managers/custom_currency_manager.h"

#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/currency_builders.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

class CustomCurrencyManagerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
    }

    static CustomCurrencyManager &custom() { return CustomCurrencyManager::instance(); }

    // The raw text of an entry, as a restored backup or an older version may
    // have left it.
    static void storeText(const char *key, const QString &text)
    {
        ASSERT_TRUE(awaitTask(KVManager::instance().write(QString::fromLatin1(key), text)));
    }
    static void storeRates(const Json &rates)
    {
        storeText(CustomCurrencyManager::kExchangeRatesKey, QString::fromStdString(rates.dump()));
    }
    static void settle() { awaitTask(KVManager::instance().waitForPendingWrites()); }
};

TEST_F(CustomCurrencyManagerTest, RatesReadInBothDirectionsAndDamagedValuesCountAsMissing)
{
    struct Case
    {
        const char *name;
        Json stored;
        const char *from;
        const char *to;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"direct", {{"USD-CNY", 7.2}}, "USD", "CNY", 7.2},
        {"reverse", {{"USD-CNY", 7.2}}, "CNY", "USD", 1 / 7.2},
        {"lower case codes", {{"USD-CNY", 7.2}}, "usd", "cny", 7.2},
        {"equal codes", Json::object(), "EUR", "eur", 1.0},
        {"unknown pair", {{"USD-CNY", 7.2}}, "EUR", "CNY", std::nullopt},
        {"zero falls back to the reverse", {{"USD-CNY", 0}, {"CNY-USD", 0.14}}, "USD", "CNY", 1 / 0.14},
        {"negative both ways", {{"USD-CNY", -3.0}}, "CNY", "USD", std::nullopt},
        {"number as text", {{"USD-CNY", "7.1"}}, "USD", "CNY", 7.1},
        // Damaged: never a made-up rate of 1.
        {"text that is no number", {{"USD-CNY", "abc"}}, "USD", "CNY", std::nullopt},
        {"null", {{"USD-CNY", nullptr}}, "CNY", "USD", std::nullopt},
    };
    for (const Case &c : cases) {
        storeRates(c.stored);
        const std::optional<double> rate
            = custom().customExchangerate(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.name;
        if (rate) {
            EXPECT_NEAR(*rate, *c.rate, 1e-12) << c.name;
        }
    }

    storeRates({{"USD-CNY", "abc"}, {"HKD-CNY", "0.92"}});
    const CustomCurrencyManager::ExchangeRates rates = custom().customExchangerates();
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_TRUE(std::isnan(rates.at(QStringLiteral("USD-CNY"))));
    EXPECT_DOUBLE_EQ(rates.at(QStringLiteral("HKD-CNY")), 0.92);

    for (const QString &text : {QStringLiteral("[1, 2]"), QStringLiteral("{broken"), QStringLiteral("7")}) {
        storeText(CustomCurrencyManager::kExchangeRatesKey, text);
        EXPECT_TRUE(custom().customExchangerates().empty()) << text.toStdString();
        EXPECT_FALSE(custom().customExchangerate(QStringLiteral("USD"), QStringLiteral("CNY"))) << text.toStdString();
    }
    EXPECT_TRUE(loggedText().contains(QStringLiteral("custom exchange rates unreadable")));
}

TEST_F(CustomCurrencyManagerTest, CodesWithARateAndTheirRemoval)
{
    storeRates({{"USD-CNY", 7.2}, {"CNY-EUR", 0.13}, {"CNY-HKD-OLD", 1.0}, {"HKD-CNY", 0.92}, {"CNY-USD", 0.14}});
    EXPECT_EQ(custom().customExchangerateCodes(QStringLiteral("cny")),
              (QStringList {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("HKD")}));
    EXPECT_EQ(custom().customExchangerateCodes(QStringLiteral("EUR")), QStringList {QStringLiteral("CNY")});
    EXPECT_TRUE(custom().customExchangerateCodes(QStringLiteral("JPY")).isEmpty());
    EXPECT_TRUE(custom().hasCustomExchangerate(QStringLiteral("eur"), QStringLiteral("CNY")));
    EXPECT_FALSE(custom().hasCustomExchangerate(QStringLiteral("EUR"), QStringLiteral("USD")));

    // Setting one direction leaves the other as it is, and keeps the order.
    custom().setCustomExchangerate(QStringLiteral("usd"), QStringLiteral("cny"), 7.3);
    settle();
    EXPECT_DOUBLE_EQ(*custom().customExchangerate(QStringLiteral("USD"), QStringLiteral("CNY")), 7.3);
    EXPECT_DOUBLE_EQ(custom().customExchangerates().at(QStringLiteral("CNY-USD")), 0.14);
    EXPECT_EQ(custom().customExchangerates().begin()->first, QStringLiteral("USD-CNY"));
    custom().setCustomExchangerate(QStringLiteral("JPY"), QStringLiteral("CNY"), 0.05);
    settle();
    EXPECT_EQ(Json::parse(
                  text(QStringLiteral("SELECT value FROM app_kv WHERE key = 'kv_custom_exchangerates'"))->toStdString())
                  .at("JPY-CNY"),
              0.05);

    awaitTask(custom().removeCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("usd")));
    settle();
    EXPECT_FALSE(custom().hasCustomExchangerate(QStringLiteral("USD"), QStringLiteral("CNY")));
    EXPECT_TRUE(custom().hasCustomExchangerate(QStringLiteral("HKD"), QStringLiteral("CNY")));
}

TEST_F(CustomCurrencyManagerTest, CurrenciesAreStoredUpperCasedAndRemovedWithTheirRates)
{
    EXPECT_TRUE(custom().customCurrencies().isEmpty());
    CurrencyBean gold = makeCurrency(QStringLiteral("xau2"), 0.5, QStringLiteral("金"));
    awaitTask(custom().upsertCustomCurrency(gold));
    EXPECT_EQ(gold.code, QStringLiteral("XAU2"));
    CurrencyBean points = makeCurrency(QStringLiteral("PTS"), 10.0);
    awaitTask(custom().upsertCustomCurrency(points));
    CurrencyBean renamed = makeCurrency(QStringLiteral("Xau2"), 0.6, QStringLiteral("黄金"));
    awaitTask(custom().upsertCustomCurrency(renamed));

    EXPECT_EQ(codesOf(custom().customCurrencies()), (QStringList {QStringLiteral("XAU2"), QStringLiteral("PTS")}));
    ASSERT_TRUE(custom().customCurrencyOf(QStringLiteral("xau2")));
    EXPECT_EQ(custom().customCurrencyOf(QStringLiteral("xau2"))->name, QStringLiteral("黄金"));
    EXPECT_DOUBLE_EQ(custom().customCurrencyOf(QStringLiteral("XAU2"))->rate, 0.6);
    EXPECT_TRUE(custom().isCustomCurrency(QStringLiteral("pts")));
    EXPECT_FALSE(custom().isCustomCurrency(QStringLiteral("USD")));

    // Every rate naming the code goes, three-part keys included.
    storeRates({{"CNY-XAU2", 0.002}, {"XAU2-CNY-OLD", 1.0}, {"USD-CNY", 7.2}, {"CNY-PTS", 100.0}});
    awaitTask(custom().removeCustomCurrency(QStringLiteral("xau2")));
    settle();
    EXPECT_EQ(codesOf(custom().customCurrencies()), QStringList {QStringLiteral("PTS")});
    const CustomCurrencyManager::ExchangeRates rates = custom().customExchangerates();
    QStringList keys;
    for (const auto &[key, rate] : rates)
        keys.append(key);
    EXPECT_EQ(keys, (QStringList {QStringLiteral("USD-CNY"), QStringLiteral("CNY-PTS")}));

    storeText(CustomCurrencyManager::kCurrenciesKey, QStringLiteral("[{\"code\": 5}]"));
    EXPECT_TRUE(custom().customCurrencies().isEmpty());
    EXPECT_FALSE(custom().isCustomCurrency(QStringLiteral("PTS")));
}

TEST_F(CustomCurrencyManagerTest, MergeLaysTheUsersEditsAndRatesOverTheList)
{
    CurrencyBean ownUsd = makeCurrency(QStringLiteral("USD"), 0.2, QStringLiteral("US Dollar"));
    ownUsd.id = 7;
    CurrencyBean ownGold = makeCurrency(QStringLiteral("XAU2"), 0.5, QStringLiteral("金"));
    ownGold.isShowSuspension = true;
    CurrencyBean ownYuan = makeCurrency(QStringLiteral("CNY"), 3.0, QStringLiteral("元"));
    for (CurrencyBean *own : {&ownUsd, &ownGold, &ownYuan})
        awaitTask(custom().upsertCustomCurrency(*own));

    CurrencyBean usd
        = makeCurrency(QStringLiteral("USD"), 0.14, QStringLiteral("美元"), QString(), QStringLiteral("usd.png"));
    usd.id = 2;
    usd.updateTime = 99;
    usd.rates = {makeCurrency(QStringLiteral("JPY"), 21.0)};
    usd.isShowSuspension = true;
    const QList<CurrencyBean> listed = {usd, makeCurrency(QStringLiteral("hkd"), 1.08, QStringLiteral("港币"))};

    struct Case
    {
        const char *name;
        Json rates;
        double gold;
        double hkd;
    };
    const Case cases[] = {
        {"stored rates", Json::object(), 0.5, 1.08},
        {"custom rates win", {{"CNY-XAU2", 0.002}, {"HKD-CNY", 0.8}}, 0.002, 1 / 0.8},
    };
    for (const Case &c : cases) {
        storeRates(c.rates);
        const QList<CurrencyBean> merged = custom().mergeCurrencyList(QStringLiteral("cny"), listed);
        ASSERT_EQ(
            codesOf(merged),
            (QStringList {QStringLiteral("USD"), QStringLiteral("HKD"), QStringLiteral("XAU2"), QStringLiteral("CNY")}))
            << c.name;
        const CurrencyBean &mergedUsd = merged.at(0);
        EXPECT_EQ(mergedUsd.id, 7) << c.name;
        EXPECT_EQ(mergedUsd.name, QStringLiteral("US Dollar")) << c.name;
        // The user left the icon empty: the server's stays.
        EXPECT_EQ(mergedUsd.icon, QStringLiteral("usd.png")) << c.name;
        EXPECT_DOUBLE_EQ(mergedUsd.rate, 0.14) << c.name;
        EXPECT_EQ(mergedUsd.updateTime, 99) << c.name;
        EXPECT_EQ(codesOf(mergedUsd.rates), QStringList {QStringLiteral("JPY")}) << c.name;
        EXPECT_FALSE(mergedUsd.isShowSuspension) << c.name;
        EXPECT_EQ(merged.at(1).name, QStringLiteral("港币")) << c.name;
        EXPECT_NEAR(merged.at(1).rate, c.hkd, 1e-12) << c.name;
        EXPECT_NEAR(merged.at(2).rate, c.gold, 1e-12) << c.name;
        EXPECT_FALSE(merged.at(2).isShowSuspension) << c.name;
        // The user's own base currency is the base: rate 1.
        EXPECT_DOUBLE_EQ(merged.at(3).rate, 1.0) << c.name;
        EXPECT_EQ(merged.at(3).name, QStringLiteral("元")) << c.name;
    }
    // The given list is left as it was.
    EXPECT_EQ(listed.at(1).code, QStringLiteral("hkd"));
    EXPECT_EQ(listed.at(0).name, QStringLiteral("美元"));
    EXPECT_TRUE(listed.at(0).isShowSuspension);

    EXPECT_EQ(codesOf(custom().mergeCurrencyList(QStringLiteral("USD"), {})),
              (QStringList {QStringLiteral("USD"), QStringLiteral("XAU2"), QStringLiteral("CNY")}));
}

} // namespace

TEST_F(CustomCurrencyManagerTest, TheUsersRatesConvertWithoutAndBeforeTheServer)
{
    FakeServer server;
    const QString path = QStringLiteral("/common/exchangerate");
    server.replyEnvelope(QStringLiteral("GET"), path, QStringLiteral("ok"), Json {{"r", 9.9}});
    CurrencyBean own = makeCurrency(QStringLiteral("GMC"), 0.5, QStringLiteral("游戏币"));
    awaitTask(custom().upsertCustomCurrency(own));
    custom().setCustomExchangerate(QStringLiteral("USD"), QStringLiteral("CNY"), 7.25);
    settle();
    const auto rate = [](const char *from, const char *to) {
        return awaitTask(Apis::exchangerate(QString::fromLatin1(from), QString::fromLatin1(to))).rate;
    };
    struct Case
    {
        const char *from;
        const char *to;
        std::optional<double> rate;
    } const cases[] = {
        // 1 CNY buys 0.5 GMC, so one GMC is worth 2 CNY.
        {"GMC", "CNY", 2.0},
        {"CNY", "GMC", 0.5},
        {"USD", "CNY", 7.25},
        {"CNY", "USD", 1 / 7.25},
    };
    for (const bool online : {false, true}) {
        HttpController::instance().setBaseUrl(online ? server.baseUrl() : QString());
        for (const Case &c : cases) {
            ASSERT_TRUE(rate(c.from, c.to)) << c.from << c.to << online;
            EXPECT_DOUBLE_EQ(*rate(c.from, c.to), *c.rate) << c.from << c.to << online;
        }
    }
    EXPECT_TRUE(server.requestsTo(path).isEmpty()) << "what the user gave is never asked of the server";
    // Offline, a currency the user made against one only the server knows
    // has no rate, and none is made up.
    HttpController::instance().setBaseUrl(QString());
    EXPECT_FALSE(rate("GMC", "EUR"));
    EXPECT_FALSE(rate("EUR", "CNY"));
    HttpController::instance().setBaseUrl(server.baseUrl());
    EXPECT_EQ(rate("EUR", "CNY"), 9.9);
    EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
}
