// The member and tag pages over the generated 100,000-bill database: a tag
// that 3,000 bills carry, from building the tag manager to the first paint
// of that tag's bill list with its first rows and totals; and one member's
// analysis from its building to its first painted rows. The pages'
// deliberate waits run at once, so the times are the work alone. Each
// reports its median and its worst run.
#include "support/bench_events.h"
#include "support/bench_home.h"
#include "support/bench_main.h"

#include "common/timer_source.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_repository.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/home/analysis/analyse_bill_list_page.h"
#include "features/functions/member/member_manager_page.h"
#include "features/functions/tag/tag_dialogs.h"
#include "features/functions/tag/tag_manager_page.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr QSize kWindow(420, 720);
constexpr int kTaggedBills = 3000;

struct Seeded
{
    DataGenerator::Filled filled;
    TagBean tag;
};

// The seeded database plus one tag on every 33rd of the first bills, once
// per program.
const Seeded &seeded()
{
    static const Seeded made = [] {
        Seeded seeded;
        seeded.filled = seedBenchHome();
        TagBean tag(QStringLiteral("bench tag"));
        tag.father = 0;
        tag.sort = 0;
        seeded.tag = *TagManager::instance().updateTag(tag);
        SqlBatch batch = dbInstance().database().batch();
        const QList<qint64> &rids = seeded.filled.rids;
        const qsizetype step = std::max<qsizetype>(1, rids.size() / kTaggedBills);
        int tagged = 0;
        for (qsizetype at = 0; at < rids.size() && tagged < kTaggedBills; at += step, ++tagged) {
            batch.execute(QStringLiteral("UPDATE bill_record SET tags = ?1 WHERE rid = ?2"),
                          {QString::number(*seeded.tag.tagId), rids.at(at)});
            TagManager::instance().recreateBillTagRel({seeded.tag}, rids.at(at), batch);
        }
        batch.commit();
        QApplication::processEvents();
        return seeded;
    }();
    return made;
}

// The first page of rows listed and the totals read: a bill list page's
// summary, or an analysis page's trend rows.
bool listShown(const QWidget &root)
{
    if (const BillListPage *list = root.findChild<BillListPage *>()) {
        return list->listView()->billModel()->rowCount() >= int(BillRepository::kPageSize)
            && list->state().summary.get().count > 0;
    }
    const AnalyseBillListPage *analysis = root.findChild<AnalyseBillListPage *>();
    const BillListView *rows = analysis ? analysis->findChild<BillListView *>() : nullptr;
    return rows && rows->billModel()->rowCount() >= int(BillRepository::kPageSize) && !analysis->trendRows().isEmpty();
}

struct ShownTagList
{
    std::unique_ptr<QWidget> page;
    QImage frame {QSize(kWindow.width() * 2, kWindow.height()) * 2, QImage::Format_ARGB32_Premultiplied};

    ShownTagList()
    {
        frame.setDevicePixelRatio(2);
        // The manager beside the tag's bill list, as the wide window has them.
        page = std::make_unique<QWidget>();
        page->resize(kWindow.width() * 2, kWindow.height());
        page->setAttribute(Qt::WA_DontShowOnScreen);
        auto *manager = new TagManagerPage(page.get());
        manager->setGeometry(0, 0, kWindow.width(), kWindow.height());
        QWidget *list = manager->buildTagBillList(defaultTagGroup(), seeded().tag);
        list->setParent(page.get());
        list->setGeometry(kWindow.width(), 0, kWindow.width(), kWindow.height());
        page->show();
    }
    void render() { page->render(&frame); }
};

void BM_TagManagerToTagBillList(benchmark::State &state)
{
    seeded();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    const std::vector<double> times = timeFreshPages<ShownTagList>(
        state, [](const ShownTagList &shown) { return listShown(*shown.page); }, "the tag's bills did not load");
    TimerSource::setCurrent(nullptr);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_TagManagerToTagBillList)->Unit(benchmark::kMillisecond)->Iterations(15);

struct ShownMemberAnalysis
{
    std::unique_ptr<QWidget> page;
    QImage frame {kWindow * 2, QImage::Format_ARGB32_Premultiplied};

    ShownMemberAnalysis()
    {
        frame.setDevicePixelRatio(2);
        const MemberBean member = *MemberManager::instance().memberOf(seeded().filled.mids.first());
        page.reset(MemberManagerPage::analyseShell(member, {}));
        page->resize(kWindow);
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
    }
    void render() { page->render(&frame); }
};

void BM_MemberAnalysis(benchmark::State &state)
{
    seeded();
    ImmediateTimers timers;
    TimerSource::setCurrent(&timers);
    const std::vector<double> times = timeFreshPages<ShownMemberAnalysis>(
        state, [](const ShownMemberAnalysis &shown) { return listShown(*shown.page); },
        "the member's bills did not load");
    TimerSource::setCurrent(nullptr);
    reportMedianAndWorst(state, times);
}
BENCHMARK(BM_MemberAnalysis)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

PIMO_BENCHMARK_MAIN();
