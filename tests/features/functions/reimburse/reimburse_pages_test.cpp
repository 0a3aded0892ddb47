// The reimbursement screens on a real database: the settings as the engine
// reads them, the page's tabs and selection bar, and the project chooser
// telling "不选择" from a dismissal.
#include "features/functions/reimburse/multi_reimburse_sheet.h"
#include "features/functions/reimburse/reimburse_bill_list.h"
#include "features/functions/reimburse/reimburse_group_card.h"
#include "features/functions/reimburse/reimburse_group_manager_page.h"
#include "features/functions/reimburse/reimburse_group_sheet.h"
#include "features/functions/reimburse/reimburse_manager_page.h"
#include "features/functions/reimburse/reimburse_setting_page.h"

#include "app/data_center.h"
#include "common/date_time_utils.h"
#include "common/keyed_timers.h"
#include "common/num_extension.h"
#include "common/timer_source.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/manual_timer_source.h"
#include "support/reimburse_page_fixture.h"
#include "support/swipe_rows.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/empty_view.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_cupertino_switch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace ReimbursePagesTests {

class ReimbursePagesTest : public ReimbursePageFixture
{
};

TEST_F(ReimbursePagesTest, SettingsShowWhatTheEngineCountsAndWriteThrough)
{
    ReimurseSettingPage page;
    const QList<ZyCupertinoSwitch *> switches = page.findChildren<ZyCupertinoSwitch *>();
    ASSERT_EQ(switches.size(), 4);
    // A fresh database: "计入总资产" is on, as the account engine counts it.
    EXPECT_EQ((QList<bool> {switches[0]->value(), switches[1]->value(), switches[2]->value(), switches[3]->value()}),
              (QList<bool> {true, true, true, false}));
    page.show();
    switches[3]->setFocus();
    QTest::keyClick(switches[3], Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([] { return ReimurseSettingPage::keepUnReimbursed(); }));
    EXPECT_EQ(KVManager::instance().read<QString>(QStringLiteral("kv_unallbaoxiao_in_unbaoxiao")),
              QStringLiteral("true"));
    QTest::keyClick(switches[2], Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([] { return !ReimurseSettingPage::reckonToCash(); }));

    // The add button's bill follows "默认不计入收支".
    EXPECT_TRUE(ReimburseManagerPage::newReimburseBill().noStatistics.value_or(false));
    QTest::keyClick(switches[0], Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([] { return !ReimurseSettingPage::reckonOut(); }));
    const BillBean counted = ReimburseManagerPage::newReimburseBill();
    EXPECT_FALSE(counted.noStatistics.value_or(true));
    EXPECT_TRUE(counted.canReimbursement.value_or(false));
}

TEST_F(ReimbursePagesTest, TheMonthOfTheTopBillsStaysPinnedAboveThem)
{
    for (int day = 1; day <= 12; ++day) {
        BillBean bill;
        bill.tid = 20;
        bill.amount = 10 + day;
        bill.canReimbursement = true;
        bill.billTime = QDateTime(QDate(2026, 1 + day % 3, day), QTime(9, 0));
        saveBill(bill);
    }
    ReimburseManagerPage page(std::nullopt);
    page.resize(420, 360);
    page.show();
    QScrollBar *bar = page.listScroll()->verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 0; }));
    drainEvents();
    QPushButton *pinned = page.pinnedMonthHeader();
    EXPECT_FALSE(pinned->isVisible()) << "at the top every month header lies in its own place";

    // Scrolled into the first month's bills: its header stays at the top.
    const QList<QPushButton *> headers = [&] {
        QList<QPushButton *> found;
        for (QPushButton *button : page.listScroll()->widget()->findChildren<QPushButton *>()) {
            if (button->objectName().startsWith(QStringLiteral("reimburseMonth_")) && button->isVisible())
                found.append(button);
        }
        std::sort(found.begin(), found.end(), [](QPushButton *a, QPushButton *b) { return a->y() < b->y(); });
        return found;
    }();
    ASSERT_EQ(headers.size(), 3);
    bar->setValue(headers[0]->y() + headers[0]->height() + 10);
    drainEvents();
    ASSERT_TRUE(pinned->isVisible());
    EXPECT_EQ(pinned->text(), headers[0]->text());
    EXPECT_EQ(pinned->y(), 0);

    // Past the second month's header: the second one is pinned.

    bar->setValue(std::min(bar->maximum(), headers[1]->y() + 5));
    drainEvents();
    ASSERT_TRUE(pinned->isVisible());
    EXPECT_EQ(pinned->text(), headers[1]->text());

    bar->setValue(0);
    drainEvents();
    EXPECT_FALSE(pinned->isVisible());
}

TEST_F(ReimbursePagesTest, PageListsMonthsAndDrivesTheSelectionBar)
{
    {
        ReimburseManagerPage empty(std::nullopt);
        const auto *view = empty.findChild<EmptyView *>(QStringLiteral("reimburseEmpty"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->titleText(), QStringLiteral("还没有待报销账单~"));
    }
    const qint64 first = pendingBill(30, 2);
    const qint64 second = pendingBill(12.5, 9);
    ReimburseManagerPage page(std::nullopt);
    page.show();
    ASSERT_EQ(page.reimburseBillCount(), 2);
    const QWidget *bar = page.findChild<QWidget *>(QStringLiteral("reimburseSelectionBar"));
    EXPECT_FALSE(bar->isVisible());

    // Space on a row's box ticks it; the bar shows the count and the total.
    auto *list = page.findChild<ReimburseBillList *>();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->rowOf(first), 0);
    list->setFocus();
    list->setCurrentRow(list->rowOf(first));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(page.selectedIds(), (QList<qint64> {first}));
    EXPECT_TRUE(bar->isVisible());
    const auto *selectAll = page.findChild<QLabel *>(QStringLiteral("reimburseSelectionText"));
    EXPECT_EQ(selectAll->text(), QStringLiteral("已选 (1)"));
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("reimburseNext"))->isVisible());
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("reimburseCancelReimburse"))->isVisible());

    page.toggleSelectAll();
    EXPECT_EQ(page.selectedIds().size(), 2);
    EXPECT_TRUE(page.allSelected());
    EXPECT_EQ(selectAll->text(), QStringLiteral("全选 (2)"));
    EXPECT_DOUBLE_EQ(page.selectedReimburseTotal(), 42.5);
    page.toggleSelectAll();
    EXPECT_TRUE(page.selectedIds().isEmpty());
    EXPECT_FALSE(bar->isVisible());

    // The box a person sees follows, not that of a row the rebuild above
    // took out of the list: once the event loop has turned, that row is gone
    // and the shown one must be ticked.
    page.setSelected(second, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const QList<ReimburseBillList *> shownLists = page.findChildren<ReimburseBillList *>();
    ASSERT_EQ(shownLists.size(), 1);
    const ReimburseBillList *shown = shownLists.first();
    EXPECT_TRUE(shown->isVisible());
    ASSERT_GE(shown->rowOf(second), 0);
    EXPECT_TRUE(shown->isChecked(shown->rowOf(second)));
    EXPECT_FALSE(shown->isChecked(shown->rowOf(first)));
    page.setTab(ReimburseController::reimbursedTab);
    EXPECT_TRUE(page.selectedIds().isEmpty());
    EXPECT_EQ(page.reimburseBillCount(), 0);
}

