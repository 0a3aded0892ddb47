// The reimbursement page scrolled with the wheel in a real window: at every
// stop the parts of its column stand one under the other, each month's list
// is as tall as its rows and its rows abut, and the row under the middle of
// the view is the bill the stored list puts there. A bill whose remark grows
// takes its new height, though the page keeps rows' heights across its
// lists made again.
#include "features/functions/reimburse/reimburse_bill_list.h"
#include "features/functions/reimburse/reimburse_manager_page.h"

#include "core/managers/bill_controller.h"
#include "support/reimburse_page_fixture.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace ReimburseScrollTests {

class ReimburseScrollTest : public ReimbursePageFixture
{
};

// The shown parts of the page's column, top to bottom.
QList<QWidget *> reimburseScrollParts(ReimburseManagerPage &page)
{
    QList<QWidget *> parts;
    for (QWidget *part : page.listScroll()->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (part->isVisible())
            parts.append(part);
    }
    std::sort(parts.begin(), parts.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return parts;
}

// Each part starts where the one above it ends; each list is as tall as
// its rows, which abut from its top.
void expectReimburseColumnAbuts(ReimburseManagerPage &page)
{
    const QList<QWidget *> parts = reimburseScrollParts(page);
    for (qsizetype at = 1; at < parts.size(); ++at)
        EXPECT_EQ(parts.at(at)->y(), parts.at(at - 1)->geometry().bottom() + 1)
            << parts.at(at)->objectName().toStdString() << " under " << parts.at(at - 1)->objectName().toStdString();
    for (QWidget *part : parts) {
        auto *list = qobject_cast<ReimburseBillList *>(part);
        if (!list)
            continue;
        ASSERT_GT(list->count(), 0);
        EXPECT_EQ(list->rowRect(0).top(), 0);
        for (int row = 1; row < list->count(); ++row)
            ASSERT_EQ(list->rowRect(row).top(), list->rowRect(row - 1).bottom() + 1) << "row " << row;
        EXPECT_EQ(list->height(), list->rowRect(list->count() - 1).bottom() + 1);
    }
}

// One notch of the wheel over the middle of the view, given to the widget
// under it and, while left, to its parents in turn, as the window system's
// wheel travels.
void reimburseWheelDown(ReimburseManagerPage &page)
{
    QWidget *viewport = page.listScroll()->viewport();
    const QPoint centre = viewport->rect().center();
    QWidget *target = viewport->childAt(centre);
    for (QWidget *at = target ? target : viewport; at; at = at->parentWidget()) {
        QWheelEvent wheel(at->mapFrom(viewport, QPointF(centre)), viewport->mapToGlobal(QPointF(centre)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Handled and accepted, it goes no further.
        if ((QApplication::sendEvent(at, &wheel) && wheel.isAccepted()) || at->isWindow())
            break;
    }
    drainEvents();
}

TEST_F(ReimburseScrollTest, TheWheelScrollsThroughAbuttingRowsOfTheRightBills)
{
    ReimburseInstalledTimers installed;
    // Fourteen months of twelve bills, every third with a remark (a line of
    // its own, so rows differ in height): more than the first reading's
    // hundred rows, so that months are read and laid out as they come.
    QHash<qint64, QString> remarks;
    QHash<QDate, QList<std::pair<QDateTime, qint64>>> byMonth;
    for (int back = 0; back < 14; ++back) {
        const QDate first = QDate(2026, 6, 1).addMonths(-back);
        for (int n = 0; n < 12; ++n) {
            BillBean bill;
            bill.tid = 20;
            bill.amount = 5 + n;
            bill.canReimbursement = true;
            bill.billTime = QDateTime(first.addDays(n * 2), QTime(9, n));
            if (n % 3 == 0)
                bill.remark = QStringLiteral("第%1月第%2笔").arg(back).arg(n);
            const qint64 rid = saveBill(bill);
            remarks.insert(rid, bill.remark.value_or(QString()));
            byMonth[first].append({*bill.billTime, rid});
        }
    }
    ReimburseManagerPage page(std::nullopt);
    showInWindow(page);
    installed.source.advance(500);
    drainEvents();
    ASSERT_EQ(page.monthStats().size(), 14);

    QScrollBar *bar = page.listScroll()->verticalScrollBar();
    QWidget *viewport = page.listScroll()->viewport();
    int stops = 0;
    int rowsChecked = 0;
    for (int notch = 0; notch < 400 && (bar->value() < bar->maximum() || stops == 0); ++notch) {
        const int before = bar->value();
        reimburseWheelDown(page);
        ++stops;
        if (notch > 0 && bar->value() == before)
            break;
        SCOPED_TRACE(testing::Message() << "scrolled to " << bar->value());
        expectReimburseColumnAbuts(page);
        // The row under the middle of the view: its month's bills, newest
        // first, put this bill at its place.
        const QPoint centre = viewport->rect().center();
        for (ReimburseBillList *list : page.listScroll()->widget()->findChildren<ReimburseBillList *>()) {
            if (!list->isVisible())
                continue;
            const int row = list->rowAt(list->mapFrom(viewport, centre));
            if (row < 0)
                continue;
            const qint64 rid = list->ridAt(row);
            const auto month = std::find_if(byMonth.cbegin(), byMonth.cend(), [rid](const auto &bills) {
                return std::any_of(bills.cbegin(), bills.cend(),
                                   [rid](const auto &bill) { return bill.second == rid; });
            });
            ASSERT_NE(month, byMonth.cend());
            QList<std::pair<QDateTime, qint64>> order = *month;
            std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            ASSERT_EQ(list->count(), order.size());
            EXPECT_EQ(order.at(row).second, rid);
            if (!remarks.value(rid).isEmpty())
                EXPECT_TRUE(list->textsAt(row).first().contains(remarks.value(rid)));
            ++rowsChecked;
        }
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(stops, 10) << "the wheel moved the page a notch at a time";
    EXPECT_GT(rowsChecked, 10);
    for (const ReimburseBillMonthStats &month : page.monthStats())
        EXPECT_TRUE(month.loaded) << month.month.toString().toStdString();

    // A bill without a remark in view gets a long one: its row grows, the
    // rows around it keep theirs, and the column still abuts.
    ReimburseBillList *list = nullptr;
    int row = -1;
    for (ReimburseBillList *shown : page.listScroll()->widget()->findChildren<ReimburseBillList *>()) {
        if (!shown->isVisible() || shown->visibleRegion().isEmpty())
            continue;
        for (int at = 0; at < shown->count() && row < 0; ++at) {
            if (remarks.value(shown->ridAt(at)).isEmpty()) {
                list = shown;
                row = at;
            }
        }
        if (row >= 0)
            break;
    }
    ASSERT_GE(row, 0);
    const qint64 grown = list->ridAt(row);
    const int was = list->rowRect(row).height();
    BillBean bill = *BillController::instance().billOf(grown);
    bill.remark = QStringLiteral("机场到酒店的出租车");
    BillController::instance().createOrUpdateBill(bill);
    drainEvents();
    installed.source.advance(500);
    drainEvents();
    ReimburseBillList *now = nullptr;
    for (ReimburseBillList *shown : page.listScroll()->widget()->findChildren<ReimburseBillList *>()) {
        if (shown->isVisible() && shown->rowOf(grown) >= 0)
            now = shown;
    }
    ASSERT_NE(now, nullptr);
    EXPECT_GT(now->rowRect(now->rowOf(grown)).height(), was);
    EXPECT_TRUE(now->textsAt(now->rowOf(grown)).first().contains(QStringLiteral("机场到酒店的出租车")));
    expectReimburseColumnAbuts(page);
}

} // namespace ReimburseScrollTests
