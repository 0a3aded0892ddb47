#include "core/managers/cash_manager.h"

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