// What a person sees of the rows: each reads its date and remark, its
// amount and what was paid back; a click on the box ticks it, and after a
// saved bill refreshes the page the ticks, the row with the keyboard and the
// place in the list stay; select-all ticks every listed bill.
TEST_F(ReimbursePagesTest, RowsKeepTheirTicksKeyboardAndPlaceAcrossARefresh)
{
    QList<qint64> rids;
    for (int day = 1; day <= 28; ++day)
        rids.append(pendingBill(10 + day, day));
    ReimburseManagerPage page(std::nullopt);
    page.resize(420, 360);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QScrollBar *bar = page.listScroll()->verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 0; }));
    auto *list = page.findChild<ReimburseBillList *>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 28);
    // Newest first, each row with its own texts.
    EXPECT_EQ(list->ridAt(0), rids.last());
    EXPECT_EQ(list->textsAt(0).at(1), NumExtension::numCurrencyWithCode(38));

    // A click on a row's box ticks that bill.
    const int row = list->rowOf(rids.at(5));
    const QRect box = list->checkRect(row);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.topLeft() + QPoint(4, box.height() / 2));
    EXPECT_EQ(page.selectedIds(), (QList<qint64> {rids.at(5)}));
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), row);
    // Tab walks the rows.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->currentRow(), row + 1);
    const qint64 focusedRid = list->ridAt(row + 1);

    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    BillBean changed = *BillController::instance().billOf(rids.at(20));
    changed.amount = 99;
    BillController::instance().createOrUpdateBill(changed, false);
    drainEvents();
    page.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
    const QList<ReimburseBillList *> lists = page.findChildren<ReimburseBillList *>();
    ASSERT_EQ(lists.size(), 1) << "the rows the refresh replaced are gone";
    ReimburseBillList *fresh = lists.first();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(page.selectedIds(), (QList<qint64> {rids.at(5)}));
    EXPECT_TRUE(fresh->isChecked(fresh->rowOf(rids.at(5))));
    EXPECT_EQ(fresh->textsAt(fresh->rowOf(rids.at(20))).at(1), NumExtension::numCurrencyWithCode(99));
    EXPECT_TRUE(fresh->hasFocus());
    EXPECT_EQ(fresh->ridAt(fresh->currentRow()), focusedRid);
    EXPECT_EQ(bar->value(), place);

    page.toggleSelectAll();
    EXPECT_EQ(page.selectedIds().size(), 28);
    for (int each = 0; each < fresh->count(); ++each)
        EXPECT_TRUE(fresh->isChecked(each)) << each;
}

// A row reads the bill's category, as the bill lists name it (the parent's
// name before its own while the profile asks for full names), then its
// remark and its day; assistive tools read the same, and the row's box
// still ticks with a click and with Space.
TEST_F(ReimbursePagesTest, RowsReadTheCategoryAndRemarkAndStillTick)
{
    BillTypeBean parent = DictionaryBuilders::makeType(9001, 1);
    parent.name = QStringLiteral("差旅");
    BillTypeBean child = DictionaryBuilders::makeType(20, 1, 0, 9001);
    child.name = QStringLiteral("打车");
    BillTypeManager::instance().setTypesForTest({parent, child});
    BillBean bill;
    bill.tid = 20;
    bill.amount = 36;
    bill.canReimbursement = true;
    bill.remark = QStringLiteral("  机场到酒店 ");
    bill.billTime = QDateTime(QDate(2026, 3, 6), QTime(9, 0));
    const qint64 remarked = saveBill(bill);
    const qint64 plain = pendingBill(12, 5);
    const ProfileBean before = DataCenter::instance().profile().get();
    const struct
    {
        bool fullName;
        QString category;
    } cases[] {{true, QStringLiteral("差旅·打车")}, {false, QStringLiteral("打车")}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.fullName ? "full name" : "own name");
        ProfileBean profile = before;
        profile.bill_setting.showFullTypename = each.fullName;
        DataCenter::instance().profile().set(profile);
        ReimburseManagerPage page(std::nullopt);
        page.resize(420, 360);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        ASSERT_TRUE(processEventsUntil([&] { return page.reimburseBillCount() == 2; }));
        auto *list = page.findChild<ReimburseBillList *>();
        ASSERT_NE(list, nullptr);
        const int row = list->rowOf(remarked);
        const int other = list->rowOf(plain);
        ASSERT_GE(row, 0);
        ASSERT_GE(other, 0);
        const QString text = list->textsAt(row).at(0);
        EXPECT_TRUE(text.startsWith(each.category + QStringLiteral("  机场到酒店  "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(formatDate(*bill.billTime, false))) << text.toStdString();
        // No remark: the category sits straight before the day.
        EXPECT_TRUE(list->textsAt(other).at(0).startsWith(each.category + QStringLiteral("  ")));
        EXPECT_FALSE(list->textsAt(other).at(0).contains(QStringLiteral("    ")));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->child(row), nullptr);
        EXPECT_EQ(accessible->child(row)->text(QAccessible::Name), text);

        const QRect box = list->checkRect(row);
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.topLeft() + QPoint(4, box.height() / 2));
        EXPECT_EQ(page.selectedIds(), (QList<qint64> {remarked}));
        EXPECT_TRUE(list->hasFocus());
        list->setCurrentRow(other);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(page.selectedIds(), (QList<qint64> {remarked, plain}));
    }
    DataCenter::instance().profile().set(before);
}

