// The budgets page's category card (rows, rings, removal) and the breakdown
// its remaining figures open, with the figures given here.
#include "gallery.h"

#include "common/clock.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/budget_manager.h"
#include "features/functions/budget/budget_manager_page.h"
#include "widgets/budget_statistics_tip.h"
#include "widgets/tip_bubble.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <QVBoxLayout>

namespace {

// Carry and deduct default to 0 so that simple samples give three numbers. Income is not a
// parameter; a sample that needs it sets the field on the result.
BudgetStatistics figures(double amount, double payout, qint64 count, double carry = 0, double deduct = 0)
{
    BudgetStatistics statistics;
    statistics.amount = amount;
    statistics.payout = payout;
    statistics.count = count;
    statistics.carry = carry;
    statistics.deduct = deduct;
    return statistics;
}

// The first top-level expense type of the gallery's book with two
// sub-categories, and those two.
QList<qint64> typeWithTwoSubs()
{
    // Children are collected by parent tid in a first pass and looked up in a second, so a
    // sub-category may come before its parent in the manager's list.
    QHash<qint64, QList<qint64>> subs;
    QList<qint64> tops;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        // Types without a tid are dropped here, which makes the dereferences below valid.
        if (type.income != 2 || !type.tid)
            continue;
        // A missing fatherTid and one of 0 both count as top level.
        if (type.fatherTid.value_or(0) > 0)
            subs[*type.fatherTid].append(*type.tid);
        else
            tops.append(*type.tid);
    }
    // Walking tops keeps the manager's order. With tops 10 and 20, and 21, 22, 23 under 20, the
    // result is 20, 21, 22: type 10 has no entry, value() gives an empty list for it, and the
    // third child is left out.
    for (const qint64 tid : tops) {
        if (subs.value(tid).size() >= 2)
            return {tid, subs.value(tid).at(0), subs.value(tid).at(1)};
    }
    return {};
}

QWidget *card(bool listStyle, bool removalMode, const BudgetStatistics &top, const BudgetStatistics &first,
              const BudgetStatistics &second)
{
    const QList<qint64> tids = typeWithTwoSubs();
    // An empty list means no type qualified; a label takes the card's place, so the indexes 0 to 2
    // below stay in range.
    if (tids.size() < 3)
        return galleryLabel(QStringLiteral("no type with two sub-categories"));
    // One date serves the budget and both sub-budgets, converted with the same type 2 that they
    // carry.
    const QDateTime month = convertToBudgetDBDate(2, Clock::now(), 1);
    TopTypeBudgetCard::Inputs inputs;
    // Each amount comes from the same figures that are shown for that tid below, so budget and
    // statistics cannot disagree.
    inputs.budget = {.type = 2, .bid = 1, .tid = tids[0], .amount = top.amount, .date = month};
    inputs.subBudgets = {{.type = 2, .bid = 1, .tid = tids[1], .amount = first.amount, .sort = 0, .date = month},
                         {.type = 2, .bid = 1, .tid = tids[2], .amount = second.amount, .sort = 1, .date = month}};
    inputs.listStyle = listStyle;
    inputs.removalMode = removalMode;
    auto *shown = new TopTypeBudgetCard(inputs);
    // The figures are matched to their row or ring by tid, so the order of tids must be the one
    // used in the inputs.
    shown->showStatisticsForPreview(tids[0], top);
    shown->showStatisticsForPreview(tids[1], first);
    shown->showStatisticsForPreview(tids[2], second);
    return galleryOnPage(shown, 360, 8);
}

const GalleryRegistration budgetCards(QStringLiteral("budgets"), QStringLiteral("Category budget card, 360 wide"), [] {
    // Has to come before card(), which reads the types from BillTypeManager.
    openGalleryDatabase();
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // In the rows sample the first sub has spent 312.5 of 300, 12.5 too much, while the top type
    // has spent the same 312.5 of its 800.
    layout->addWidget(galleryRow(
        {{QStringLiteral("rows, one sub unspent"),
          card(true, false, figures(800, 312.5, 7), figures(300, 312.5, 7), figures(200, 0, 0))},
         {QStringLiteral("rings, one overspent"),
          card(false, false, figures(800, 690, 12), figures(300, 420, 9), figures(200, 270.4, 3))}}));
    layout->addWidget(galleryRow(
        {{QStringLiteral("rows, removal mode"),
          card(true, true, figures(800, 120, 2), figures(300, 120, 2), figures(200, 0, 0))},
         {QStringLiteral("rings, removal mode, carried"),
          card(false, true, figures(800, 900, 14, 150), figures(300, 100, 4, 60), figures(200, 80, 2))}}));
    return column;
});

// The breakdown as it opens from its figure, at the end of its fade.
QWidget *tip(const BudgetStatistics &statistics, const BudgetSetting &setting)
{
    const QDateTime month = convertToBudgetDBDate(2, Clock::now(), 1);
    // The anchor sits at the bottom of a fixed box, which keeps free room above it inside the
    // cell.
    auto *box = new QWidget;
    box->setFixedSize(170, 210);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *anchor = galleryLabel(QStringLiteral("剩余额度 ⓘ"), 12);
    layout->addWidget(anchor, 0, Qt::AlignBottom | Qt::AlignHCenter);
    QPointer<QLabel> guard(anchor);
    // The zero timer opens the bubble from the event loop, after this function has returned and
    // the caller could place the box. The references would be dead by then, so statistics and
    // setting are captured by value. With the anchor as context, the call is dropped if the label
    // is destroyed first.
    QTimer::singleShot(0, anchor, [guard, statistics, setting, month] {
        if (!guard)
            return;
        // The result is tested because there may be no bubble to finish.
        if (TipBubble *bubble = BudgetStatisticsTip::open(guard, statistics, setting, month))
            bubble->finishFade();
    });
    return box;
}

const GalleryRegistration tips(QStringLiteral("budgets"), QStringLiteral("Budget breakdown, 128 wide"), [] {
    BudgetSetting plain;
    BudgetSetting every;
    every.income = true;
    every.carry = true;
    every.deduct = true;
    // Relative to the gallery's clock, so the start stays one year before the month shown.
    every.start = Clock::now().addYears(-1);
    BudgetStatistics withIncome = figures(3000, 1840.5, 31, 420, 0);
    withIncome.income = 600;
    // The first two samples differ only in spending: 500 less 320 leaves 180, 500 less 620 is 120
    // over. In the last, 2900 is still within 3000, and it is the 300 deducted that takes it over.
    return galleryRow({{QStringLiteral("left"), tip(figures(500, 320, 6), plain)},
                       {QStringLiteral("overspent"), tip(figures(500, 620, 9), plain)},
                       {QStringLiteral("income, carried"), tip(withIncome, every)},
                       {QStringLiteral("deducted, overspent"), tip(figures(3000, 2900, 40, 0, 300), every)}});
});

} // namespace
