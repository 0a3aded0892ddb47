// The reimbursement page as a person uses it in a real window: the keyboard
// through the title bar's tabs, the rows and the selection bar; a theme
// switch and a bill deleted elsewhere while it is open; and what its month
// headers and sections read.
#include "features/functions/reimburse/reimburse_bill_list.h"
#include "features/functions/reimburse/reimburse_manager_page.h"

#include "common/num_extension.h"
#include "common/timer_source.h"
#include "core/managers/bill_controller.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/manual_timer_source.h"
#include "support/reimburse_page_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/empty_view.h"
#include "widgets/zy_sliding_control.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace ReimbursePageUseTests {

class ReimbursePageUseTest : public ReimbursePageFixture
{
protected:
    static qint64 reimbursePendingBill(double amount, int day, double refunded = 0)
    {
        BillBean bill;
        bill.tid = 20;
        bill.amount = amount;
        bill.canReimbursement = true;
        bill.billTime = QDateTime(QDate(2026, 3, day), QTime(9, 0));
        if (refunded > 0) {
            bill.extend2 = QStringLiteral("999");
            bill.refundAmount = refunded;
        }
        return saveBill(bill);
    }
    // Presses Tab on whatever has the keyboard until `reached` holds; false
    // when it never does within a few rounds of the page.
    static bool tabUntil(const std::function<bool(QWidget *)> &reached)
    {
        for (int press = 0; press < 60; ++press) {
            QWidget *focused = QApplication::focusWidget();
            if (focused && reached(focused))
                return true;
            QTest::keyClick(focused ? focused : QApplication::activeWindow(), Qt::Key_Tab);
        }
        return false;
    }
    static QString money(double value) { return NumExtension::numCurrencyWithCode(value); }
};

