// The contact and merchant screens over the generated database (100,000
// bills, or --bills=N) with 200 contacts and 200 merchants: the contact
// manager from building it until every visible row shows its totals line,
// and the page of the merchant with every 50th bill (2,000 of 100,000) from
// building it until it is painted with its first rows listed and its
// figures over all of its bills read (the merchant's kept figures and the
// bills they leave out). Each reports its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "core/controllers/merchant_controller.h"
#include "core/db/bill_merchant_sums.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/contact/contact_manager_page.h"
#include "features/functions/merchant/merchant_detail_page.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/sheet/group_az_list.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr QSize kPageSize(440, 860);
constexpr int kContacts = 200;
constexpr int kMerchants = 200;

struct Seeded
{
    CommonGroupBean busyMerchant;
    qint64 merchantBills = 0;
    // Those of its listed bills the kept figures leave out.
    qint64 readOneByOne = 0;
};

// Contacts get every fifth bill in turn (100 each), merchants every other
// bill; the first merchant takes every 50th bill besides.
const Seeded &seeded()
{
    static const Seeded data = [] {
        seedBenchHome();
        SqlConnection &sql = DB::instance().sql();
        sql.transaction([&sql] {
            for (int i = 0; i < kContacts; ++i)
                sql.execute(QStringLiteral("INSERT INTO common_group (type, name, sort) VALUES (2, ?, ?)"),
                            {QStringLiteral("联系人%1").arg(i), qint64(i)});
            for (int i = 0; i < kMerchants; ++i)
                sql.execute(QStringLiteral("INSERT INTO common_group (type, name, sort) VALUES (4, ?, ?)"),
                            {QStringLiteral("Merchant %1").arg(i), qint64(i)});
        });
        const auto number = [&sql](const QString &query, const SqlArgs &args = {}) {
            const QList<SqlRow> rows = sql.rawQuery(query, args);
            return rows.isEmpty() ? qint64(0) : rows.first().optInteger(QStringLiteral("n")).value_or(0);
        };
        const qint64 firstContact = number(QStringLiteral("SELECT MIN(cmgid) AS n FROM common_group WHERE type = 2"));
        const qint64 firstMerchant = number(QStringLiteral("SELECT MIN(cmgid) AS n FROM common_group WHERE type = 4"));
        sql.execute(QStringLiteral("UPDATE bill_record SET contact = ? + (rid / 5) % ? WHERE rid % 5 = 0"),
                    {firstContact, qint64(kContacts)});
        sql.execute(QStringLiteral("UPDATE bill_record SET merchantId = ? + 1 + (rid / 2) % ? WHERE rid % 2 = 1"),
                    {firstMerchant, qint64(kMerchants - 1)});
        sql.execute(QStringLiteral("UPDATE bill_record SET merchantId = ? WHERE rid % 50 = 0"), {firstMerchant});
        CommonGroupManager::instance().reload();
        processEventsUntil([] { return CommonGroupManager::instance().activeMerchants().size() == kMerchants; });
        Seeded made;
        made.busyMerchant = *CommonGroupManager::instance().groupOf(firstMerchant);
        made.merchantBills
            = number(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE merchantId = ?"), {firstMerchant});
        made.readOneByOne = qint64(sql.rawQuery(BillMerchantSums::outsideBillsSql(), {firstMerchant}).size());
        return made;
    }();
    return data;
}

template<class Page> void showOffscreen(Page &page)
{
    page.resize(kPageSize);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.QWidget::show();
}

void BM_ContactManagerTotals(benchmark::State &state)
{
    seeded();
    QImage frame(kPageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    int visible = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = std::make_unique<ContactManagerPage>(true, std::nullopt, false);
        showOffscreen(*page);
        QApplication::processEvents();
        page->render(&frame);
        GroupAzList *list = page->list();
        const QList<int> rows = list->visibleRows();
        bool complete = !rows.isEmpty();
        for (const int row : rows)
            complete = complete && list->hasSubtitle(row);
        if (!complete) {
            state.SkipWithError("the visible rows have no totals");
            break;
        }
        visible = int(rows.size());
        times.push_back(millisecondsSince(start));
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["visible_rows"] = visible;
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_ContactManagerTotals)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_MerchantPageOpen(benchmark::State &state)
{
    const Seeded &data = seeded();
    QImage frame(kPageSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = std::make_unique<MerchantDetailPage>(data.busyMerchant);
        showOffscreen(*page);
        // Shown: its first rows and its figures over every bill.
        if (!processEventsUntil([&] {
                return page->billList()->billModel()->rowCount() > 0
                    && page->controller().billCount() > 0;
            })) {
            state.SkipWithError("the merchant's bills did not load");
            break;
        }
        page->render(&frame);
        times.push_back(millisecondsSince(start));
        state.counters["bills"] = double(page->controller().billCount());
        state.counters["rows_read"] = double(page->billList()->billModel()->bills().size());
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["merchant_bills"] = double(data.merchantBills);
    state.counters["read_one_by_one"] = double(data.readOneByOne);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_MerchantPageOpen)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

PIMO_BENCHMARK_MAIN();