// On the archived tab a bill row is a plain line: no box to tick, and
// Delete on the row with the keyboard brings the bill back to the list.
TEST_F(ReimbursePagesTest, DeleteOnAnArchivedRowBringsTheBillBack)
{
    const qint64 kept = pendingBill(12, 4);
    const qint64 archivedRid = pendingBill(30, 5);
    awaitTask(KVManager::instance().write(QStringLiteral("kv_archived_reimburse"),
                                          ReimburseController::archivedIdsText({archivedRid})));
    ArchivedReimburseManagerPage page(std::nullopt);
    page.resize(420, 360);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    ASSERT_TRUE(processEventsUntil([&] { return page.reimburseBillCount() == 1; }));
    auto *list = page.findChild<ReimburseBillList *>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->checkable());
    EXPECT_EQ(list->ridAt(0), archivedRid);
    EXPECT_TRUE(list->checkRect(0).isEmpty());
    list->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_FALSE(list->isChecked(0));
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(processEventsUntil([&] { return page.reimburseBillCount() == 0; }));
    ReimburseManagerPage pending(std::nullopt);
    EXPECT_EQ(pending.reimburseBillCount(), 2) << kept;
}

TEST_F(ReimbursePagesTest, ChooserTellsNoProjectFromADismissal)
{
    CommonGroupBean trip;
    trip.type = 1;
    trip.name = QStringLiteral("出差");
    trip = CommonGroupManager::instance().updateGroup(trip);
    CommonGroupManager::instance().reload();
    DialogTestWindow window;

    std::optional<std::optional<CommonGroupBean>> picked;
    auto pick = [&]() -> QCoro::Task<> { picked = co_await ReimburseGroupSheet::show(window.get(), std::nullopt); };
    QCoro::Task<> first = pick();
    ReimburseGroupSheet *sheet = window.settledView<ReimburseGroupSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->list()->count(), 2);
    EXPECT_EQ(sheet->list()->item(0)->text(), QStringLiteral("不选择"));
    sheet->list()->setFocus();
    QTest::keyClick(sheet->list(), Qt::Key_Down);
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return picked.has_value(); }));
    ASSERT_TRUE(picked->has_value());
    EXPECT_EQ((*picked)->cmgid, trip.cmgid);
    window.waitUntilClear();

    picked.reset();
    QCoro::Task<> second = pick();
    sheet = window.settledView<ReimburseGroupSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->list()->setCurrentRow(0);
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return picked.has_value(); }));
    ASSERT_TRUE(picked->has_value());
    EXPECT_FALSE((*picked)->cmgid.has_value());
    window.waitUntilClear();

    picked.reset();
    QCoro::Task<> third = pick();
    ASSERT_NE(window.settledView<ReimburseGroupSheet>(), nullptr);
    window.pressEscape();
    ASSERT_TRUE(processEventsUntil([&] { return picked.has_value(); }));
    EXPECT_FALSE(picked->has_value());
}

TEST_F(ReimbursePagesTest, BatchSheetShowsTheBillsCurrencyAndRefusesMixedOnes)
{
    QList<qint64> dollars;
    for (const double amount : {10.0, 20.0}) {
        BillBean bill;
        bill.tid = 20;
        bill.amount = amount * 7;
        bill.currencyAmount = amount;
        bill.currencyCode = QStringLiteral("USD");
        bill.baseCode = QStringLiteral("CNY");
        bill.exchangerate = 7;
        bill.canReimbursement = true;
        dollars.append(saveBill(bill));
    }
    MultiReimburseSheet sheet({std::nullopt, std::nullopt, dollars, 30});
    const QString amountText = sheet.findChild<QPushButton *>(QStringLiteral("reimburseAmountRow"))->text();
    EXPECT_TRUE(amountText.contains(NumExtension::numCurrencyWithCode(30, QStringLiteral("USD"), true)))
        << amountText.toStdString();
    EXPECT_FALSE(amountText.contains(NumExtension::numCurrencyWithCode(30, QStringLiteral("CNY"), true)));

    const qint64 yuan = pendingBill(5, 4);
    QList<qint64> mixed = dollars;
    mixed.append(yuan);
    const QList<BillBean> bills = MultiReimburseSheet::loadBills({std::nullopt, std::nullopt, mixed, 35});
    ASSERT_EQ(bills.size(), 3);
    EXPECT_EQ(MultiReimburseSheet::plan(bills, 35, true).refusal, QStringLiteral("包含多个币种账单，请单条进行报销"));
    const ReimburseBatchPlan allowed = MultiReimburseSheet::plan(bills, 35, false);
    EXPECT_FALSE(allowed.refusal.has_value());
    EXPECT_EQ(allowed.shares.size(), 3);
}

} // namespace ReimbursePagesTests

