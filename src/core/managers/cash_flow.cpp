#include "core/managers/cash_manager.h"

#include "core/db/sql_value.h"

#include <stdexcept>

// PROVISIONAL: replaced by the live balance and account flow.
namespace {
[[noreturn]] void provisional(const char *what)
{
    throw std::logic_error(what);
}
} // namespace

SQLNewAssetsAnalyseBean SQLNewAssetsAnalyseBean::fromRow(const SqlRow &)
{
    provisional("SQLNewAssetsAnalyseBean::fromRow");
}

std::unique_ptr<WatchedQuery<std::optional<double>>> CashManager::newAssetsStream(qint64) const
{
    provisional("newAssetsStream");
}

std::unique_ptr<WatchedQuery<QList<SQLNewAssetsAnalyseBean>>> CashManager::newAssetsAnalyse(qint64, GroupUnit) const
{
    provisional("newAssetsAnalyse");
}
