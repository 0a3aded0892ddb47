#pragma once

#include "support/data_generator.h"

#include "core/db/change_stream.h"
#include "core/db/watched_query.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

class AppDatabase;

// Opens a fresh, seeded database in the benchmark's private home, replacing
// any file left by an earlier benchmark.
AppDatabase &openFreshBenchDatabase();

// Opens, as openFreshBenchDatabase, a database filled by the generator of
// `shape`. The filled file is kept in the benchmarks' cache folder (beside
// the programs, or PIMO_BENCH_CACHE), so that a million bills are generated
// once and every later run copies the file; returns the dictionaries' ids
// and the bills' rids as fill() does.
DataGenerator::Filled openGeneratedBenchDatabase(const DataGenerator::Shape &shape = {});

// Adds `count` bills spread over the seeded types, in one batch.
void insertBenchBills(int count);

// Times one re-run of a watched list per iteration: its table is announced
// and the loop runs until the fresh result arrived. Returns the row count of
// the last result.
template<class T>
qsizetype timeWatchedListRerun(benchmark::State &state, ChangeStream &changes, WatchedQuery<QList<T>> &watched)
{
    qint64 emissions = 0;
    qsizetype rows = 0;
    watched.listen(nullptr, [&](const QList<T> &result) {
        ++emissions;
        rows = result.size();
    });
    while (emissions == 0)
        QCoreApplication::processEvents();
    for (auto _ : state) {
        const qint64 before = emissions;
        changes.announce(watched.table());
        while (emissions == before)
            QCoreApplication::processEvents();
    }
    return rows;
}
