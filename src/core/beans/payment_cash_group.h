#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One account's part of a combined payment: what is paid from or into the
// account in its own currency, and the same in the bill's currency.
struct PaymentCash
{
    qint64 cid = 0;
    // In the account's currency, the discount included; none for a new entry
    // until its amounts were entered.
    std::optional<double> payAmount;
    std::optional<QString> payCode;
    // In the bill's currency; 0 for a new entry.
    double amount = 0;
    std::optional<QString> currencyCode;
    // Units of the bill's currency per unit of the account's; none means 1.
    std::optional<double> rate;
    std::optional<double> payDiscount;
    std::optional<double> discount;

    PaymentCash copy() const { return *this; }
    double rateOrOne() const { return rate.value_or(1.0); }
    // The amount shown for the entry: what was paid, else the bill-side value.
    double shownAmount() const { return payAmount.value_or(amount); }

    // Stores the entered amounts (in the account's currency) and converts
    // them into the bill's currency with `rate` (none: 1).
    void applyEntered(double enteredAmount, std::optional<double> enteredDiscount, std::optional<double> enteredRate);

    // The exchange rate a bill written from this entry carries: 1 / rate,
    // rounded to 6 decimals; none without a rate (or a rate of 0, which
    // has no inverse).
    std::optional<double> billExchangerate() const;
    // The entry's rate read back from a bill's exchange rate.
    static std::optional<double> rateFromBillExchangerate(std::optional<double> exchangerate);

    bool operator==(const PaymentCash &) const = default;
};

// The combined payment of one bill over several accounts.
struct PaymentCashGroup
{
    // The sum of the entries' amounts, in the bill's currency.
    double amount = 0;
    std::optional<QString> currencyCode;
    // The sum of the entries' discounts; none when no entry has one.
    std::optional<double> discount;
    QList<PaymentCash> payments;

    // Sets amount and discount to the sums over the entries.
    void recompute();
    // Two entries or more whose amounts add up to `amount`; a NaN anywhere
    // makes the group unusable.
    bool available() const;
    PaymentCashGroup copy() const { return *this; }
    // The index of the entry of account `cid`; -1 when it has none.
    qsizetype indexOfCash(qint64 cid) const;

    bool operator==(const PaymentCashGroup &) const = default;
};