TEST_F(ReimbursePageUseTest, TheKeyboardSwitchesTabsTicksRowsAndDrivesTheSelectionBar)
{
    reimbursePendingBill(30, 2);
    reimbursePendingBill(12.5, 9);
    ReimburseManagerPage page(std::nullopt);
    showInWindow(page);
    auto *tabs = page.findChild<ZySlidingControl *>(QStringLiteral("reimburseTabs"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabUntil([tabs](QWidget *focused) { return focused == tabs; }));
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(page.tab(), ReimburseController::reimbursedTab);
    EXPECT_EQ(tabs->value().toInt(), ReimburseController::reimbursedTab);
    EXPECT_EQ(page.reimburseBillCount(), 0);
    QTest::keyClick(tabs, Qt::Key_Left);
    EXPECT_EQ(page.tab(), ReimburseController::pending);
    ASSERT_EQ(page.reimburseBillCount(), 2);

    QWidget *bar = page.findChild<QWidget *>(QStringLiteral("reimburseSelectionBar"));
    QWidget *add = page.findChild<QWidget *>(QStringLiteral("reimburseAdd"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(add->isVisible());
    ASSERT_TRUE(tabUntil([](QWidget *focused) { return qobject_cast<ReimburseBillList *>(focused); }));
    auto *list = qobject_cast<ReimburseBillList *>(QApplication::focusWidget());
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(page.selectedIds(), (QList<qint64> {list->ridAt(0)}));
    EXPECT_TRUE(list->isChecked(0));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(add->isVisible()) << "the add button steps aside while bills are selected";
    auto *count = page.findChild<QLabel *>(QStringLiteral("reimburseSelectionText"));
    auto *total = page.findChild<QLabel *>(QStringLiteral("reimburseSelectedTotal"));
    EXPECT_EQ(count->text(), QStringLiteral("已选 (1)"));
    EXPECT_EQ(total->text(), QStringLiteral("报销总额 ") + money(12.5));

    // On to the select-all area of the bar: Space selects every bill, then
    // none, and the bar goes with the selection.
    QWidget *selectAll = page.findChild<QWidget *>(QStringLiteral("reimburseSelectAll"));
    ASSERT_TRUE(tabUntil([selectAll](QWidget *focused) { return focused == selectAll; }));
    QTest::keyClick(selectAll, Qt::Key_Space);
    EXPECT_EQ(page.selectedIds().size(), 2);
    EXPECT_EQ(count->text(), QStringLiteral("全选 (2)"));
    EXPECT_EQ(total->text(), QStringLiteral("报销总额 ") + money(42.5));
    QTest::keyClick(selectAll, Qt::Key_Space);
    EXPECT_TRUE(page.selectedIds().isEmpty());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(add->isVisible());
}

// A theme switch while the page is open: the rows and the selection bar
// are drawn in the new theme's colours.
TEST_F(ReimbursePageUseTest, AThemeSwitchRecoloursTheRowsAndTheBar)
{
    useDarkAppearance(false);
    const qint64 rid = reimbursePendingBill(30, 2);
    ReimburseManagerPage page(std::nullopt);
    showInWindow(page);
    page.setSelected(rid, true);
    auto *list = page.findChild<ReimburseBillList *>();
    QWidget *bar = page.findChild<QWidget *>(QStringLiteral("reimburseSelectionBar"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // The bar fades in; its colours are read once it stands.
    ASSERT_TRUE(processEventsUntil([bar] { return !bar->graphicsEffect(); }));
    const auto shades = [&] {
        drainEvents();
        const QImage rows = list->grab().toImage();
        const QImage strip = bar->grab().toImage();
        // The middle of a row's blank fill, and the bar's edge.
        const QRect row = list->rowRect(0);
        return std::pair(rows.pixelColor(row.center().x(), row.top() + 3).lightness(),
                         strip.pixelColor(strip.width() / 2, 2).lightness());
    };
    const auto [lightRow, lightBar] = shades();
    useDarkAppearance(true);
    const auto [darkRow, darkBar] = shades();
    EXPECT_GT(lightRow, 128);
    EXPECT_GT(lightBar, 128);
    EXPECT_LT(darkRow, 128);
    EXPECT_LT(darkBar, 128);
}

// A bill deleted elsewhere leaves the list once the writes have settled,
// and its tick leaves the selection.
TEST_F(ReimbursePageUseTest, ABillDeletedElsewhereLeavesTheListAndTheSelection)
{
    ManualTimerSource timers;
    TimerSource::setCurrent(&timers);
    {
        const qint64 kept = reimbursePendingBill(30, 2);
        const qint64 gone = reimbursePendingBill(12.5, 9);
        ReimburseManagerPage page(std::nullopt);
        showInWindow(page);
        page.setSelected(gone, true);
        BillController::instance().deleteBill(*BillController::instance().billOf(gone));
        drainEvents();
        timers.advance(500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
        const QList<ReimburseBillList *> lists = page.findChildren<ReimburseBillList *>();
        ASSERT_EQ(page.reimburseBillCount(), 1);
        bool listed = false;
        for (const ReimburseBillList *list : lists) {
            EXPECT_LT(list->rowOf(gone), 0);
            listed = listed || list->rowOf(kept) >= 0;
        }
        EXPECT_TRUE(listed);
        EXPECT_TRUE(page.selectedIds().isEmpty());
        EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("reimburseSelectionBar"))->isVisible());
    }
    TimerSource::setCurrent(nullptr);
}

// What the month header and the bills section read: the figures as the
// tab, the multiple-reimbursement setting and the profit display say.
TEST_F(ReimbursePageUseTest, MonthHeadersAndTheBillsSectionReadTheirFigures)
{
    const struct
    {
        const char *name;
        int tab;
        bool keepUnReimbursed;
        double amount;
        double refunded;
        QString figures;
        QString summary;
    } cases[] {
        {"pending, nothing paid back", ReimburseController::pending, false, 100, 0,
         QStringLiteral("总额 ") + money(100), QStringLiteral("待报销 ") + money(100)},
        {"pending, partly paid back, multiple on", ReimburseController::pending, true, 100, 40,
         QStringLiteral("已报 ") + money(40) + QStringLiteral("  总额 ") + money(100),
         QStringLiteral("待报销 ") + money(60)},
        {"reimbursed exactly", ReimburseController::reimbursedTab, false, 100, 100,
         QStringLiteral("总额 ") + money(100), QString()},
        {"reimbursed with a profit", ReimburseController::reimbursedTab, false, 100, 120,
         QStringLiteral("实报 ") + money(120) + QStringLiteral("  总额 ") + money(100),
         QStringLiteral("盈余 ") + money(20)},
        {"reimbursed at a loss", ReimburseController::reimbursedTab, false, 100, 70,
         QStringLiteral("实报 ") + money(70) + QStringLiteral("  总额 ") + money(100),
         QStringLiteral("亏损 ") + money(30)},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        awaitTask(KVManager::instance().write(QStringLiteral("kv_unallbaoxiao_in_unbaoxiao"), each.keepUnReimbursed));
        const qint64 rid = reimbursePendingBill(each.amount, 5, each.refunded);
        const auto drop = qScopeGuard([rid] { BillController::instance().deleteBillsDB({rid}); });
        ReimburseManagerPage page(std::nullopt, each.tab);
        ASSERT_EQ(page.reimburseBillCount(), 1);
        auto *header = page.listScroll()->widget()->findChild<QPushButton *>(QStringLiteral("reimburseMonth_202603"));
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->text().endsWith(QStringLiteral("    ") + each.figures)) << header->text().toStdString();
        QString summary;
        for (const QLabel *label :
             page.listScroll()->widget()->findChildren<QLabel *>(QStringLiteral("reimburseSummary")))
            summary = label->text();
        EXPECT_EQ(summary, each.summary);
    }
}

// With nothing to list each tab shows only the bills section with its empty
// view, named for the tab, and no projects section.
TEST_F(ReimbursePageUseTest, AnEmptyTabShowsTheBillsSectionAndItsEmptyView)
{
    const struct
    {
        int tab;
        QString title;
    } cases[] {{ReimburseController::pending, QStringLiteral("还没有待报销账单~")},
               {ReimburseController::reimbursedTab, QStringLiteral("还没有已报销账单~")},
               {ReimburseController::archived, QStringLiteral("还没有已归档的报销流水账单~")}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.tab);
        ReimburseManagerPage page(std::nullopt, each.tab);
        const auto *empty = page.findChild<EmptyView *>(QStringLiteral("reimburseEmpty"));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->titleText(), each.title);
        QStringList sections;
        for (const QLabel *label : page.listScroll()->widget()->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("报销")))
                sections.append(label->text());
        EXPECT_EQ(sections, QStringList {QStringLiteral("报销流水")});
    }
}