namespace ReimbursePagesTests {

// What the list shows from top to bottom, as a person reads it: the
// sections with their summaries, each month's header, every row's bill and
// texts, the archive link.
QStringList reimburseShownLines(ReimburseManagerPage &page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QList<QWidget *> parts;
    for (QWidget *part : page.listScroll()->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (part->isVisible())
            parts.append(part);
    }
    std::sort(parts.begin(), parts.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList lines;
    for (QWidget *part : std::as_const(parts)) {
        if (auto *list = qobject_cast<ReimburseBillList *>(part)) {
            for (int row = 0; row < list->count(); ++row)
                lines << QString::number(list->ridAt(row)) + QLatin1Char(' ') + list->textsAt(row).join(u'|')
                        + (list->isChecked(row) ? QStringLiteral(" ticked") : QString());
        } else if (auto *button = qobject_cast<QPushButton *>(part)) {
            lines << button->text();
        } else {
            QStringList texts;
            for (const QLabel *label : part->findChildren<QLabel *>())
                texts << label->text();
            lines << texts.join(u'|');
        }
    }
    return lines;
}

// The painted list of `month` on the page, by the place of its header.
const ReimburseBillList *reimburseListOfMonth(ReimburseManagerPage &page, const QDate &month)
{
    const auto *header = page.listScroll()->widget()->findChild<QPushButton *>(
        QStringLiteral("reimburseMonth_%1").arg(month.toString(QStringLiteral("yyyyMM"))));
    if (!header)
        return nullptr;
    const ReimburseBillList *below = nullptr;
    for (const ReimburseBillList *list : page.listScroll()->widget()->findChildren<ReimburseBillList *>()) {
        if (list->isVisible() && list->y() >= header->y() + header->height() && (!below || list->y() < below->y()))
            below = list;
    }
    return below;
}

// A reimbursable combined payment at `time`: a head of 5 listing its part
// of 8, the part naming its head. Returns both ids.
std::pair<qint64, qint64> combinedPayment(const QDateTime &time)
{
    BillBean head;
    head.tid = 20;
    head.amount = 5;
    head.canReimbursement = true;
    head.billTime = time;
    const qint64 headRid = saveBill(head);
    BillBean part = head;
    part.amount = 8;
    part.combine = QString::number(headRid);
    const qint64 partRid = saveBill(part);
    head = *BillController::instance().billOf(headRid);
    head.combine = QStringLiteral("%1,%2").arg(headRid).arg(partRid);
    BillController::instance().createOrUpdateBill(head, false);
    return {headRid, partRid};
}

// A saved bill is read again with the bills it belongs to, and only the
// months it leaves or joins are laid out anew: whatever was written, the
// page then shows exactly what a page opened afresh shows (rows, order,
// month figures, summaries, ticks), and a month the write did not touch
// keeps its rows.
TEST_F(ReimbursePagesTest, AWriteReReadsItsBillsAndTheirMonthsOnly)
{
    ReimburseInstalledTimers installed;
    ManualTimerSource &timers = installed.source;
    {
        const qint64 moved = pendingBill(10, 2);
        const qint64 unmarked = pendingBill(20, 9);
        const qint64 deleted = pendingBill(30, 15);
        const qint64 paidBack = pendingBill(40, 20);
        BillBean april;
        april.tid = 20;
        april.amount = 7;
        april.canReimbursement = true;
        april.billTime = QDateTime(QDate(2026, 4, 3), QTime(9, 0));
        const qint64 aprilRid = saveBill(april);
        // A combined payment in March: its head lists its part, the part
        // names its head; the month counts both.
        const qint64 partRid = combinedPayment(QDateTime(QDate(2026, 3, 25), QTime(9, 0))).second;
        // January holds one bill that no write below touches.
        BillBean january = april;
        january.billTime = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
        january.rid.reset();
        saveBill(january);

        ReimburseManagerPage page(std::nullopt);
        page.resize(420, 900);
        page.show();
        drainEvents();
        timers.advance(500);
        page.setSelected(unmarked, true);
        page.setSelected(moved, true);
        const ReimburseBillList *januaryRows = reimburseListOfMonth(page, QDate(2026, 1, 1));
        ASSERT_NE(januaryRows, nullptr);
        ASSERT_EQ(page.reimburseBillCount(), 7);

        BillController &bills = BillController::instance();
        const struct
        {
            const char *what;
            std::function<void()> write;
        } writes[] = {
            {"a bill saved into another month",
             [&] {
                 BillBean bill = *bills.billOf(moved);
                 bill.billTime = QDateTime(QDate(2026, 4, 1), QTime(8, 0));
                 bills.createOrUpdateBill(bill);
             }},
            {"a bill that stops being reimbursable",
             [&] {
                 BillBean bill = *bills.billOf(unmarked);
                 bill.canReimbursement = false;
                 bills.createOrUpdateBill(bill);
             }},
            {"a deleted bill", [&] { ASSERT_TRUE(bills.deleteBills({*bills.billOf(deleted)})); }},
            {"a combined part's new amount, its head named by nothing",
             [&] {
                 BillBean bill = *bills.billOf(partRid);
                 bill.amount = 11;
                 bills.createOrUpdateBill(bill);
             }},
            {"a money-back bill, then its bill linked to it",
             [&] {
                 BillBean back;
                 back.tid = 507;
                 back.income = BillKind::income;
                 back.amount = 40;
                 back.extend2 = QString::number(paidBack);
                 back.billTime = QDateTime(QDate(2026, 4, 5), QTime(9, 0));
                 const qint64 backRid = *bills.createOrUpdateBill(back).rid;
                 BillBean origin = *bills.billOf(paidBack);
                 origin.extend2 = QString::number(backRid);
                 origin.refundAmount = 40;
                 bills.createOrUpdateBill(origin);
             }},
            {"a new bill in a month not listed yet",
             [&] {
                 BillBean bill = april;
                 bill.rid.reset();
                 bill.amount = 3;
                 bill.billTime = QDateTime(QDate(2026, 6, 1), QTime(9, 0));
                 bills.createOrUpdateBill(bill);
             }},
            {"the moved bill deleted in the month it moved to",
             [&] { ASSERT_TRUE(bills.deleteBills({*bills.billOf(moved)})); }},
        };
        for (const auto &write : writes) {
            SCOPED_TRACE(write.what);
            write.write();
            // The write's event reaches the page before its wait runs out.
            drainEvents();
            timers.advance(500);
            const QStringList shown = reimburseShownLines(page);
            ReimburseManagerPage fresh(std::nullopt);
            fresh.resize(420, 900);
            fresh.show();
            for (const qint64 rid : page.selectedIds())
                fresh.setSelected(rid, true);
            EXPECT_EQ(shown, reimburseShownLines(fresh));
            ASSERT_EQ(page.monthStats().size(), fresh.monthStats().size());
            for (qsizetype at = 0; at < page.monthStats().size(); ++at) {
                EXPECT_EQ(page.monthStats().at(at).month, fresh.monthStats().at(at).month);
                EXPECT_EQ(page.monthStats().at(at).total, fresh.monthStats().at(at).total);
                EXPECT_EQ(page.monthStats().at(at).reimbursed, fresh.monthStats().at(at).reimbursed);
            }
            EXPECT_EQ(page.selectedReimburseTotal(), fresh.selectedReimburseTotal());
            EXPECT_EQ(reimburseListOfMonth(page, QDate(2026, 1, 1)), januaryRows) << "January was laid out anew";
        }
        // What the writes left: the moved and the deleted bills gone with
        // their ticks, the paid-back bill off the pending tab, the part's
        // amount counted in March.
        EXPECT_TRUE(page.selectedIds().isEmpty());
        EXPECT_EQ(page.reimburseBillCount(), 4) << aprilRid;
        ASSERT_EQ(page.monthStats().size(), 4);
        EXPECT_EQ(page.monthStats().at(2).month, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        EXPECT_DOUBLE_EQ(page.monthStats().at(2).total, 16);
    }
}

// The pending bills as the list shows them, worked out from the stored rows
// alone: each month (local time) with its bills newest first and its
// figures (a combined payment's head counts its parts; the parts are no
// rows), and the total a tick of every row gives.
struct ReimburseReference
{
    struct Month
    {
        QDate month;
        QList<qint64> rids;
        double total = 0;
        double reimbursed = 0;
    };
    QList<Month> months;
    int count = 0;
    double everyRow = 0;
};

ReimburseReference reimburseReferenceOf()
{
    SqlConnection &sql = dbInstance().database();
    struct Stored
    {
        qint64 rid;
        qint64 time;
        double amount;
        double back;
        QString combine;
    };
    QHash<qint64, Stored> all;
    QList<Stored> listed;
    for (const SqlRow &row : sql.rawQuery(QStringLiteral(
             "SELECT rid, billTime, amount, refundAmount, combine, canReimbursement, extend2, reimburseGroup "
             "FROM bill_record"))) {
        const Stored stored {*row.optInteger(QStringLiteral("rid")), *row.optInteger(QStringLiteral("billTime")),
                             row.optReal(QStringLiteral("amount")).value_or(0),
                             row.optReal(QStringLiteral("refundAmount")).value_or(0),
                             row.optText(QStringLiteral("combine")).value_or(QString())};
        all.insert(stored.rid, stored);
        const bool part = !stored.combine.isEmpty() && !stored.combine.contains(u',');
        if (row.optInteger(QStringLiteral("canReimbursement")).value_or(0) == 1
            && row.optText(QStringLiteral("extend2")).value_or(QString()).isEmpty()
            && !row.optInteger(QStringLiteral("reimburseGroup")) && !part)
            listed.append(stored);
    }
    std::sort(listed.begin(), listed.end(),
              [](const Stored &a, const Stored &b) { return a.time != b.time ? a.time > b.time : a.rid > b.rid; });
    ReimburseReference reference;
    for (const Stored &bill : std::as_const(listed)) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(bill.time).date();
        const QDate month(day.year(), day.month(), 1);
        if (reference.months.isEmpty() || reference.months.last().month != month)
            reference.months.append({month, {}, 0, 0});
        ReimburseReference::Month &into = reference.months.last();
        into.rids.append(bill.rid);
        into.total += bill.amount;
        into.reimbursed += bill.back;
        reference.everyRow += bill.amount;
        for (const QString &piece : bill.combine.split(u',', Qt::SkipEmptyParts)) {
            const qint64 id = piece.toLongLong();
            if (id == bill.rid || !all.contains(id))
                continue;
            into.total += all.value(id).amount;
            into.reimbursed += all.value(id).back;
            reference.everyRow += all.value(id).amount;
        }
        ++reference.count;
    }
    return reference;
}

// What the page holds against the reference: every month's figures, the
// rows of the months it has read (all of them with `everyMonthRead`), and
// the first rows of those it has read in part.
void expectPageShowsReference(const ReimburseManagerPage &page, bool everyMonthRead)
{
    const ReimburseReference reference = reimburseReferenceOf();
    EXPECT_EQ(page.reimburseBillCount(), reference.count);
    ASSERT_EQ(page.monthStats().size(), reference.months.size());
    for (qsizetype at = 0; at < reference.months.size(); ++at) {
        const ReimburseBillMonthStats &month = page.monthStats().at(at);
        const ReimburseReference::Month &expected = reference.months.at(at);
        SCOPED_TRACE(expected.month.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(month.month, QDateTime(expected.month, QTime(0, 0)));
        EXPECT_NEAR(month.total, expected.total, 1e-6);
        EXPECT_NEAR(month.reimbursed, expected.reimbursed, 1e-6);
        EXPECT_EQ(month.billCount(), expected.rids.size());
        if (everyMonthRead)
            EXPECT_TRUE(month.loaded);
        QList<qint64> rids;
        for (const BillBean &bill : month.bills)
            rids.append(bill.rid.value_or(0));
        EXPECT_EQ(rids,
                  month.loaded ? expected.rids : expected.rids.first(std::min(rids.size(), expected.rids.size())));
    }
}

// Shows a page at the tests' size and lets its first refresh run.
void showPastTheDebounce(ReimburseManagerPage &page, ManualTimerSource &timers)
{
    page.resize(420, 600);
    page.show();
    drainEvents();
    timers.advance(500);
    drainEvents();
}

int reimburseMonthsRead(const ReimburseManagerPage &page)
{
    return int(std::count_if(page.monthStats().cbegin(), page.monthStats().cend(),
                             [](const ReimburseBillMonthStats &month) { return month.loaded; }));
}

int reimburseRoomsShown(const ReimburseManagerPage &page)
{
    const QList<QWidget *> rooms
        = page.listScroll()->widget()->findChildren<QWidget *>(QStringLiteral("reimburseMonthRoom"));
    return int(std::count_if(rooms.cbegin(), rooms.cend(), [](const QWidget *room) { return room->isVisible(); }));
}

// A long pending list reads the figures of every month at once and the
// rows of its newest months; the others are read as they scroll into view,
// and a write reaches the open page (its months not read included) without
// reading the rest of the list again. Whatever is read, the page shows
// what the stored bills give.
TEST_F(ReimbursePagesTest, ALongListReadsItsMonthsAsTheyComeIntoViewAndFollowsWrites)
{
    ReimburseInstalledTimers installed;
    ManualTimerSource &timers = installed.source;
    // Thirty months of eight bills each, newest in June 2026; each month's
    // last bill at its last millisecond, some with money paid back.
    QList<qint64> oldest;
    for (int back = 0; back < 30; ++back) {
        const QDate first = QDate(2026, 6, 1).addMonths(-back);
        for (int n = 0; n < 8; ++n) {
            BillBean bill;
            bill.tid = 20;
            bill.amount = 10 + back + n * 0.25;
            bill.canReimbursement = true;
            bill.refundAmount = n == 3 ? std::optional<double>(2.5) : std::nullopt;
            bill.billTime = n == 7 ? QDateTime(first.addMonths(1), QTime(0, 0)).addMSecs(-1)
                                   : QDateTime(first.addDays(n), QTime(9, 0));
            const qint64 rid = saveBill(bill);
            if (back == 29)
                oldest.append(rid);
        }
    }
    // A combined payment in a month far down: its head counts its part.
    const qint64 partRid = combinedPayment(QDateTime(QDate(2024, 3, 12), QTime(9, 0))).second;
    // Not listed: a bill already paid back.
    BillBean paid;
    paid.tid = 20;
    paid.amount = 6;
    paid.canReimbursement = true;
    paid.extend2 = QStringLiteral("1");
    paid.billTime = QDateTime(QDate(2024, 3, 12), QTime(9, 0));
    saveBill(paid);

    ReimburseManagerPage page(std::nullopt);
    showPastTheDebounce(page, timers);
    {
        SCOPED_TRACE("opened");
        expectPageShowsReference(page, false);
        // The newest rows up to a hundred (twelve months and half of the
        // thirteenth), and the room below them for the rest.
        EXPECT_EQ(reimburseMonthsRead(page), 12);
        EXPECT_EQ(page.monthStats().at(12).bills.size(), 4);
        EXPECT_GT(reimburseRoomsShown(page), 0);
    }
    const ReimburseBillList *juneRows = reimburseListOfMonth(page, QDate(2026, 6, 1));
    ASSERT_NE(juneRows, nullptr);

    BillController &bills = BillController::instance();
    const struct
    {
        const char *what;
        std::function<void()> write;
    } writes[] = {
        {"a bill of a month not read changes its amount",
         [&] {
             BillBean bill = *bills.billOf(oldest.at(2));
             bill.amount = 99.5;
             bills.createOrUpdateBill(bill);
         }},
        {"a bill of a month not read moves into one read",
         [&] {
             BillBean bill = *bills.billOf(oldest.at(4));
             bill.billTime = QDateTime(QDate(2026, 5, 20), QTime(9, 0));
             bills.createOrUpdateBill(bill);
         }},
        {"the only bill ever saved in its month, far down",
         [&] {
             BillBean bill;
             bill.tid = 20;
             bill.amount = 4;
             bill.canReimbursement = true;
             bill.billTime = QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59, 999));
             bills.createOrUpdateBill(bill);
         }},
        {"a combined part of a month not read",
         [&] {
             BillBean bill = *bills.billOf(partRid);
             bill.amount = 11;
             bills.createOrUpdateBill(bill);
         }},
        {"a bill of a month not read deleted", [&] { ASSERT_TRUE(bills.deleteBills({*bills.billOf(oldest.at(0))})); }},
    };
    for (const auto &write : writes) {
        SCOPED_TRACE(write.what);
        const int read = reimburseMonthsRead(page);
        write.write();
        drainEvents();
        timers.advance(500);
        drainEvents();
        expectPageShowsReference(page, false);
        // The write's bills only: no month further down was read for it,
        // and the newest month kept its rows.
        EXPECT_LE(reimburseMonthsRead(page), read + 1);
        EXPECT_EQ(reimburseListOfMonth(page, QDate(2026, 6, 1)), juneRows) << "June was laid out anew";
        ReimburseManagerPage fresh(std::nullopt);
        fresh.resize(420, 600);
        fresh.show();
        drainEvents();
        ASSERT_EQ(page.monthStats().size(), fresh.monthStats().size());
        for (qsizetype at = 0; at < fresh.monthStats().size(); ++at)
            EXPECT_EQ(page.monthStats().at(at).month, fresh.monthStats().at(at).month);
    }

    // Scrolled to the end, screen by screen: every month is read, in order.
    QScrollBar *bar = page.listScroll()->verticalScrollBar();
    for (int turn = 0; turn < 200 && reimburseMonthsRead(page) < page.monthStats().size(); ++turn) {
        bar->setValue(bar->value() + page.listScroll()->viewport()->height());
        drainEvents();
    }
    {
        SCOPED_TRACE("scrolled to the end");
        expectPageShowsReference(page, true);
        EXPECT_EQ(reimburseRoomsShown(page), 0);
    }

    // Ticking every row on a page just opened reads the rest first: the
    // count and the total are those of every listed bill.
    ReimburseManagerPage ticked(std::nullopt);
    ticked.resize(420, 600);
    ticked.show();
    drainEvents();
    ASSERT_LT(reimburseMonthsRead(ticked), ticked.monthStats().size());
    ticked.toggleSelectAll();
    const ReimburseReference reference = reimburseReferenceOf();
    EXPECT_TRUE(ticked.allSelected());
    EXPECT_EQ(ticked.selectedIds().size(), reference.count);
    EXPECT_NEAR(ticked.selectedReimburseTotal(), reference.everyRow, 1e-6);
    expectPageShowsReference(ticked, true);
}

// A month longer than a page is read a page at a time, however long it
// grows: the first hundred rows on opening, the next hundred as its room
// nears the view. A write inside the part read, past it, or across its
// edge keeps what is held a first part of the month's bills, with the
// month's figures those of all of them.
TEST_F(ReimbursePagesTest, AMonthLongerThanAPageIsReadAPageAtATime)
{
    ReimburseInstalledTimers installed;
    ManualTimerSource &timers = installed.source;
    QList<qint64> june;
    for (int n = 0; n < 230; ++n) {
        BillBean bill;
        bill.tid = 20;
        bill.amount = 1 + n * 0.5;
        bill.canReimbursement = true;
        bill.refundAmount = n % 7 == 0 ? std::optional<double>(0.75) : std::nullopt;
        // Some share a time, so that the id decides their order.
        bill.billTime = QDateTime(QDate(2026, 6, 1), QTime(0, 0)).addSecs(qint64(n / 2) * 3000);
        june.append(saveBill(bill));
    }
    for (int back = 1; back <= 3; ++back)
        for (int n = 0; n < 5; ++n) {
            BillBean bill;
            bill.tid = 20;
            bill.amount = 3 + n;
            bill.canReimbursement = true;
            bill.billTime = QDateTime(QDate(2026, 6, 1).addMonths(-back).addDays(n), QTime(9, 0));
            saveBill(bill);
        }
    // Newest first: june.last() is the top row, june.first() the bottom one.
    const auto shown = [](const ReimburseManagerPage &page) { return page.monthStats().first().bills.size(); };

    ReimburseManagerPage page(std::nullopt);
    showPastTheDebounce(page, timers);
    {
        SCOPED_TRACE("opened");
        expectPageShowsReference(page, false);
        EXPECT_FALSE(page.monthStats().first().loaded);
        EXPECT_EQ(shown(page), 100);
        EXPECT_EQ(reimburseMonthsRead(page), 0);
    }

    BillController &bills = BillController::instance();
    const auto amountOf = [&](qint64 rid, double amount) {
        BillBean bill = *bills.billOf(rid);
        bill.amount = amount;
        bills.createOrUpdateBill(bill);
    };
    const auto timeOf = [&](qint64 rid, const QDateTime &time) {
        BillBean bill = *bills.billOf(rid);
        bill.billTime = time;
        bills.createOrUpdateBill(bill);
    };
    const struct
    {
        const char *what;
        std::function<void()> write;
        qsizetype rows;
    } writes[] = {
        {"a row read changes its amount", [&] { amountOf(june.at(200), 77.25); }, 100},
        {"a bill past the part read changes its amount", [&] { amountOf(june.at(10), 55.5); }, 100},
        {"the last row read changes its amount", [&] { amountOf(june.at(130), 12); }, 100},
        {"a bill past the part read moves to the top",
         [&] { timeOf(june.at(20), QDateTime(QDate(2026, 6, 29), QTime(9, 0))); }, 101},
        {"a row read moves past the part read",
         [&] { timeOf(june.at(220), QDateTime(QDate(2026, 6, 1), QTime(0, 0))); }, 100},
        {"a row read is deleted", [&] { ASSERT_TRUE(bills.deleteBills({*bills.billOf(june.at(180))})); }, 99},
        {"a new bill past the part read",
         [&] {
             BillBean bill;
             bill.tid = 20;
             bill.amount = 8;
             bill.canReimbursement = true;
             bill.billTime = QDateTime(QDate(2026, 6, 2), QTime(9, 0));
             bills.createOrUpdateBill(bill);
         },
         99},
    };
    for (const auto &write : writes) {
        SCOPED_TRACE(write.what);
        write.write();
        drainEvents();
        timers.advance(500);
        drainEvents();
        expectPageShowsReference(page, false);
        EXPECT_FALSE(page.monthStats().first().loaded);
        EXPECT_EQ(shown(page), write.rows);
    }

    // Scrolled screen by screen: the month grows a page at a time.
    QScrollBar *bar = page.listScroll()->verticalScrollBar();
    QList<qsizetype> sizes {shown(page)};
    for (int turn = 0; turn < 200 && reimburseMonthsRead(page) < page.monthStats().size(); ++turn) {
        bar->setValue(bar->value() + page.listScroll()->viewport()->height());
        drainEvents();
        if (shown(page) != sizes.last())
            sizes.append(shown(page));
    }
    SCOPED_TRACE("scrolled to the end");
    expectPageShowsReference(page, true);
    EXPECT_EQ(reimburseRoomsShown(page), 0);
    const qsizetype all = page.monthStats().first().bills.size();
    EXPECT_EQ(sizes, (QList<qsizetype> {99, 199, all}));
}

TEST_F(ReimbursePagesTest, SavedBillsRefreshThePageOnceAfterHalfASecondOfQuiet)
{
    ManualTimerSource timers;
    TimerSource::setCurrent(&timers);
    {
        ReimburseManagerPage page(std::nullopt);
        ASSERT_EQ(page.reimburseBillCount(), 0);
        // Two saves in a burst: nothing until 500 ms after the last one.
        pendingBill(10, 3);
        timers.advance(300);
        pendingBill(20, 4);
        QApplication::processEvents();
        timers.advance(499);
        EXPECT_EQ(page.reimburseBillCount(), 0);
        timers.advance(1);
        EXPECT_EQ(page.reimburseBillCount(), 2);
        // A project change refreshes too.
        CommonGroupBean group;
        group.type = 1;
        group.name = QStringLiteral("新项目");
        BillBean inProject;
        inProject.tid = 20;
        inProject.amount = 5;
        inProject.canReimbursement = true;
        inProject.reimburseGroup = CommonGroupManager::instance().updateGroup(group).cmgid;
        saveBill(inProject);
        CommonGroupManager::instance().reload();
        QApplication::processEvents();
        timers.advance(499);
        EXPECT_TRUE(page.content().groups.isEmpty());
        timers.advance(1);
        EXPECT_EQ(page.content().groups.size(), 1);
    }
    TimerSource::setCurrent(nullptr);
}

} // namespace ReimbursePagesTests

