// Installment plans and the mortgage schedule. Expected figures are worked
// out here from the annuity and equal-principal formulas, apart from the
// implementation.
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/mortgage_util.h"
#include "core/db/structured_converters.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rounds to the nearest cent, with ties going away from zero: 1223.933873 becomes 122393.3873,
// then 122393, then 1223.93.
double cents(double x)
{
    return std::round(x * 100) / 100;
}

// Equal instalments: the payment A = P·i / (1 − (1 + i)^−n); period k's
// interest is i times the balance left after k − 1 payments.
struct Annuity
{
    double principal;
    // Yearly rate in percent, so 4.9 means 4.9 %; i() divides it by 100 and by 12, which gives
    // 0.00408333 a month.
    double rate;
    int periods;

    double i() const { return rate / 100 / 12; }
    // At a zero rate this would be 0 / 0, so the helper serves positive rates and the zero-rate
    // test uses plain figures instead.
    double payment() const { return principal * i() / (1 - std::pow(1 + i(), -periods)); }
    // Walks the payments one by one. With k = 0 the loop does not run and the whole principal
    // comes back, which interestOf(1) relies on.
    double balanceAfter(int k) const
    {
        double balance = principal;
        for (int period = 0; period < k; ++period)
            balance = balance * (1 + i()) - payment();
        return balance;
    }
    // Periods count from 1. For 1,000,000 at 4.9 over 360 months, interestOf(1) is 4083.3333 and
    // principalOf(1) is 5307.2672 − 4083.3333 = 1223.9339. Both stay unrounded, so a test applies
    // the rounding it expects.
    double interestOf(int k) const { return balanceAfter(k - 1) * i(); }
    double principalOf(int k) const { return payment() - interestOf(k); }
};

// Builds a plan of type 2, where `interest` carries the principal of the second loan rather than
// interest. The details travel as JSON text in `extra`, so a later change to `info` does not reach
// the plan; it has to be built again.
InstallmentBean mortgage(double commercial, double fund, int periods, const MortgageInfo &info)
{
    InstallmentBean plan;
    plan.type = 2;
    plan.amount = commercial;
    plan.interest = fund;
    plan.periods = periods;
    plan.extra = QString::fromStdString(info.toJson().dump());
    return plan;
}

// `repay` 0 selects equal instalments and 1 equal principal. `precision` 1 rounds up, 2 rounds
// down and 0 goes to the nearest cent. The loan type stays at its default, a single commercial
// loan.
MortgageInfo commercialInfo(int repay, int precision, double rate = 4.9)
{
    MortgageInfo info;
    info.repay = repay;
    info.precision = precision;
    info.rate = rate;
    return info;
}

} // namespace

TEST(MortgageUtilTest, CalculatorsMatchTheClosedForms)
{
    const Annuity loan {1'000'000.0, 4.9, 360};
    const std::optional<BenXiResult> benXi = MortgageUtil::calculateBenXi(360, 1'000'000.0, 4.9);
    ASSERT_TRUE(benXi);
    EXPECT_NEAR(benXi->monthlyPayment, loan.payment(), 1e-6);
    // A fixed figure besides the formula catches a mistake that the helper and the calculator
    // might share.
    EXPECT_NEAR(benXi->monthlyPayment, 5307.267206, 1e-6);
    // 360 payments of 5307.267206 come to about 1,910,616.19, of which 910,616.19 is interest. The
    // tolerance is wider here because an error in the payment counts 360 times.
    EXPECT_NEAR(benXi->totalInterest, loan.payment() * 360 - 1'000'000.0, 1e-4);
    for (const int k : {1, 2, 180, 360})
        EXPECT_NEAR(MortgageUtil::principalOfBenXi(360, 1'000'000.0, 4.9, k), loan.principalOf(k), 1e-6) << k;

    const std::optional<BenJinResult> benJin = MortgageUtil::calculateBenJin(360, 1'000'000.0, 4.9);
    ASSERT_TRUE(benJin);
    // Interest on the balances P, P − P/n, ...: i·P·(n + 1)/2.
    EXPECT_NEAR(benJin->totalInterest, 0.049 / 12 * 1'000'000.0 * 361 / 2, 1e-6);
    // The first month's interest of 4083.3333 times 180.5 gives 737041.6667.
    EXPECT_NEAR(benJin->totalInterest, 737041.6666, 1e-3);

    // Results can be added for a loan made of two parts. An absent right-hand side adds nothing,
    // so a missing part does not wipe out the other one.
    const BenXiResult doubled = *benXi + benXi;
    EXPECT_DOUBLE_EQ(doubled.monthlyPayment, 2 * benXi->monthlyPayment);
    EXPECT_DOUBLE_EQ((*benXi + std::nullopt).monthlyPayment, benXi->monthlyPayment);

    // No periods, no principal or a negative rate give no result at all. A rate of exactly zero is
    // still valid, as the next test shows.
    EXPECT_FALSE(MortgageUtil::calculateBenXi(0, 1000, 4.9));
    EXPECT_FALSE(MortgageUtil::calculateBenJin(12, 0, 4.9));
    EXPECT_FALSE(MortgageUtil::calculateBenXi(12, 1000, -1));
}