// On the reimbursed tab a click on a month header shows profit or loss in
// place of the amounts, and the choice holds when the page opens again.
TEST_F(ReimbursePageUseTest, AClickOnAReimbursedMonthShowsItsProfitAndTheChoiceHolds)
{
    reimbursePendingBill(100, 5, 100);
    const auto headerOf = [](ReimburseManagerPage &page) {
        return page.listScroll()->widget()->findChild<QPushButton *>(QStringLiteral("reimburseMonth_202603"));
    };
    {
        ReimburseManagerPage page(std::nullopt, ReimburseController::reimbursedTab);
        showInWindow(page);
        ASSERT_NE(headerOf(page), nullptr);
        EXPECT_TRUE(headerOf(page)->text().endsWith(QStringLiteral("总额 ") + money(100)));
        QTest::mouseClick(headerOf(page), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
        EXPECT_TRUE(headerOf(page)->text().endsWith(QStringLiteral("    盈余 ") + money(0)))
            << headerOf(page)->text().toStdString();
    }
    ReimburseManagerPage again(std::nullopt, ReimburseController::reimbursedTab);
    ASSERT_NE(headerOf(again), nullptr);
    EXPECT_TRUE(headerOf(again)->text().endsWith(QStringLiteral("    盈余 ") + money(0)));
}

} // namespace ReimbursePageUseTests
