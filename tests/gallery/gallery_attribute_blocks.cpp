// The charts page's tag, member, payer and merchant blocks over a book of
// their own: a month of bills with tags in groups, shared members, payers
// and merchants, and the month before to compare with.
#include "gallery.h"

#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "features/home/analysis/analyse_member_pie_chart.h"
#include "features/home/analysis/analyse_merchant_pie_chart.h"
#include "features/home/analysis/analyse_payer_pie_chart.h"
#include "features/home/analysis/analyse_tag_pie_chart.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A book number of its own keeps the sums below apart from bills in other books, since the filter
// in blockWindow asks for this book alone.
constexpr qint64 kBlocksBook = 7;

// Fills the book once per process. The relation rows are plain inserts, so a second run would add
// the bills and their shares again and double the sums.
void prepareBlocks()
{
    static bool prepared = false;
    if (prepared)
        return;
    // Set before the work starts, so a run that stops early for want of expense types is not tried
    // again by the next window.
    prepared = true;
    openGalleryDatabase();
    const QList<BillTypeBean> expenses = BillTypeManager::instance().usefulTypesOfIncome(2);
    // The bills below pick their type by index 0, 1 or 2, so three expense types are the least
    // that will do.
    if (expenses.size() < 3)
        return;
    SqlConnection &sql = DB::instance().sql();
    // Covers three kinds of father: NULL for the group 9710, 9710 for the two tags inside it, and
    // 0 for a tag outside any group. The ids are high and fixed, so a repeated insert replaces its
    // own rows. The colours are ARGB values cast to qint64, as they do not fit a signed 32-bit
    // integer.
    sql.execute(QStringLiteral("INSERT OR REPLACE INTO tag (tagId, type, name, color, father) VALUES "
                               "(9710, 1, '出行', ?1, NULL), (9711, 1, '打车', ?2, 9710), (9712, 1, '火车', ?3, 9710), "
                               "(9713, 1, 'weekend', ?4, 0)"),
                {qint64(0xFF4C8DF6), qint64(0xFFF5A623), qint64(0xFF7ED321), qint64(0xFFEEEEEE)});
    // The second name holds markup on purpose: a label that treats names as rich text would show
    // it bold instead of printing the tags.
    sql.execute(
        QStringLiteral("INSERT OR REPLACE INTO member (mid, name) VALUES (9701, '小明'), (9702, '<b>阿华</b>')"));
    sql.execute(QStringLiteral("INSERT OR REPLACE INTO common_group (cmgid, type, name) VALUES "
                               "(9703, 1, '便利店'), (9704, 1, 'Coffee & Tea, a long merchant name that wraps')"));
    // The rows went in by plain SQL, past the managers, so their lists have to be read again
    // before a chart looks up a name.
    TagManager::instance().reload();
    MemberManager::instance().reload();
    CommonGroupManager::instance().reload();
    // October adds up to 695.5 and September, the month to compare with, to 210. In October tag
    // 9711 has 128 + 32 = 160, its group 9710 has 620 with the 460 of tag 9712, and merchant 9704
    // has 460 + 75.5 = 535.5.
    const struct
    {
        int month;
        int type;
        double amount;
        qint64 tag;
        qint64 payer;
        qint64 merchant;
    } bills[] = {
        {10, 0, 128, 9711, 9701, 9703}, {10, 1, 460, 9712, 9702, 9704}, {10, 2, 75.5, 9713, 9701, 9704},
        {10, 0, 32, 9711, 9702, 9703},  {9, 0, 90, 9711, 9701, 9703},   {9, 1, 120, 9712, 9702, 9704},
    };
    for (const auto &entry : bills) {
        BillBean bill;
        bill.bid = kBlocksBook;
        bill.income = 2;
        bill.tid = expenses.at(entry.type).tid;
        bill.amount = entry.amount;
        bill.payer = QString::number(entry.payer);
        bill.merchantId = entry.merchant;
        bill.billTime = QDateTime(QDate(2025, entry.month, 12), QTime(12, 0));
        const BillBean saved = BillController::instance().createOrUpdateBill(bill, false);
        // Without a row id there is nothing to tie the tag and the members to, so the bill goes
        // without them.
        if (!saved.rid)
            continue;
        sql.execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, ?2)"),
                    {*saved.rid, entry.tag});
        // The payer bears three quarters and the other member one quarter. For 128 paid by 9701,
        // half is 64, so 9701 gets 128 - 32 = 96 and 9702 gets 32, which adds up to the amount
        // again.
        const double half = entry.amount / 2;
        for (qint64 mid : {qint64(9701), qint64(9702)})
            sql.execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?1, ?2, ?3)"),
                        {*saved.rid, mid, mid == entry.payer ? entry.amount - half / 2 : half / 2});
    }
}