namespace ReimbursePagesTests {

TEST_F(ReimbursePagesTest, TheBookMenuShowsWithAccountsInSeveralBooksAndFiltersTheList)
{
    BillBean first;
    first.tid = 20;
    first.bid = 1;
    first.cid = 3;
    first.amount = 10;
    first.canReimbursement = true;
    saveBill(first);
    BillBean second = first;
    second.cid = 5;
    saveBill(second);
    BillBookBean daily;
    daily.bid = 1;
    daily.name = QStringLiteral("日常");
    BillBookBean trips;
    trips.bid = 2;
    trips.name = QStringLiteral("出差");
    BookManager::instance().setBookListForTest({daily, trips});
    CashManager::instance().setCashes({accountInBook(3, 1), accountInBook(5, 2)});
    {
        ReimburseManagerPage page(0);
        page.show();
        QApplication::processEvents();
        auto *menu = page.findChild<QWidget *>(QStringLiteral("reimburseBooks"));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(page.reimburseBillCount(), 2);
        page.setBookFilter(2);
        EXPECT_EQ(page.reimburseBillCount(), 1);
        EXPECT_EQ(page.bookFilter(), 2);
        page.setBookFilter(0);
        EXPECT_EQ(page.reimburseBillCount(), 2);
    }
    CashManager::instance().setCashes({});
    BookManager::instance().setBookListForTest({});
}

// A row is the bill lists' selectable row: a remark takes a line of its
// own under the category, so a remarked row is taller; the list is as tall
// as its rows, which lie one under the other.
TEST_F(ReimbursePagesTest, RowsStandOneUnderTheOtherAndARemarkTakesItsOwnLine)
{
    QList<BillBean> bills;
    for (int index = 0; index < 3; ++index) {
        BillBean bill;
        bill.rid = 100 + index;
        bill.amount = 12.5 + index;
        bill.canReimbursement = true;
        if (index == 1)
            bill.remark = QStringLiteral("机场到酒店");
        bill.billTime = QDateTime(QDate(2026, 3, 1 + index), QTime(9, 0));
        bills.append(bill);
    }
    for (const bool checkable : {true, false}) {
        SCOPED_TRACE(checkable ? "boxes" : "plain rows");
        QWidget holder;
        holder.resize(400, 400);
        auto *column = new QVBoxLayout(&holder);
        auto *list = new ReimburseBillList(bills, checkable, {}, &holder);
        column->addWidget(list);
        column->addStretch(1);
        holder.show();
        drainEvents();
        ASSERT_EQ(list->count(), 3);
        EXPECT_GT(list->rowRect(1).height(), list->rowRect(0).height());
        EXPECT_EQ(list->rowRect(0).height(), list->rowRect(2).height());
        for (int row = 1; row < list->count(); ++row)
            EXPECT_EQ(list->rowRect(row).top(), list->rowRect(row - 1).bottom() + 1);
        EXPECT_EQ(list->height(), list->rowRect(2).bottom() + 1);
        EXPECT_EQ(list->checkRect(0).isEmpty(), !checkable);
    }
}

} // namespace ReimbursePagesTests

