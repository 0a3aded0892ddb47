/*
 * Converts the amounts entered for an account into the bill's currency and totals them for the
 * bill. applyEntered fills one entry, and recompute has to run after entries change, because
 * available compares a fresh sum with the stored total. The two exchange rate methods both take a
 * reciprocal, so a bill's rate is the inverse of the entry's.
 */
#include "core/beans/payment_cash_group.h"

#include "common/num_extension.h"

#include <cmath>

namespace {

constexpr double kTolerance = 1e-10;

double roundTo6(double value)
{
    return NumExtension::roundHalfAway(value, 6);
}

} // namespace

void PaymentCash::applyEntered(double enteredAmount, std::optional<double> enteredDiscount,
                               std::optional<double> enteredRate)
{
    payAmount = enteredAmount;
    payDiscount = enteredDiscount;
    // Must be stored before rateOrOne reads it: with a rate of 7.2, an entered 100 becomes 720 and
    // a discount of 5 becomes 36.
    rate = enteredRate;
    const double factor = rateOrOne();
    amount = enteredAmount * factor;
    discount = enteredDiscount ? std::optional<double>(*enteredDiscount * factor) : std::nullopt;
}

std::optional<double> PaymentCash::billExchangerate() const
{
    if (!rate || std::abs(*rate) < kTolerance || !std::isfinite(*rate))
        return std::nullopt;
    return roundTo6(1.0 / *rate);
}

std::optional<double> PaymentCash::rateFromBillExchangerate(std::optional<double> exchangerate)
{
    if (!exchangerate || std::abs(*exchangerate) < kTolerance || !std::isfinite(*exchangerate))
        return std::nullopt;
    // Rounding makes the round trip inexact: a rate of 7.2 is written as 0.138889 and read back as
    // 7.199994.
    return roundTo6(1.0 / *exchangerate);
}

void PaymentCashGroup::recompute()
{
    amount = 0;
    // Cleared rather than set to 0, so that "no entry has a discount" stays distinct from a total
    // of 0.
    discount.reset();
    for (const PaymentCash &payment : payments) {
        amount += payment.amount;
        if (payment.discount)
            discount = discount.value_or(0) + *payment.discount;
    }
}

bool PaymentCashGroup::available() const
{
    if (payments.size() < 2)
        return false;
    double sum = 0;
    for (const PaymentCash &payment : payments)
        sum += payment.amount;
    // A NaN difference fails the comparison and so gives false.
    return std::abs(sum - amount) < kTolerance;
}

qsizetype PaymentCashGroup::indexOfCash(qint64 cid) const
{
    for (qsizetype i = 0; i < payments.size(); ++i) {
        if (payments[i].cid == cid)
            return i;
    }
    return -1;
}