// Runs the event loop until `ready` holds or five seconds are over, then eight more turns for the
// layout and painting that the last change queued. It reports nothing on a timeout, so the window
// is then shown as far as it got.
void settle(const std::function<bool()> &ready)
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !ready())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int turn = 0; turn < 8; ++turn)
        QApplication::processEvents();
}

// Builds one block in a window, waits for its rows, and lets `prepare` open something in it.
// `prepare` has to come after the first wait, because it addresses rows by id and these exist only
// once loaded.
QWidget *blockWindow(const std::function<AnalyseAttributePieChart *(BillQueryFilter)> &make,
                     const std::function<void(AnalyseAttributePieChart *)> &prepare = {})
{
    prepareBlocks();
    BillQueryFilter filter;
    filter.bids = {kBlocksBook};
    // The range runs from midnight on 1 October to midnight on 1 November. The bills lie on the
    // 12th of their month, well away from both ends.
    filter.range = BillDateRange {QDateTime(QDate(2025, 10, 1), QTime()), QDateTime(QDate(2025, 11, 1), QTime())};
    auto *window = new QWidget;
    window->setFixedSize(380, 820);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 0, 8, 0);
    AnalyseAttributePieChart *block = make(filter);
    layout->addWidget(block);
    layout->addStretch(1);
    // A real window: the gallery is run under a virtual display to look at it.
    window->show();
    // Waits for the comparison as well as the rows, so the picture is not taken with the earlier
    // month still loading. With no bills in the book this runs to the deadline.
    settle([block] { return block->hasRows() && !block->isLoadingCompare(); });
    if (prepare) {
        prepare(block);
        // The condition is never true, so this spends the full five seconds, giving the opened row
        // time to load and any animation time to end. The four windows that pass a `prepare` each
        // take that long.
        settle([] { return false; });
    }
    return window;
}

const GalleryRegistration
    blocks(QStringLiteral("attribute_blocks"), QStringLiteral("tag, member, payer and merchant blocks"), [] {
        return galleryRow({
            {QStringLiteral("tags, one opened"),
             blockWindow([](BillQueryFilter filter) { return new AnalyseTagPieChart(filter, AnalyseDateUnit::Month); },
                         [](AnalyseAttributePieChart *block) {
                             // The cast holds because the first lambda of this entry makes an
                             // AnalyseTagPieChart. Grouping is switched off first, since 9711 is a
                             // single tag and not a group.
                             static_cast<AnalyseTagPieChart *>(block)->setGrouped(false);
                             block->toggleOpened(9711);
                         })},
            {QStringLiteral("tag groups, one opened"),
             blockWindow([](BillQueryFilter filter) { return new AnalyseTagPieChart(filter, AnalyseDateUnit::Month); },
                         [](AnalyseAttributePieChart *block) {
                             auto *tags = static_cast<AnalyseTagPieChart *>(block);
                             // Here the id is that of the group, 9710, so the block has to be in
                             // its grouped form before the group is opened.
                             tags->setGrouped(true);
                             tags->toggleGroupOpened(9710);
                         })},
            {QStringLiteral("members, one opened"),
             blockWindow(
                 [](BillQueryFilter filter) { return new AnalyseMemberPieChart(filter, AnalyseDateUnit::Month); },
                 [](AnalyseAttributePieChart *block) { block->toggleOpened(9701); })},
            {QStringLiteral("payers"), blockWindow([](BillQueryFilter filter) {
                 return new AnalysePayerPieChart(filter, AnalyseDateUnit::Month);
             })},
            {QStringLiteral("merchants, one opened"),
             blockWindow(
                 [](BillQueryFilter filter) { return new AnalyseMerchantPieChart(filter, AnalyseDateUnit::Month); },
                 [](AnalyseAttributePieChart *block) { block->toggleOpened(9704); })},
        });
    });

} // namespace
