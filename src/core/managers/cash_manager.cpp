#include "core/managers/cash_manager.h"

CashManager &CashManager::instance()
{
    static CashManager manager;
    return manager;
}
