// The combined payment's sums, its usability test, and the conversion of an
// entry's amounts into the bill's currency.
#include "core/beans/payment_cash_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A discount left out stays unset, which these tests keep distinct from a discount of 0.
PaymentCash entry(qint64 cid, double amount, std::optional<double> discount = std::nullopt)
{
    PaymentCash payment;
    payment.cid = cid;
    payment.amount = amount;
    payment.discount = discount;
    return payment;
}

TEST(PaymentCashGroupTest, RecomputeSumsAmountsAndOnlyTheDiscountsThatAreSet)
{
    const struct
    {
        const char *name;
        QList<PaymentCash> payments;
        double amount;
        std::optional<double> discount;
    } cases[] = {
        {"empty", {}, 0, std::nullopt},
        {"one without discount", {entry(1, 30)}, 30, std::nullopt},
        {"two, one discount", {entry(1, 30), entry(2, 70, 5)}, 100, 5},
        {"a zero discount is still a discount", {entry(1, 30, 0), entry(2, 70)}, 100, 0},
        {"three with discounts", {entry(1, 10.5, 0.5), entry(2, 20.25, 1.25), entry(3, 0.01)}, 30.76, 1.75},
    };
    for (const auto &c : cases) {
        PaymentCashGroup group;
        // The old 999 and 42 must both be overwritten; when no entry has a discount, the 42 has to
        // become unset, not 0. In the last row 10.5 + 20.25 + 0.01 gives 30.76 and 0.5 + 1.25
        // gives 1.75.
        group.amount = 999;
        group.discount = 42;
        group.payments = c.payments;
        group.recompute();
        EXPECT_NEAR(group.amount, c.amount, 1e-9) << c.name;
        EXPECT_EQ(group.discount.has_value(), c.discount.has_value()) << c.name;
        if (group.discount && c.discount) {
            EXPECT_NEAR(*group.discount, *c.discount, 1e-9) << c.name;
        }
    }
}

TEST(PaymentCashGroupTest, AvailableNeedsTwoEntriesThatAddUpToTheTotal)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.1 + 0.2 is not exactly 0.3 in binary, so the sum needs a tolerance. A NaN in an entry or
    // in the total has to make the group unavailable, although no ordered comparison with it is
    // true.
    const struct
    {
        const char *name;
        QList<PaymentCash> payments;
        double amount;
        bool available;
    } cases[] = {
        {"none", {}, 0, false},
        {"one entry", {entry(1, 100)}, 100, false},
        {"30 and 70 of 100", {entry(1, 30), entry(2, 70)}, 100, true},
        {"30 and 70 of a stale 90", {entry(1, 30), entry(2, 70)}, 90, false},
        {"within the tolerance", {entry(1, 0.1), entry(2, 0.2)}, 0.3, true},
        {"a NaN entry", {entry(1, nan), entry(2, 70)}, 100, false},
        {"a NaN total", {entry(1, 30), entry(2, 70)}, nan, false},
    };
    for (const auto &c : cases) {
        PaymentCashGroup group;
        // The total is set by hand and recompute is not called, so a total that disagrees with its
        // entries, 90 against 100, can be tested.
        group.amount = c.amount;
        group.payments = c.payments;
        EXPECT_EQ(group.available(), c.available) << c.name;
    }
}

TEST(PaymentCashGroupTest, CopiesAreDeepAndEntriesAreFoundByAccount)
{
    PaymentCashGroup group;
    group.currencyCode = QStringLiteral("CNY");
    group.payments = {entry(4, 10), entry(9, 20)};
    group.recompute();
    PaymentCashGroup copy = group.copy();
    // If the copy shared its entries with the original, this change would show up there in place
    // of the 10.
    copy.payments[0].amount = 55;
    EXPECT_DOUBLE_EQ(group.payments[0].amount, 10);
    EXPECT_EQ(group.indexOfCash(9), 1);
    EXPECT_EQ(group.indexOfCash(5), -1);
}

// Amounts typed in the account's currency become the bill's at the rate.
TEST(PaymentCashTest, EnteredAmountsAreConvertedAtTheRate)
{
    // Amount and discount are both multiplied by the rate, so 120 and 20 at 0.5 become 60 and 10,
    // and the bill's exchange rate is the inverse, 2. Without a rate the amount is taken over
    // unchanged and there is no exchange rate; a rate of 0 gives amount 0 and has no inverse.
    const struct
    {
        const char *name;
        double amount;
        std::optional<double> discount;
        std::optional<double> rate;
        double billAmount;
        std::optional<double> billDiscount;
        std::optional<double> billExchangerate;
    } cases[] = {
        {"same currency", 100, std::nullopt, std::nullopt, 100, std::nullopt, std::nullopt},
        {"half rate with discount", 120, 20, 0.5, 60, 10, 2},
        {"USD into CNY", 100, 5, 7.123456, 712.3456, 35.61728, 0.140381},
        {"JPY into CNY", 10000, std::nullopt, 0.048215, 482.15, std::nullopt, 20.740433},
        {"EUR into USD, discount of it all", 50, 50, 1.085, 54.25, 54.25, 0.921659},
        {"a zero rate", 100, std::nullopt, 0, 0, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        PaymentCash payment = entry(1, 0);
        payment.applyEntered(c.amount, c.discount, c.rate);
        EXPECT_DOUBLE_EQ(*payment.payAmount, c.amount) << c.name;
        EXPECT_EQ(payment.payDiscount, c.discount) << c.name;
        EXPECT_NEAR(payment.amount, c.billAmount, 1e-9) << c.name;
        EXPECT_EQ(payment.discount.has_value(), c.billDiscount.has_value()) << c.name;
        if (payment.discount && c.billDiscount) {
            EXPECT_NEAR(*payment.discount, *c.billDiscount, 1e-9) << c.name;
        }
        // Exact equality works because the inverse is rounded to 6 decimals: 1 / 7.123456 gives
        // 0.140381. Inverting that gives 7.123471, so going there and back does not restore the
        // rate exactly.
        EXPECT_EQ(payment.billExchangerate(), c.billExchangerate) << c.name;
    }
    // Read back from a bill, the rate is the inverse, again to 6 decimals.
    EXPECT_EQ(PaymentCash::rateFromBillExchangerate(0.140381), std::optional<double>(7.123471));
    EXPECT_EQ(PaymentCash::rateFromBillExchangerate(std::nullopt), std::nullopt);
    // Zero has no inverse, so the result is empty, just as for a bill without an exchange rate.
    EXPECT_EQ(PaymentCash::rateFromBillExchangerate(0.0), std::nullopt);
}

} // namespace
