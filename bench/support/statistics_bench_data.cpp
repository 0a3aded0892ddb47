#include "support/statistics_bench_data.h"

#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "app/managers_rebinder.h"

#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <malloc.h>

QList<int> statisticsBenchSizes()
{
    if (const int only = qEnvironmentVariableIntValue("PIMO_BENCH_BILLS"); only > 0)
        return {only};
    return {100000, 1000000};
}

void seedStatisticsBench(int bills)
{
    static int seeded = 0;
    if (seeded == bills)
        return;
    // The generated file is kept in the benchmarks' cache, so that a
    // million bills are generated once for every program that reads them.
    DataGenerator::Shape shape;
    shape.bills = bills;
    openGeneratedBenchDatabase(shape);
    QCoro::waitFor(initManagers());
    // The generator's bills are gone; what the allocator kept of them is
    // not the page's.
    malloc_trim(0);
    seeded = bills;
}
