// One paint of the bills table with hostile texts against the same table
// without them: a one-line remark of a megabyte and a tag named with
// 100,000 characters must cost what short ones do.
#include "support/bench_main.h"
#include "support/db_bench_data.h"

#include "core/db/beans/tag_bean.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/account_grid_view.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

// Times the rendering of one bills grid holding 40 bills, once with short texts and once with
// three huge ones. The bills go through a data source into the grid, whose viewport is rendered to
// an image over and over; the two registrations at the end differ only in the `hostile` flag, so
// their times compare directly.
QList<BillBean> tableBills(bool hostile)
{
    QList<BillBean> bills;
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0));
    for (int index = 0; index < 40; ++index) {
        BillBean bill;
        bill.rid = index + 1;
        bill.bid = 1;
        bill.tid = 1;
        bill.income = 2;
        bill.amount = 10.5 + index;
        bill.billTime = start.addSecs(-3600 * index);
        bill.remark = QStringLiteral("Lunch with colleagues %1").arg(index);
        TagBean tag;
        tag.tagId = 1 + index % 3;
        tag.name = QStringLiteral("Work %1").arg(index % 3);
        bill.tagList = QList<TagBean> {tag};
        bills.append(bill);
    }
    if (hostile) {
        // `1 << 20` is 1,048,576 characters without a line break. The three altered bills carry
        // the latest times, 12:00, 11:00 and 10:00.
        bills[0].remark = QString(1 << 20, QLatin1Char('m'));
        bills[1].tagList->first().name = QString(100'000, QChar(0x6807));
        bills[2].remark = QString(1 << 20, QChar(0x5907));
    }
    return bills;
}

void paintBillsTable(benchmark::State &state, bool hostile)
{
    openFreshBenchDatabase();
    // Declared before the grid, which keeps a pointer to it, so that it is destroyed after the
    // grid.
    AccountDataSource source(QList<BillBean> {}, AccountDataSource::defaultColumnIds());
    source.updateData(tableBills(hostile), QString(), {});
    AccountGridView grid;
    grid.setSource(&source);
    grid.resize(1400, 900);
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    // Filling and showing the grid are done by now, so a run holds the paint alone. The painter is
    // ended before the image's bytes are read.
    for (auto _ : state) {
        QPainter painter(&image);
        grid.viewport()->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK_CAPTURE(paintBillsTable, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paintBillsTable, hostileTexts, true)->Unit(benchmark::kMillisecond);

} // namespace

PIMO_BENCHMARK_MAIN();
