// The target-day list over the generated 100,000-bill database with 1,000
// target days (solar and lunar dates, every repeat kind, passed and coming):
// a new list page until every row is built and the page painted once; one
// saved day until the page shows it; and the big-days entries of one lunar
// day against one solar day, the base of the ratio. Median and worst.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/clock.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/beans/target_day_bean.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/target_day/big_days_card.h"
#include "features/functions/target_day/target_day_manager_page.h"
#include "platform/key_value_store.h"

#include <QApplication>
#include <QImage>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

constexpr int kTargetDays = 1000;

void targetDaysSeeded()
{
    static const bool seeded = [] {
        seedBenchHome();
        QCoro::waitFor(TargetDayManager::instance().init());
        const QDateTime now = Clock::now();
        QList<TargetDayBean> days;
        for (int index = 0; index < kTargetDays; ++index) {
            TargetDayBean day;
            day.name = QStringLiteral("day %1").arg(index);
            // Half passed, half coming, spread over thirty years.
            day.date = now.addDays((index % 2 == 0 ? -1 : 1) * (index * 11 % 10950));
            day.isNongli = index % 4 == 0;
            if (index % 3 != 0)
                day.repeat = RepeatBean {1, index % 3 == 1 ? RepeatUnit::Year : RepeatUnit::Month};
            day.createDate = now.addSecs(-index * 60);
            days.append(day);
        }
        for (const TargetDayBean &day : days)
            TargetDayManager::instance().updateTargetDay(day);
        processEventsUntil([] { return TargetDayManager::instance().targetDays().get().size() == kTargetDays; });
        return true;
    }();
    (void)seeded;
}

struct ShownTargetDayList : ShownPage<TargetDayManagerPage>
{
    ShownTargetDayList()
        : ShownPage(std::make_unique<TargetDayManagerPage>(), QSize(1280, 860), false)
    {
    }
};

void BM_TargetDayListFirstPaint(benchmark::State &state)
{
    targetDaysSeeded();
    KeyValueStore::instance().write(QString::fromLatin1(TargetDayManagerPage::kSortKey),
                                    int(TargetDayManagerPage::byDefault));
    const std::vector<double> times = timeFreshPages<ShownTargetDayList>(
        state, [](ShownTargetDayList &shown) { return shown.page->rows().size() == kTargetDays; },
        "the list never showed every day");
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_TargetDayListFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// One day renamed and saved as the editor does, until the list shows the new
// name and is drawn again. The manager's 300 ms wait before it recomputes
// the next dates is left out: the deferred calls run at once.
void BM_TargetDayListRefreshAfterSave(benchmark::State &state)
{
    targetDaysSeeded();
    ImmediateTimers timers;
    ShownTargetDayList shown;
    if (!processEventsUntil([&] { return shown.page->rows().size() == kTargetDays; })) {
        state.SkipWithError("the list never showed every day");
        return;
    }
    shown.render();
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        TargetDayBean day = TargetDayManager::instance().targetDays().get().at(round % kTargetDays);
        day.name = QStringLiteral("renamed %1").arg(++round);
        const QString name = day.name;
        const auto start = std::chrono::steady_clock::now();
        TargetDayManager::instance().updateTargetDay(day);
        const bool shownAgain = processEventsUntil([&] {
            const QList<TargetDayBean> &rows = shown.page->shownDays();
            return std::any_of(rows.begin(), rows.end(), [&](const TargetDayBean &row) { return row.name == name; })
                && shown.page->rows().size() == kTargetDays;
        });
        if (!shownAgain) {
            state.SkipWithError("the saved day never showed");
            break;
        }
        shown.render();
        times.push_back(millisecondsSince(start));
    }
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_TargetDayListRefreshAfterSave)->Unit(benchmark::kMillisecond)->Iterations(20);

TargetDayBean bigDaysOf(bool lunar)
{
    TargetDayBean day;
    day.name = lunar ? QStringLiteral("lunar") : QStringLiteral("solar");
    day.date = QDateTime(QDate(1990, 2, 14), QTime(0, 0));
    day.isNongli = lunar;
    day.repeat = RepeatBean {1, RepeatUnit::Year};
    return day;
}

// The entries a big-days card lists (countdowns, milestones, a hundred
// anniversaries), computed as the card does on every build.
void timeBigDays(benchmark::State &state, bool lunar)
{
    const TargetDayBean day = bigDaysOf(lunar);
    const QDateTime now = Clock::now();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QList<BigDaysCard::BigDay> entries = BigDaysCard::entries(day, now);
        for (const BigDaysCard::BigDay &entry : entries)
            benchmark::DoNotOptimize(BigDaysCard::dateOf(day, entry));
        times.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(entries.size());
    }
    reportMedianAndWorst(state, times);
}

void BM_BigDaysSolar(benchmark::State &state)
{
    timeBigDays(state, false);
}
BENCHMARK(BM_BigDaysSolar)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_BigDaysLunar(benchmark::State &state)
{
    timeBigDays(state, true);
}
BENCHMARK(BM_BigDaysLunar)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

PIMO_BENCHMARK_MAIN();
