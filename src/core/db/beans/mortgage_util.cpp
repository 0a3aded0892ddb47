/*
 * Works out the repayment figures of equal-instalment and equal-principal loans, and adds such
 * results together. All three calculating functions put their input through computable first;
 * refused input gives nullopt, or 0 from principalOfBenXi. The sums accept an optional second
 * result and take a missing one as adding nothing, so a calculator's return value can be passed
 * straight in.
 */
#include "core/db/beans/mortgage_util.h"

#include <cmath>

BenXiResult BenXiResult::operator+(const std::optional<BenXiResult> &other) const
{
    if (!other)
        return *this;
    return {monthlyPayment + other->monthlyPayment, totalPayment + other->totalPayment,
            totalInterest + other->totalInterest};
}

BenJinResult BenJinResult::operator+(const std::optional<BenJinResult> &other) const
{
    if (!other)
        return *this;
    return {monthlyPrincipal + other->monthlyPrincipal, firstInterest + other->firstInterest,
            monthlyDecrease + other->monthlyDecrease, totalInterest + other->totalInterest,
            totalPayment + other->totalPayment};
}

namespace MortgageUtil {

namespace {

bool computable(int n, double principal, double rate)
{
    // A NaN principal or rate fails these comparisons and is refused too.
    return principal > 0 && rate >= 0 && n > 0;
}

} // namespace

std::optional<BenXiResult> calculateBenXi(int n, double principal, double rate)
{
    if (!computable(n, principal, rate))
        return std::nullopt;
    if (rate == 0) {
        // Without interest the annuity formula divides 0 by 0.
        return BenXiResult {principal / n, principal, 0.0};
    }
    const double i = rate / 1200;
    const double q = std::pow(1 + i, n);
    BenXiResult result;
    result.monthlyPayment = principal * i * q / (q - 1);
    result.totalPayment = result.monthlyPayment * n;
    result.totalInterest = result.totalPayment - principal;
    return result;
}

std::optional<BenJinResult> calculateBenJin(int n, double principal, double rate)
{
    if (!computable(n, principal, rate))
        return std::nullopt;
    const double i = rate / 1200;
    BenJinResult result;
    result.monthlyPrincipal = principal / n;
    result.firstInterest = principal * i;
    result.monthlyDecrease = principal / n * i;
    // Interest falls by one fixed step a month, so the total is an arithmetic series: 1200 over 12
    // months at 12 percent gives i = 0.01, first interest 12, step 1 and 13 * 1200 * 0.01 / 2 =
    // 78.
    result.totalInterest = (n + 1) * principal * i / 2;
    result.totalPayment = principal + result.totalInterest;
    return result;
}

double principalOfBenXi(int n, double principal, double rate, int k)
{
    if (!(computable(n, principal, rate) && k > 0))
        return 0;
    if (rate == 0)
        return principal / n;
    const double i = rate / 12 / 100;
    // The principal part grows by the factor 1 + i each period, as the instalment stays level
    // while its interest shrinks.
    return principal * i * std::pow(1 + i, k - 1) / (std::pow(1 + i, n) - 1);
}

} // namespace MortgageUtil
