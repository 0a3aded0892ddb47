#include "core/managers/cash_manager.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include "core/managers/book_manager.h"

#include <algorithm>

CashManager &CashManager::instance()
{
    static CashManager manager;
    return manager;
}

std::optional<CashBean> CashManager::cashOfOrNull(std::optional<qint64> cid) const
{
    if (!cid)
        return std::nullopt;
    for (const CashBean &cash : cashes_) {
        if (cash.cid == cid)
            return cash;
    }
    return std::nullopt;
}

bool CashManager::isMultiAssets() const
{
    const BookManager &books = BookManager::instance();
    if (!books.shareBooks().isEmpty())
        return true;
    const bool someAccountBound
        = std::any_of(cashes_.cbegin(), cashes_.cend(), [](const CashBean &cash) { return cash.bid.has_value(); });
    return someAccountBound && books.localBooks().size() >= 2;
}

CashBean CashManager::cashOf(qint64 cid) const
{
    if (std::optional<CashBean> cash = cashOfOrNull(cid))
        return *cash;
    CashBean placeholder;
    placeholder.name = QStringLiteral("?");
    placeholder.ctid = 1;
    return placeholder;
}

std::optional<LoanBean> CashManager::loanOf(qint64 lid) const
{
    for (const LoanBean &loan : loans_) {
        if (loan.lid == lid)
            return loan;
    }
    return std::nullopt;
}

std::optional<RecycleBillBean> CashManager::fixedDepositOf(qint64 rbid) const
{
    for (const RecycleBillBean &deposit : fixedDeposits_) {
        if (deposit.rbid == rbid)
            return deposit;
    }
    return std::nullopt;
}

std::optional<CurrencyBean> CashManager::currencyOf(const QString &code, const QString &base) const
{
    const std::optional<double> customRate
        = customExchangerate ? customExchangerate(base, code) : std::optional<double>();
    if (customCurrencyOf) {
        if (std::optional<CurrencyBean> custom = customCurrencyOf(code)) {
            if (customRate)
                custom->rate = *customRate;
            return custom;
        }
    }
    nlohmann::ordered_json stored = KeyValueStore::instance().read(QStringLiteral("kStorageCurrency") + base);
    if (stored.is_null())
        return std::nullopt;
    try {
        if (stored.is_string())
            stored = BoundedJson::parseOrdered(stored.get<std::string>());
        // Decoded afresh on every call, so a custom rate never sticks to the cache.
        const CurrencyBean cached = CurrencyBean::fromJson(stored);
        if (cached.code == code)
            return cached;
        for (CurrencyBean rate : cached.rates) {
            if (rate.code != code)
                continue;
            if (customRate)
                rate.rate = *customRate;
            return rate;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("cached currency list of %1 unreadable").arg(base), error);
    }
    return std::nullopt;
}