// The annuity formula breaks down at a zero rate, so the calculator has to fall back to plain
// division: 1200 / 12 = 100 a month and no interest.
TEST(MortgageUtilTest, ZeroRateSpreadsThePrincipalEvenly)
{
    const std::optional<BenXiResult> benXi = MortgageUtil::calculateBenXi(12, 1200.0, 0);
    ASSERT_TRUE(benXi);
    EXPECT_DOUBLE_EQ(benXi->monthlyPayment, 100.0);
    EXPECT_DOUBLE_EQ(benXi->totalInterest, 0.0);
    EXPECT_DOUBLE_EQ(MortgageUtil::principalOfBenXi(12, 1200.0, 0, 5), 100.0);
    const std::optional<BenJinResult> benJin = MortgageUtil::calculateBenJin(12, 1200.0, 0);
    ASSERT_TRUE(benJin);
    EXPECT_DOUBLE_EQ(benJin->monthlyPrincipal, 100.0);
    EXPECT_DOUBLE_EQ(benJin->totalInterest, 0.0);

    // Without interest both repayment methods must agree, here also when the rate is read back
    // from the plan's JSON.
    for (const int repay : {0, 1}) {
        const InstallmentBean plan = mortgage(1200.0, 0, 12, commercialInfo(repay, 0, 0));
        const std::optional<InstallmentComponent> period = plan.getMortgageComponentByPeriod(7);
        ASSERT_TRUE(period) << repay;
        EXPECT_DOUBLE_EQ(period->amount, 100.0);
        EXPECT_DOUBLE_EQ(period->interest, 0.0);
    }
}

TEST(InstallmentBeanTest, MortgageScheduleByMethodAndPrecision)
{
    const Annuity loan {1'000'000.0, 4.9, 360};
    const double monthlyPrincipal = 1'000'000.0 / 360;
    const double i = 4.9 / 1200;
    const auto rounded = [](int precision, double x) {
        return precision == 1 ? std::ceil(x * 100) / 100 : precision == 2 ? std::floor(x * 100) / 100 : cents(x);
    };
    for (const int precision : {0, 1, 2}) {
        for (const int k : {1, 2, 120, 360}) {
            const InstallmentBean benXi = mortgage(1'000'000.0, 0, 360, commercialInfo(0, precision));
            const std::optional<InstallmentComponent> a = benXi.getMortgageComponentByPeriod(k);
            ASSERT_TRUE(a);
            // Order matters: the principal is rounded first and the interest is what the unrounded
            // payment leaves over it. In period 1 that is 5307.267206 − 1223.93 = 4083.337206, so
            // 4083.34, whereas rate times balance would give 4083.33.
            const double principal = rounded(precision, loan.principalOf(k));
            EXPECT_NEAR(a->amount, principal, 1e-9) << precision << " " << k;
            EXPECT_NEAR(a->interest, rounded(precision, loan.payment() - principal), 1e-9) << precision << " " << k;
            EXPECT_EQ(a->gjj, 0.0);

            const InstallmentBean benJin = mortgage(1'000'000.0, 0, 360, commercialInfo(1, precision));
            const std::optional<InstallmentComponent> b = benJin.getMortgageComponentByPeriod(k);
            ASSERT_TRUE(b);
            EXPECT_NEAR(b->amount, rounded(precision, monthlyPrincipal), 1e-9);
            // The balance falls by the unrounded monthly principal of 2777.7778, although the
            // period itself shows 2777.78 at precision 0. Interest in period 2 is therefore
            // 997222.2222 × 0.00408333 = 4071.99.
            const double balance = 1'000'000.0 - (k - 1) * monthlyPrincipal;
            EXPECT_NEAR(b->interest, rounded(precision, balance * i), 1e-6) << precision << " " << k;
        }
    }
    const InstallmentBean benXi = mortgage(1'000'000.0, 0, 360, commercialInfo(0, 0));
    EXPECT_DOUBLE_EQ(benXi.getMortgageComponentByPeriod(1)->amount, 1223.93);
    EXPECT_DOUBLE_EQ(benXi.getMortgageComponentByPeriod(1)->interest, 4083.34);
    EXPECT_DOUBLE_EQ(benXi.getMortgageComponentByPeriod(2)->amount, 1228.93);
    const InstallmentBean benJin = mortgage(1'000'000.0, 0, 360, commercialInfo(1, 0));
    EXPECT_DOUBLE_EQ(benJin.getMortgageComponentByPeriod(1)->interest, 4083.33);
    EXPECT_DOUBLE_EQ(benJin.getMortgageComponentByPeriod(2)->interest, 4071.99);
    // One period past the end has no figures.
    EXPECT_FALSE(benJin.getMortgageComponentByPeriod(361));
}

