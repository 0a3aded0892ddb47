#include "core/managers/cash_manager.h"

#include <stdexcept>

// PROVISIONAL: replaced by the balance pass.
namespace {
[[noreturn]] void provisional(const char *what)
{
    throw std::logic_error(what);
}
} // namespace

CashManager::CashManager() = default;

QCoro::Task<> CashManager::reload()
{
    provisional("reload");
    co_return;
}

void CashManager::debounceLoad()
{
    provisional("debounceLoad");
}

void CashManager::loadCashs()
{
    provisional("loadCashs");
}

double CashManager::billAmount(std::optional<qint64>) const
{
    provisional("billAmount");
}

QCoro::Task<CashStatistics> CashManager::loadHideCashs(int)
{
    provisional("loadHideCashs");
    co_return {};
}

void CashManager::refreshGoldPrice()
{
    provisional("refreshGoldPrice");
}

double CashManager::netAssetsWithSwitches(const CashStatistics &) const
{
    provisional("netAssetsWithSwitches");
}

QCoro::Task<> CashManager::runStatisticsPass()
{
    provisional("runStatisticsPass");
    co_return;
}

void CashManager::loadBnplPendingStats(QMap<qint64, CashStatistics> &) const
{
    provisional("loadBnplPendingStats");
}
