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
