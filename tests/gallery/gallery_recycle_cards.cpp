// The periodic-bill and installment cards in their states, and the swipe
// cell with its action buttons shown.
#include "gallery.h"

#include "core/db/beans/installment_calculator.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "features/functions/recycle_bill/recycle_bill_cards.h"
#include "widgets/swipe_action_cell.h"

#include <QVBoxLayout>

namespace {

// Registers three "recycle" samples: periodic-bill cards, installment cards, and a swipe cell
// opened to its actions. Two helpers fill beans in memory with fixed dates, so the samples look
// the same on each run and store nothing. The cards built from those beans go through
// galleryRecycleColumn, which stacks them at one width on a page.
RecycleBillBean galleryPeriodic(const QString &name, int state, double amount, int income)
{
    RecycleBillBean record;
    record.name = name;
    record.bill.income = income;
    record.bill.tid = 1;
    record.bill.amount = amount;
    record.date = RecycleDate {RecycleUnit::month, {1, 15}};
    record.startDate = QDateTime(QDate(2024, 1, 1), QTime(8, 30));
    record.state = state;
    return record;
}

InstallmentBean galleryPlan(qint64 type, double amount, std::optional<double> interest, int paid, int periods,
                            qint64 state)
{
    // The calculator's result replaces the whole bean, so the fields below have to be set after
    // it.
    InstallmentBean plan = InstallmentCalculator::from(type, amount);
    plan.name = type == 2 ? QStringLiteral("House") : QStringLiteral("Laptop");
    plan.interest = interest;
    plan.periods = periods;
    plan.date = QDateTime(QDate(2024, 1, 5), QTime(0, 0));
    QStringList rids;
    // The ids are just the numbers 1 to `paid`, joined by commas: 3 paid gives "1,2,3", and 0
    // gives an empty text.
    for (int index = 1; index <= paid; ++index)
        rids.append(QString::number(index));
    plan.rids = rids.join(QLatin1Char(','));
    // An even share of the amount, without interest: 6000 * 3 / 12 = 1500. The max keeps a plan of
    // zero periods from dividing by zero.
    plan.paidAmount = amount * paid / std::max(1, periods);
    plan.state = state;
    return plan;
}

QWidget *galleryRecycleColumn(const QList<QWidget *> &cards)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget *card : cards)
        layout->addWidget(card);
    return galleryOnPage(galleryFixedWidth(column, 440), 0, 10);
}

const GalleryRegistration periodicCards(QStringLiteral("recycle"), QStringLiteral("PeriodicContent (active, ended)"), [] {
    return galleryRecycleColumn({new PeriodicContent(galleryPeriodic(QStringLiteral("Rent"), 0, 3200, 2)),
                                 new PeriodicContent(galleryPeriodic(QStringLiteral("Salary"), 1, 8000, 1))});
});

// Three of twelve periods paid, 24 of 360 on a type 2 plan, and six of six with state 1 and no
// interest set.
const GalleryRegistration installmentCards(
    QStringLiteral("recycle"), QStringLiteral("InstallmentContent (running, mortgage, completed)"), [] {
        return galleryRecycleColumn({new InstallmentContent(galleryPlan(0, 6000, 120, 3, 12, 0)),
                                     new InstallmentContent(galleryPlan(2, 1200000, 500000, 24, 360, 0)),
                                     new InstallmentContent(galleryPlan(0, 1200, std::nullopt, 6, 6, 1))});
    });

const GalleryRegistration swipeCell(QStringLiteral("recycle"), QStringLiteral("SwipeActionCell (actions shown)"), [] {
    auto *cell = new SwipeActionCell(
        new PeriodicContent(galleryPeriodic(QStringLiteral("Gym"), 0, 99, 2)),
        {{AppIcon::deleteOutline, QColor(0xF4, 0x43, 0x36), QStringLiteral("删除"), {}},
         {AppIcon::edit, QColor(0x21, 0x96, 0xF3), QStringLiteral("编辑"), {}},
         {AppIcon::sort, QColor(0x60, 0x7D, 0x8B), QStringLiteral("排序"), {}}},
        {}, {});
    // Opens the cell by code, since nothing swipes it here. The actions carry empty callbacks:
    // they are there to be seen.
    cell->setActionsShown(true);
    return galleryRecycleColumn({cell});
});

} // namespace