TEST(InstallmentBeanTest, PrecisionCodes)
{
    EXPECT_DOUBLE_EQ(InstallmentBean::precisionAmount(1, 4083.3372), 4083.34);
    EXPECT_DOUBLE_EQ(InstallmentBean::precisionAmount(2, 4083.3372), 4083.33);
    // 0.125 is exact in binary, so this is a true tie and must go away from zero, to 0.13. The
    // unknown code 7 behaves like 0, and the negative tie goes to −0.13.
    EXPECT_DOUBLE_EQ(InstallmentBean::precisionAmount(0, 0.125), 0.13);
    EXPECT_DOUBLE_EQ(InstallmentBean::precisionAmount(7, -0.125), -0.13);
}

TEST(InstallmentBeanTest, CombinedMortgageSumsBothInterests)
{
    MortgageInfo info = commercialInfo(0, 0);
    // This 2 marks a combined loan within the mortgage details and is separate from the plan's own
    // type 2. The fund principal of 400,000 sits in the plan's `interest` field.
    info.type = 2;
    info.gjjRate = 3.1;
    const InstallmentBean plan = mortgage(600'000.0, 400'000.0, 240, info);
    const Annuity commercial {600'000.0, 4.9, 240};
    const Annuity fund {400'000.0, 3.1, 240};
    const std::optional<InstallmentComponent> first = plan.getMortgageComponentByPeriod(1);
    ASSERT_TRUE(first);
    const double commercialPrincipal = cents(commercial.principalOf(1));
    const double fundPrincipal = cents(fund.principalOf(1));
    EXPECT_DOUBLE_EQ(first->amount, commercialPrincipal);
    EXPECT_DOUBLE_EQ(first->gjj, fundPrincipal);
    // Each loan's interest is rounded on its own before the two are added; rounding just the sum
    // could differ by a cent. The outer rounding removes the floating-point residue of the
    // addition.
    EXPECT_DOUBLE_EQ(first->interest,
                     cents(cents(fund.payment() - fundPrincipal) + cents(commercial.payment() - commercialPrincipal)));
}

TEST(InstallmentBeanTest, AdjustmentRestartsTheScheduleFromTheChange)
{
    MortgageInfo info = commercialInfo(0, 0);
    const InstallmentBean original = mortgage(1'000'000.0, 0, 360, info);
    QList<InstallmentComponent> stored;
    double paid = 0;
    for (int k = 1; k <= 12; ++k) {
        stored.append(*original.getMortgageComponentByPeriod(k));
        // Sums the rounded principals, because the balance after the change is reduced by what was
        // really booked, not by the exact formula values.
        paid += stored.last().amount;
    }
    // Period 12 is the last one under the old terms. The log entry is filled by position: the
    // period comes first and the new rate of 4.2 fourth.
    info.lastSYChangePeriod = 12;
    info.adjuestLogs
        = QList<MortgageAdjuestLog> {{12, std::nullopt, std::nullopt, 4.2, std::nullopt, std::nullopt, std::nullopt}};
    InstallmentBean adjusted = mortgage(1'000'000.0, 0, 360, info);
    adjusted.components = stored;
    // A stored period comes back as it was booked and is not recalculated at the new rate. The
    // list counts from 0, so period 5 is at index 4.
    EXPECT_EQ(adjusted.getMortgageComponentByPeriod(5), stored[4]);

    // 360 − 12 = 348 periods are left, and period 13 of the plan is period 1 of this new annuity.
    const Annuity rest {1'000'000.0 - paid, 4.2, 348};
    const std::optional<InstallmentComponent> next = adjusted.getMortgageComponentByPeriod(13);
    ASSERT_TRUE(next);
    EXPECT_DOUBLE_EQ(next->amount, cents(rest.principalOf(1)));
    EXPECT_DOUBLE_EQ(next->interest, cents(rest.payment() - cents(rest.principalOf(1))));
}

TEST(InstallmentBeanTest, LengthenedMortgageHasFiguresUpToItsRealPeriods)
{
    MortgageInfo info = commercialInfo(0, 0);
    // The sixth value is the new number of periods. `plan.periods` stays at 360, yet the schedule
    // must run to 400, and period 1 already uses the longer term.
    info.adjuestLogs
        = QList<MortgageAdjuestLog> {{1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 400, std::nullopt}};
    const InstallmentBean plan = mortgage(1'000'000.0, 0, 360, info);
    EXPECT_EQ(plan.realPeriods(), 400);
    const Annuity spread {1'000'000.0, 4.9, 400};
    EXPECT_DOUBLE_EQ(plan.getMortgageComponentByPeriod(1)->amount, cents(spread.principalOf(1)));
    const std::optional<InstallmentComponent> late = plan.getMortgageComponentByPeriod(380);
    ASSERT_TRUE(late);
    EXPECT_DOUBLE_EQ(late->amount, cents(spread.principalOf(380)));
    EXPECT_FALSE(plan.getMortgageComponentByPeriod(401));
    // Owed: every period's figures to the real end.
    InstallmentBean owed = plan;
    owed.reckon = true;
    double sum = 0;
    for (int k = 1; k <= 400; ++k)
        sum += plan.getMortgageComponentByPeriod(k)->total();
    EXPECT_NEAR(owed.negAmount(), sum, 1e-6);
}

TEST(InstallmentBeanTest, PlanQuantities)
{
    InstallmentBean plan;
    plan.amount = 1200;
    plan.interest = 120;
    plan.paidAmount = 300;
    plan.paidInterest = 30;
    plan.rids = QStringLiteral("5,9,12");
    EXPECT_EQ(plan.paidPeriod(), 3);
    // 1200 + 120 in total, less the 330 already paid, leaves 990.
    EXPECT_DOUBLE_EQ(plan.remainTotal(), 990);
    EXPECT_DOUBLE_EQ(plan.lockLimit(), 0);
    // Limit mode 1 holds the open principal, 1200 − 300 = 900, and mode 0 adds the open interest
    // for 990. With no mode set nothing is held.
    plan.reckonLimit = 1;
    EXPECT_DOUBLE_EQ(plan.lockLimit(), 900);
    plan.reckonLimit = 0;
    EXPECT_DOUBLE_EQ(plan.lockLimit(), 990);
    EXPECT_DOUBLE_EQ(plan.negAmount(), 990);
    plan.reckon = false;
    EXPECT_DOUBLE_EQ(plan.negAmount(), 0);
    // A null list counts as no paid periods, not as one empty entry.
    plan.rids = QString();
    EXPECT_EQ(plan.paidPeriod(), 0);
    // A mortgage holds no limit, even with mode 0 still set.
    plan.type = 2;
    EXPECT_DOUBLE_EQ(plan.lockLimit(), 0);
}

TEST(InstallmentBeanTest, JsonForms)
{
    const InstallmentComponent component {3, 100.5, 0, 0, true, false};
    // Zero values and the false flag are left out of the text. The key is spelled "peroid" in
    // stored data, so correcting it would make saved rows unreadable; the parse below throws when
    // it is missing.
    EXPECT_EQ(component.toJson().dump(), R"({"amount":100.5,"peroid":3,"custom":true})");
    const InstallmentComponent back = InstallmentComponent::fromJson(component.toJson());
    EXPECT_EQ(back, component);
    EXPECT_THROW(InstallmentComponent::fromJson(nlohmann::ordered_json::parse(R"({"amount":1.0})")), std::exception);

    MortgageInfo info = commercialInfo(1, 2);
    info.lastSYChangePeriod = 4;
    info.adjuestLogs = QList<MortgageAdjuestLog> {{4, 1000.0, std::nullopt, 3.5, std::nullopt, std::nullopt, 200}};
    // The adjustments are a JSON string inside the JSON, hence the escaped quotes. Unset fields
    // are dropped from them, while zero rates in the outer object are kept.
    EXPECT_EQ(info.toJson().dump(),
              R"({"type":0,"repay":1,"gjjRate":0.0,"rate":4.9,"lastSYChangePeriod":4,)"
              R"("adjuestLogs":"[{\"period\":4,\"amount\":1000.0,\"rate\":3.5,\"gjjPeriods\":200}]","precision":2})");
    EXPECT_EQ(MortgageInfo::fromJson(info.toJson()), info);
    // The adjusted rate of 3.5 overrides the original 4.9.
    EXPECT_DOUBLE_EQ(info.realRate(), 3.5);

    const InstallmentComponentsConverter &converter = InstallmentComponentsConverter::instance();
    // Null or absent text means that no list was stored, which differs from broken text: that
    // throws.
    EXPECT_FALSE(converter.decode(QString()));
    EXPECT_FALSE(converter.decode(std::nullopt));
    EXPECT_EQ(converter.decode(converter.encode(QList<InstallmentComponent> {component})),
              QList<InstallmentComponent> {component});
    EXPECT_THROW(converter.decode(QStringLiteral("{")), std::exception);
}