namespace ReimbursePagesTests {

TEST_F(ReimbursePagesTest, BillRowsTakeKeysHoverAndAssistiveToolsAndATickPatchesItsRow)
{
    QList<BillBean> bills;
    for (int index = 0; index < 4; ++index) {
        BillBean bill;
        bill.rid = 200 + index;
        bill.amount = 10 + index;
        bill.remark = QStringLiteral("备注%1").arg(index);
        bill.billTime = QDateTime(QDate(2026, 3, 1 + index), QTime(9, 0));
        bills.append(bill);
    }
    QSet<qint64> ticked;
    QList<qint64> opened;
    ReimburseBillList::Hooks hooks;
    hooks.isSelected = [&ticked](qint64 rid) { return ticked.contains(rid); };
    hooks.onChecked = [&ticked](qint64 rid, bool on) {
        if (on)
            ticked.insert(rid);
        else
            ticked.remove(rid);
    };
    hooks.onOpen = [&opened](qint64 rid) { opened.append(rid); };
    QWidget holder;
    auto *column = new QVBoxLayout(&holder);
    auto *before = new QPushButton(QStringLiteral("before"));
    column->addWidget(before);
    auto *list = new ReimburseBillList(bills, true, hooks, &holder);
    column->addWidget(list);
    auto *after = new QPushButton(QStringLiteral("after"));
    column->addWidget(after);
    holder.show();
    holder.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));
    drainEvents();

    // Tab enters on the first row; the arrows, Home and End move; Space
    // ticks, Enter opens; Tab leaves after the last row.
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentRow(), 3);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 0);

    QSignalSpy resets(&list->bills(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(&list->bills(), &QAbstractItemModel::dataChanged);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(ticked, (QSet<qint64> {200}));
    EXPECT_TRUE(list->isChecked(0));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(resets.count(), 0) << "a tick patches its row";
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opened, (QList<qint64> {200}));
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());

    // The pointer hovers the row under it alone, and none once it leaves.
    QTest::mouseMove(list->viewport(), list->checkRect(2).center());
    EXPECT_EQ(list->hoveredRow(), 2);
    QTest::mouseMove(list->viewport(), list->rowRect(0).center());
    EXPECT_EQ(list->hoveredRow(), 0);
    QTest::mouseMove(after, after->rect().center());
    EXPECT_EQ(list->hoveredRow(), -1);

    // Assistive tools read each row's texts and tick, and tick it.
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->childCount(), 4);
    QAccessibleInterface *row = shown->child(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::CheckBox);
    EXPECT_EQ(row->text(QAccessible::Name), list->textsAt(1).at(0));
    EXPECT_TRUE(row->text(QAccessible::Name).contains(QStringLiteral("备注1")));
    EXPECT_EQ(row->text(QAccessible::Description), list->textsAt(1).at(1));
    EXPECT_FALSE(row->state().checked);
    ASSERT_NE(row->actionInterface(), nullptr);
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(ticked, (QSet<qint64> {200, 201}));
    EXPECT_TRUE(row->state().checked);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, (QList<qint64> {200, 201}));

    // A click on a row opens that row's bill; a click on its box ticks it
    // and opens nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->rowRect(2).center().x(), list->rowRect(2).center().y()));
    EXPECT_EQ(opened, (QList<qint64> {200, 201, 202}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->checkRect(3).center());
    EXPECT_EQ(ticked, (QSet<qint64> {200, 201, 203}));
    EXPECT_EQ(opened, (QList<qint64> {200, 201, 202}));
}

} // namespace ReimbursePagesTests
