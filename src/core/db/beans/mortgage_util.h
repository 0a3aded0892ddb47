#pragma once

#include <optional>

// Equal instalments ("等额本息").
struct BenXiResult
{
    double monthlyPayment = 0;
    double totalPayment = 0;
    double totalInterest = 0;

    BenXiResult operator+(const std::optional<BenXiResult> &other) const;
};

// Equal principal ("等额本金").
struct BenJinResult
{
    double monthlyPrincipal = 0;
    double firstInterest = 0;
    double monthlyDecrease = 0;
    double totalInterest = 0;
    double totalPayment = 0;

    BenJinResult operator+(const std::optional<BenJinResult> &other) const;
};

// The two loan calculators over n monthly periods, principal P and annual
// rate R in percent. Nothing is rounded. A rate of 0 spreads the principal
// evenly without interest; a non-positive principal or period count, or a
// negative rate, gives none.
namespace MortgageUtil {

std::optional<BenXiResult> calculateBenXi(int n, double principal, double rate);
std::optional<BenJinResult> calculateBenJin(int n, double principal, double rate);
// The principal part of period k (from 1) of an equal-instalment loan.
double principalOfBenXi(int n, double principal, double rate, int k);

} // namespace MortgageUtil
