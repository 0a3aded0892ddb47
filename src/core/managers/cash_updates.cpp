#include "core/managers/cash_manager.h"

#include <stdexcept>

// PROVISIONAL: replaced by the account, group and loan writes.
namespace {
[[noreturn]] void provisional(const char *what)
{
    throw std::logic_error(what);
}
} // namespace

CashBean CashManager::updateCash(CashBean) const
{
    provisional("updateCash");
}

void CashManager::updateCashs(const QList<CashBean> &) const
{
    provisional("updateCashs");
}

CashGroupBean CashManager::updateCashGroup(CashGroupBean) const
{
    provisional("updateCashGroup");
}

void CashManager::updateCashGroups(const QList<CashGroupBean> &) const
{
    provisional("updateCashGroups");
}

void CashManager::deleteCashGroup(const CashGroupBean &) const
{
    provisional("deleteCashGroup");
}

bool CashManager::deleteCash(const CashBean &) const
{
    provisional("deleteCash");
}

LoanBean CashManager::updateLoan(LoanBean) const
{
    provisional("updateLoan");
}

void CashManager::updateLoans(const QList<LoanBean> &) const
{
    provisional("updateLoans");
}

bool CashManager::moveLoan(const LoanBean &, qint64) const
{
    provisional("moveLoan");
}

bool CashManager::deleteLoan(const LoanBean &) const
{
    provisional("deleteLoan");
}
