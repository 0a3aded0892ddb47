// The cost of logging on the caller's path (building and queuing a line) and
// of the writer run that appends the queued lines to the file.
#include "support/bench_main.h"

#include "common/file_logger.h"

#include <benchmark/benchmark.h>

static void BM_LogInfoQueue(benchmark::State &state)
{
    FileLogger &logger = FileLogger::instance();
    for (auto _ : state) {
        logInfo(QStringLiteral("bill saved"), QStringLiteral("debug"));
        if (state.iterations() % 1024 == 0) {
            state.PauseTiming();
            logger.flushLogs();
            state.ResumeTiming();
        }
    }
    logger.flushLogs();
}
BENCHMARK(BM_LogInfoQueue);

static void BM_LogWriteBatch(benchmark::State &state)
{
    FileLogger &logger = FileLogger::instance();
    const int batch = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            logInfo(QStringLiteral("entry %1").arg(i));
        logger.flushLogs();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_LogWriteBatch)->Arg(100);

PIMO_BENCHMARK_MAIN();
