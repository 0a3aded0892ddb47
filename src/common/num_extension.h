#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cmath>
#include <concepts>
#include <functional>
#include <optional>


// The user's settings that amount texts follow. The application hands them in
// through a provider so that a changed setting shows at the next call.
struct NumFormatSettings
{
    // Always two decimals; otherwise at most two, trailing zeros dropped.
    bool twoDeciaml = true;
    // Digits per group in the integer part: 0 none, 3 thousands, 4 ten-thousands.
    int amountGroupSize = 3;
    // Multi-currency bookkeeping; only then are currency symbols shown.
    bool currencyEnable = false;
    // The base currency (ISO 4217); "CNY" when absent.
    std::optional<QString> currency;
    // The account manager's display symbol ("unit") of each currency code.
    QHash<QString, QString> currencyUnits;

    QString baseCurrency() const { return currency.value_or(QStringLiteral("CNY")); }
};

// Formatting of numbers and amounts. Every text uses "." as decimal point,
// "-" as minus sign and "," between digit groups, whatever the language.
class NumExtension
{
public:
    static void setSettingsProvider(std::function<NumFormatSettings()> provider);
    static NumFormatSettings currentSettings();

    // The amount by the bill-entry settings, without symbol: rounded to cents
    // half away from zero, "Infinite" and "NaN" for non-finite values.
    static QString formatCurrency(double value);
    static QString formatCurrency(double value, const NumFormatSettings &settings);
    static QString formatCurrency(qint64 value, const NumFormatSettings &settings);
    template<std::integral T> static QString formatCurrency(T value)
    {
        return formatCurrency(static_cast<qint64>(value), currentSettings());
    }

    // The amount with its currency symbol when multi-currency is on (or when
    // showSymbol is set); the symbol follows the number for a few currencies.
    static QString numCurrencyWithCode(double value, const std::optional<QString> &code = std::nullopt,
                                       bool showSymbol = false);
    static QString numCurrencyWithCode(double value, const std::optional<QString> &code, bool showSymbol,
                                       const NumFormatSettings &settings);
    // Compact amount (at most two decimals, no grouping) with the base
    // currency's symbol when multi-currency is on.
    static QString numCurrencyWithoutZero(double value);
    static QString numCurrencyWithoutZero(double value, const NumFormatSettings &settings);
    // The symbol shown for a currency code: the account manager's, else ICU's
    // short symbol, else the code itself.
    static QString currencySymbol(const QString &code, const NumFormatSettings &settings);
    // The Chinese name of an ISO currency code ("美元" for USD); the code
    // itself when it has none.
    static QString currencyChineseName(const QString &code);

    // The one rounding of money: at `decimals` decimals, halves away from
    // zero, where a scaled value within a few units of the last place of a
    // half counts as that half (1.005 gives 1.01, -0.125 gives -0.13). A
    // value that is not finite, or cannot be scaled, comes back unchanged.
    static double roundHalfAway(double value, int decimals = 2);
    // At most `decimals` decimals, halves away from zero, no trailing zeros.
    static QString toStringAsFixedWithoutZero(double value, int decimals = 2);
    // The shortest decimal text that reads back as the same double, with at
    // least one digit after the point (1 gives "1.0", 0.1 + 0.2 gives
    // "0.30000000000000004"); "NaN" and "Infinity" as formatCurrency writes
    // them.
    static QString toShortestWithDecimal(double value);
    // No decimals for a whole value, else exactly two.
    static QString toDoubleStringAsFixed(double value);
    // Rounded down (up) to cents; a value already on a cent stays as it is.
    static double toFloorPrecision(double value);
    static double toCeilPrecision(double value);

    static bool isZero(double value) { return std::abs(value) <= 0.000001; }
    // The money rules' tighter test: amounts this close to 0 are treated as 0.
    static bool isNegligible(double value) { return std::abs(value) < 1e-10; }
    static bool isNotZero(double value) { return !isZero(value); }
    // "07" for 7; other values (10 and above, negatives) as plain decimals.
    static QString padLeft(int value);
};

// The test of quantities: a magnitude below 1e-10 is no quantity at all.
class DoubleExtension
{
public:
    static bool isZero(double value) { return std::abs(value) < 1e-10; }
};
