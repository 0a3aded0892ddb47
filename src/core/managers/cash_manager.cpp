#include "core/managers/cash_manager.h"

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

CashBean CashManager::cashOf(qint64 cid) const
{
    if (std::optional<CashBean> cash = cashOfOrNull(cid))
        return *cash;
    CashBean placeholder;
    placeholder.name = QStringLiteral("?");
    placeholder.ctid = 1;
    return placeholder;
}
