// The start-up load of every process-wide manager on a database of 100,000
// bills: the key-value settings, books, bill types, account lists, groups,
// members and tags, until each cache holds its table.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "app/managers_rebinder.h"
#include "core/db/app_database.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

void BM_InitManagers(benchmark::State &state)
{
    openGeneratedBenchDatabase();
    for (auto _ : state) {
        QCoro::waitFor(initManagers());
        // The account lists arrive through the event loop after init returns.
        while (CashManager::instance().cashes().isEmpty() || CashManager::instance().cashGroups().isEmpty())
            QCoreApplication::processEvents();
        state.PauseTiming();
        if (BookManager::instance().books().isEmpty() || BillTypeManager::instance().types().isEmpty()
            || TagManager::instance().tags().isEmpty() || MemberManager::instance().members().isEmpty()) {
            state.SkipWithError("a manager did not load its table");
            break;
        }
        CashManager::instance().setCashes({});
        CashManager::instance().setCashGroups({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitManagers)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN()
