#pragma once

#include "core/beans/others/currency_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The user's own edits of the currency list: currencies they added or
// restyled, and exchange rates they fixed by hand. Both live in the
// database key-value settings, so they travel with backups; every operation
// reads the settings' current map, so it sees the latest completed write.
class CustomCurrencyManager
{
public:
    static constexpr const char *kCurrenciesKey = "kv_custom_currencys";
    static constexpr const char *kExchangeRatesKey = "kv_custom_exchangerates";

    // Rate key to rate, in stored order: one unit of the key's first currency
    // is worth that many units of its second.
    using ExchangeRates = nlohmann::ordered_map<QString, double>;

    static CustomCurrencyManager &instance();

    // "A-B" of the upper-cased codes ("USD-CNY").
    static QString rateKey(const QString &codeA, const QString &codeB);

    // The stored rates; empty when missing or not an object. A value that is
    // no number and whose text reads as none is NaN, which every rate lookup
    // takes as missing: a damaged entry must not convert at a made-up rate.
    ExchangeRates customExchangerates() const;
    // Units of `to` per unit of `from`: 1 for equal codes, else the rate of
    // from-to, else 1 over the rate of to-from; a rate that is not above 0
    // counts as missing.
    std::optional<double> customExchangerate(const QString &from, const QString &to) const;
    // The codes `code` has a rate with, each once, in stored order.
    QStringList customExchangerateCodes(const QString &code) const;
    // Whether a rate between the two is stored, in either direction.
    bool hasCustomExchangerate(const QString &codeA, const QString &codeB) const;
    // Stores the rate of A-B (B-A stays as it is); the write is queued, not
    // awaited.
    void setCustomExchangerate(const QString &codeA, const QString &codeB, double rate);
    // Removes A-B and B-A.
    QCoro::Task<> removeCustomExchangerate(QString codeA, QString codeB);

    // The user-defined currencies in stored order; empty when missing or
    // unreadable.
    QList<CurrencyBean> customCurrencies() const;
    std::optional<CurrencyBean> customCurrencyOf(const QString &code) const;
    bool isCustomCurrency(const QString &code) const;
    // Upper-cases the code (in `currency` itself), then replaces the entry of
    // that code or appends one.
    QCoro::Task<> upsertCustomCurrency(CurrencyBean &currency);
    // Removes the currency and every rate that names it.
    QCoro::Task<> removeCustomCurrency(QString code);

    // A new list: `currencies` with the user's edits and rates against
    // `base` laid over them, then the user's currencies the list lacks.
    QList<CurrencyBean> mergeCurrencyList(const QString &base, const QList<CurrencyBean> &currencies) const;

    // The rules above over given data rather than the stored settings, for
    // the readers of what a backup brings back.
    // The stored rate map read: each value a number, or a text that reads as
    // one, else NaN.
    static ExchangeRates readExchangerates(const nlohmann::ordered_json &stored);
    static std::optional<double> exchangerateIn(const ExchangeRates &rates, const QString &from, const QString &to);
    static QList<CurrencyBean> mergeCurrencyList(const QString &base, const QList<CurrencyBean> &currencies,
                                                 const QList<CurrencyBean> &custom, const ExchangeRates &rates);

private:
    CustomCurrencyManager() = default;

    QCoro::Task<> storeCustomCurrency(CurrencyBean currency);
    // Queues the write of the whole map; not awaited.
    static void queueRatesWrite(const ExchangeRates &rates);
    static std::optional<double> usableRate(const ExchangeRates &rates, const QString &key);
};
