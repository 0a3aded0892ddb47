#include "core/db/beans/bill_bean.h"
#include "core/managers/cash_manager.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

CurrencyBean currency(const QString &code, double rate)
{
    CurrencyBean made(code);
    made.rate = rate;
    return made;
}

class CashManagerCurrencyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CurrencyBean base = currency(QStringLiteral("CNY"), 1.0);
        base.rates = {currency(QStringLiteral("USD"), 0.14), currency(QStringLiteral("HKD"), 1.08)};
        KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), base.toJson());
    }

    void TearDown() override
    {
        CashManager &manager = CashManager::instance();
        manager.customCurrencyOf = nullptr;
        manager.customExchangerate = nullptr;
        BillAmountEnvironment::current() = BillAmountEnvironment();
    }
};

TEST_F(CashManagerCurrencyTest, CachedListCustomCurrenciesAndRates)
{
    CashManager &manager = CashManager::instance();
    struct Case
    {
        const char *code;
        const char *base;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"USD", "CNY", 0.14},         {"CNY", "CNY", 1.0},
        {"usd", "CNY", std::nullopt}, // codes compare exactly
        {"EUR", "CNY", std::nullopt}, {"USD", "JPY", std::nullopt}, // no cached list of JPY
    };
    for (const Case &c : cases) {
        const std::optional<CurrencyBean> found
            = manager.currencyOf(QString::fromLatin1(c.code), QString::fromLatin1(c.base));
        ASSERT_EQ(found.has_value(), c.rate.has_value()) << c.code << " in " << c.base;
        if (found) {
            EXPECT_DOUBLE_EQ(found->rate, *c.rate) << c.code;
        }
    }

    // A custom rate replaces the listed one for that answer only.
    manager.customExchangerate = [](const QString &, const QString &code) -> std::optional<double> {
        return code == QStringLiteral("HKD") ? std::optional<double>(1.2) : std::nullopt;
    };
    EXPECT_DOUBLE_EQ(manager.currencyOf(QStringLiteral("HKD"), QStringLiteral("CNY"))->rate, 1.2);
    manager.customExchangerate = nullptr;
    EXPECT_DOUBLE_EQ(manager.currencyOf(QStringLiteral("HKD"), QStringLiteral("CNY"))->rate, 1.08);

    // The user's own currency wins over the cached list.
    manager.customCurrencyOf = [](const QString &code) -> std::optional<CurrencyBean> {
        if (code == QStringLiteral("GOLD"))
            return currency(code, 0.002);
        return std::nullopt;
    };
    EXPECT_DOUBLE_EQ(manager.currencyOf(QStringLiteral("GOLD"), QStringLiteral("CNY"))->rate, 0.002);
}

TEST_F(CashManagerCurrencyTest, BillsConvertWithTheCachedRatesAndSurviveABrokenCache)
{
    BillAmountEnvironment::current().currencyEnable = true;
    BillBean bill;
    bill.currencyCode = QStringLiteral("HKD");
    bill.currencyAmount = 108.0;
    bill.calculateBaseAmount();
    ASSERT_TRUE(bill.amount);
    EXPECT_NEAR(*bill.amount, 100.0, 1e-9);

    KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), nlohmann::ordered_json("{not json"));
    EXPECT_FALSE(CashManager::instance().currencyOf(QStringLiteral("HKD"), QStringLiteral("CNY")));
    BillBean unknown;
    unknown.currencyCode = QStringLiteral("HKD");
    unknown.currencyAmount = 108.0;
    unknown.calculateBaseAmount();
    EXPECT_EQ(unknown.amount, 108.0);
}

} // namespace
