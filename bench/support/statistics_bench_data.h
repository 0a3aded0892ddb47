#pragma once

#include <QList>

// The bill counts the bills table's benchmarks run at, the smaller first:
// 100,000 and 1,000,000, or only PIMO_BENCH_BILLS when it is set.
QList<int> statisticsBenchSizes();

// A fresh database of `bills` generated bills with the managers started on
// it; the same count again keeps the one there.
void seedStatisticsBench(int bills);
