/*
 * Runs the settings load and then the book load to completion before setting the toast presenter
 * and a gold price of 450.
 */
#include "support/gold_pages_setup.h"

#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"

void startGoldPages(RecordingToasts &toasts)
{
    awaitTask(KVManager::instance().init());
    awaitTask(BookManager::instance().init());
    setToastPresenter(&toasts);
    CashManager::instance().goldPrice().set(450);
}
