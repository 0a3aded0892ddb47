// The installment detail page on a real database: the progress bar's
// geometry, the overview of an installment and of a mortgage, the account
// row, and the page following its stored row.
#include "features/functions/installment/installment_pages.h"

#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/beans/json_kinds.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/installment/filtered_bill_list_page.h"
#include "features/functions/installment/installment_progress.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/test_database.h"
#include "support/theme_appearance.h"
#include "widgets/period_timeline.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace InstallmentDetailTests {

using namespace DictionaryBuilders;

// Fixes the hour at nine for plan starts and clock readings alike. A clock set to the 20th is
// therefore past a period due on the 10th, and the bill times checked below can be compared for
// equality instead of by day.
QDateTime detailTestAt(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(9, 0));
}

// The marker stands at width × paid / (periods − 1), kept 80 away from both ends unless it belongs
// on an end point. On a 400 wide bar 3 of 10 gives 400 × 3 / 9 = 133.3, inside the 80 to 320
// range. Nothing paid gives 0, and 9 of 10 already gives the full 400, since the last interval is
// then used up.
TEST(InstallmentProgressLayoutTest, MarkerCaptionPointsAndLabels)
{
    using Align = InstallmentProgressLayout::CaptionAlign;
    const struct
    {
        int periods;
        int paid;
        // Expected x on a bar 400 wide, after the insets have been applied.
        double marker;
        Align caption;
        // Holds until paid reaches periods − 1; from there the marker is at the end and no stretch
        // is left to dot.
        bool dottedRest;
        bool endTinted;
        // In these rows the middle label goes with a caption hung on the marker; a caption at
        // either end has none.
        bool middleLabel;
    } cases[] = {
        {10, 0, 0, Align::start, true, false, false},
        {10, 1, 80, Align::marker, true, false, true}, // 44.4 raised to the inset
        {10, 3, 400.0 * 3 / 9, Align::marker, true, false, true},
        {10, 8, 320, Align::marker, true, false, true}, // 355.6 lowered to W − 80
        {10, 9, 400, Align::end, false, true, false},
        {10, 10, 400, Align::end, false, true, false},
        {2, 0, 0, Align::start, true, false, false},
        {2, 1, 400, Align::end, false, true, false},
    };
    for (const auto &c : cases) {
        const InstallmentProgressLayout layout = InstallmentProgressLayout::of(c.periods, c.paid, 400);
        // Names the failing row in the output, because the expectations in the loop share their
        // source lines.
        const std::string name = std::to_string(c.paid) + " of " + std::to_string(c.periods);
        EXPECT_NEAR(layout.markerX, c.marker, 1e-9) << name;
        EXPECT_EQ(layout.captionAlign, c.caption) << name;
        EXPECT_EQ(layout.dottedRest, c.dottedRest) << name;
        EXPECT_EQ(layout.endTinted, c.endTinted) << name;
        EXPECT_EQ(layout.middleLabel, c.middleLabel) << name;
        // These flags follow from the two counts alone, so they are computed here instead of being
        // tabulated: fewer than three periods is the single form, and the start point changes as
        // soon as one period is paid.
        EXPECT_EQ(layout.single, c.periods < 3) << name;
        EXPECT_EQ(layout.startHollow, c.paid == 0) << name;
        EXPECT_EQ(layout.startLabelTinted, c.paid != 0) << name;
    }
    // The caption's left edge lies 50 before the marker: 133.33 − 50 = 83.33.
    EXPECT_DOUBLE_EQ(InstallmentProgressLayout::of(10, 3, 400).captionLeft, 400.0 * 3 / 9 - 50);
    // The end point is hollow until the last period is booked; with two
    // periods, exactly while one is.
    EXPECT_TRUE(InstallmentProgressLayout::of(10, 9, 400).endHollow);
    EXPECT_FALSE(InstallmentProgressLayout::of(10, 10, 400).endHollow);
    EXPECT_TRUE(InstallmentProgressLayout::of(2, 1, 400).endHollow);
    EXPECT_FALSE(InstallmentProgressLayout::of(2, 2, 400).endHollow);
    // A bar too narrow for both insets still gets a marker on it.
    EXPECT_DOUBLE_EQ(InstallmentProgressLayout::of(10, 5, 100).markerX, 80);
}

// Seeds the category and account managers that the page takes its names from, on top of the fresh
// database. Both managers are process-wide instances, so whatever a test puts there must be
// emptied again afterwards.
class InstallmentDetailTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and its tear-down last, which keeps the seeded managers
        // within the lifetime of the test database.
        FreshDatabaseTest::SetUp();
        BillTypeBean phone = makeType(20, 2);
        // Type 20 carries a name because an installment without a name of its own is titled by its
        // category. Type 496 is there for the mortgage's template bill.
        phone.name = QStringLiteral("数码");
        BillTypeManager::instance().setTypesForTest({phone, makeType(496, 2)});
        // Account 7 is the one account known to the manager. A plan with another id, such as 99
        // below, shows as having no account.
        CashBean card = makeCash(7);
        card.name = QStringLiteral("招行信用卡");
        CashManager::instance().setCashes({card});
    }

    void TearDown() override
    {
        CashManager::instance().setCashes({});
        BillTypeManager::instance().setTypesForTest({});
        FreshDatabaseTest::TearDown();
    }

    // 1200 principal and 120 interest over 12 periods from 10 January 2024,
    // of account 7, run up to `clock`.
    static InstallmentBean bookedPlan(const std::function<void(InstallmentBean &)> &edit = {})
    {
        // The calling test must have fixed the clock before this runs, since the number of booked
        // periods depends on it.
        InstallmentBean plan = InstallmentCalculator::from(0, 1200.0, 7, 20);
        plan.cid = 7;
        plan.interest = 120.0;
        plan.periods = 12;
        plan.date = detailTestAt(2024, 1, 10);
        // The edit comes after the defaults and before the store, so a changed start, count or
        // amount already governs the periods that the run books.
        if (edit)
            edit(plan);
        plan = RecycleController::instance().updateInstallment(plan);
        awaitTask(RecycleController::instance().excuteInstallment(plan));
        // Reads the row again because the run works on the stored plan: the booked bill ids, the
        // paid sums and the state are taken from there, not from the local copy. The id must have
        // been set by the store above.
        return *RecycleController::instance().installmentNow(*plan.insId);
    }

    // Collects the label texts below the widget with this object name, nested ones included. A
    // missing block gives an empty list, so comparing whole lists fails with a readable message,
    // while a caller that picks one text by index needs the block to be there.
    static QStringList blockTexts(const QWidget *page, const QString &name)
    {
        QStringList texts;
        const QWidget *block = page->findChild<QWidget *>(name);
        if (!block)
            return texts;
        for (const QLabel *label : block->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    // Tells a missing block from one without labels, which blockTexts would both report as an
    // empty list.
    static bool hasBlock(const QWidget *page, const QString &name)
    {
        return page->findChild<QWidget *>(name) != nullptr;
    }
};

// On 20 March the periods of 10 January, February and March are due. Each is 1320 / 12 = 110, of
// which 120 / 12 = 10 is interest, so 330 is paid with 30 of interest, and 990 is left with 90.
TEST_F(InstallmentDetailTest, AnInstallmentShowsItsTotalsProgressAndAccount)
{
    const ScopedFixedClock clock(detailTestAt(2024, 3, 20));
    const InstallmentBean plan = bookedPlan();
    // The sums below hold for exactly three booked periods, so the test stops here if the run
    // booked another number.
    ASSERT_EQ(plan.paidPeriod(), 3);
    InstallmentDetailPage page(plan, true);
    EXPECT_EQ(blockTexts(&page, QStringLiteral("installmentTotalBlock")),
              (QStringList {QStringLiteral("分期总额"), QStringLiteral("1,320.00"), QStringLiteral("(含利息120.00)")}));
    EXPECT_EQ(blockTexts(&page, QStringLiteral("installmentPaidBlock")),
              (QStringList {QStringLiteral("已入账总额"), QStringLiteral("330.00"), QStringLiteral("(含利息30.00)")}));
    EXPECT_EQ(blockTexts(&page, QStringLiteral("installmentUnpaidBlock")),
              (QStringList {QStringLiteral("未入账总额"), QStringLiteral("990.00"), QStringLiteral("(含利息90.00)")}));
    ASSERT_TRUE(page.progressBar());
    // Compares just the end of the caption: the next period's 100 principal plus 10 interest.
    EXPECT_TRUE(page.progressBar()->caption().endsWith(QStringLiteral(" 待还\n110.00")))
        << page.progressBar()->caption().toStdString();
    EXPECT_EQ(page.progressBar()->layoutNow().paid, 3);
    // The plan has no name, so the category's name stands in.
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("installmentDetailName"))->text(), QStringLiteral("数码"));
    const QLabel *account = page.findChild<QLabel *>(QStringLiteral("installmentAccountName"));
    ASSERT_TRUE(account);
    // Checks the beginning alone, which leaves the row free to add more after the account's name.
    EXPECT_TRUE(account->text().startsWith(QStringLiteral("招行信用卡"))) << account->text().toStdString();
}

// Covers the two cases without a progress bar, a finished plan and one of a single period,
// together with the fallback for an unknown account.
TEST_F(InstallmentDetailTest, FinishedSinglePeriodAndAccountlessPlans)
{
    const ScopedFixedClock clock(detailTestAt(2025, 6, 1));
    // The twelfth period falls on 10 December 2024, well before the clock, so the run finishes the
    // plan. Its own name must win over the category's.
    const InstallmentBean finished = bookedPlan([](InstallmentBean &p) { p.name = QStringLiteral("手机"); });
    ASSERT_EQ(finished.state, 1);
    InstallmentDetailPage done(finished, false);
    EXPECT_FALSE(done.progressBar());
    EXPECT_FALSE(hasBlock(&done, QStringLiteral("installmentUnpaidBlock")));
    EXPECT_EQ(blockTexts(&done, QStringLiteral("installmentTotalBlock"))[0], QStringLiteral("分期总额"));
    EXPECT_EQ(done.findChild<QLabel *>(QStringLiteral("installmentDetailName"))->text(), QStringLiteral("手机"));

    const InstallmentBean single = bookedPlan([](InstallmentBean &p) {
        p.periods = 1;
        // A start after the clock leaves the period unbooked. The missing bar is thus due to the
        // single period and not to the plan being finished.
        p.date = detailTestAt(2026, 1, 1);
        // No account 99 is seeded in the manager.
        p.cid = 99;
    });
    InstallmentDetailPage one(single, false);
    EXPECT_FALSE(one.progressBar());
    const QLabel *account = one.findChild<QLabel *>(QStringLiteral("installmentAccountName"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->text(), QStringLiteral("无账户"));
}

TEST_F(InstallmentDetailTest, MortgageOverviewPerLoanAndTheLongerTermOnTheBar)
{
    const ScopedFixedClock clock(detailTestAt(2024, 3, 20));
    // Builds a stored mortgage from the loan kind, the two principals and the fund's own term. For
    // a mortgage the plan's interest field carries the housing-fund principal, so 500000 there is
    // a loan amount and not interest.
    const auto mortgage = [](int type, double commercial, double fund, std::optional<int> fundPeriods) {
        return bookedPlan([&](InstallmentBean &p) {
            p.type = 2;
            p.amount = commercial;
            p.interest = fund;
            p.periods = 360;
            p.templateBill.tid = 496;
            MortgageInfo info;
            info.type = type;
            info.rate = 4.9;
            info.gjjRate = 3.1;
            info.gjjPeriods = fundPeriods;
            // The loan details live inside the plan, so the filled struct has to be written back
            // to it before the plan is stored.
            InstallmentCalculator::setMortgage(p, info);
        });
    };
    // Both loans have three periods booked by 20 March, but their terms differ: 360 − 3 = 357 are
    // left on the commercial loan and 240 − 3 = 237 on the fund loan. The total adds the
    // principals, 1,000,000 + 500,000.
    const InstallmentBean combined = mortgage(2, 1000000, 500000, 240);
    ASSERT_EQ(combined.paidPeriod(), 3);
    InstallmentDetailPage both(combined, false);
    EXPECT_EQ(blockTexts(&both, QStringLiteral("mortgageTotalBlock"))[1], QStringLiteral("1,500,000.00"));
    EXPECT_EQ(blockTexts(&both, QStringLiteral("mortgageCommercialBlock"))[2], QStringLiteral("利率 4.9%"));
    EXPECT_EQ(blockTexts(&both, QStringLiteral("mortgageFundBlock"))[2], QStringLiteral("利率 3.1%"));
    EXPECT_EQ(blockTexts(&both, QStringLiteral("mortgageCommercialLeftBlock"))[2], QStringLiteral("剩余期数 357"));
    EXPECT_EQ(blockTexts(&both, QStringLiteral("mortgageFundLeftBlock"))[2], QStringLiteral("剩余期数 237"));
    ASSERT_TRUE(both.progressBar());
    // The bar has to span the longer of the two terms, or it would end while the commercial loan
    // still runs.
    EXPECT_EQ(both.progressBar()->layoutNow().periods, 360);
    // No repayment method was set in the details, so this is what the default is shown as.
    EXPECT_EQ(both.findChild<QLabel *>(QStringLiteral("mortgageRepayTag"))->text(), QStringLiteral("等额本息"));

    InstallmentDetailPage commercial(mortgage(0, 1000000, 0, std::nullopt), false);
    // With one loan a total would only repeat it, so neither the total nor the fund block is
    // built.
    EXPECT_FALSE(hasBlock(&commercial, QStringLiteral("mortgageTotalBlock")));
    EXPECT_FALSE(hasBlock(&commercial, QStringLiteral("mortgageFundBlock")));
    // The third label still exists but is empty, which is what makes index 2 valid here.
    EXPECT_TRUE(blockTexts(&commercial, QStringLiteral("mortgageCommercialLeftBlock"))[2].isEmpty());
}

// Opens the page on three booked periods, lets two more be booked behind its back, and expects the
// page to take up the stored row without being told by the test.
TEST_F(InstallmentDetailTest, ThePageFollowsItsStoredRow)
{
    // Held in an optional so the first clock can be ended and a later one started in mid-test.
    std::optional<ScopedFixedClock> clock;
    clock.emplace(detailTestAt(2024, 3, 20));
    InstallmentBean plan = bookedPlan();
    InstallmentDetailPage page(plan, false);
    ASSERT_TRUE(page.progressBar());
    ASSERT_EQ(page.progressBar()->layoutNow().paid, 3);

    clock.reset();
    clock.emplace(detailTestAt(2024, 5, 20));
    // The plan passed in is the earlier copy with three periods; the run adds those of 10 April
    // and 10 May.
    awaitTask(RecycleController::instance().excuteInstallment(plan));
    // The page may catch up after the run's task has ended, so the check keeps the event loop
    // going for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.plan().paidPeriod() == 5; }, 5000));
    // Asks the page for its bar again instead of keeping a pointer from before, since an update
    // may have replaced the widget.
    ASSERT_TRUE(page.progressBar());
    EXPECT_EQ(page.progressBar()->layoutNow().paid, 5);
    // Five periods of 110.
    EXPECT_EQ(blockTexts(&page, QStringLiteral("installmentPaidBlock"))[1], QStringLiteral("550.00"));
}

} // namespace InstallmentDetailTests

namespace InstallmentDetailTests {

// From 10 January 2024 to 20 January 2026 there are 24 monthly steps and so 25 due periods out of
// 30. That is more than one page of twenty and leaves periods to be booked later.
TEST_F(InstallmentDetailTest, BookedBillsListInPagesOfTwentyAndFollowChanges)
{
    std::optional<ScopedFixedClock> clock;
    clock.emplace(detailTestAt(2026, 1, 20));
    InstallmentBean plan = bookedPlan([](InstallmentBean &p) {
        p.periods = 30;
        p.amount = 3000;
        p.interest = 0.0;
    });
    ASSERT_EQ(plan.paidPeriod(), 25);
    InstallmentDetailPage detail(plan, false);
    EXPECT_TRUE(detail.findChild<QWidget *>(QStringLiteral("installmentBookedBillsRow")));

    FilteredBillListPage page(InstallmentDetailPage::bookedBillsFilter(plan));
    page.resize(400, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.repository().billList().size() >= 20; }, 5000));
    // Exactly twenty, although 25 are stored: the rest must wait for the next page.
    EXPECT_EQ(page.repository().billList().size(), 20);
    // Newest first.
    EXPECT_EQ(page.repository().billList().first().billTime, detailTestAt(2026, 1, 10));
    // Loads the second page unless the list has already reached its end by itself, so both ways
    // arrive at 25.
    if (!page.repository().noMore().get())
        awaitTask(page.repository().loadmore());
    EXPECT_EQ(page.repository().billList().size(), 25);
    EXPECT_TRUE(page.repository().noMore().get());

    clock.reset();
    // One month on, the 26th period of 10 February 2026 is due.
    clock.emplace(detailTestAt(2026, 2, 20));
    // The engine's run, which tells the lists.
    awaitTask(RecycleController::instance().checkInstallment());
    // The run reloads the list: the new period heads it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Emptiness is tested before first() is called, as the list may be empty for a moment
            // while it reloads.
            const QList<BillBean> &bills = page.repository().billList();
            return !bills.isEmpty() && bills.first().billTime == detailTestAt(2026, 2, 10);
        },
        5000));
}

// A plan two years behind books its periods in one run; the pages open on
// it meanwhile show every one of them once it has committed.
TEST_F(InstallmentDetailTest, PagesOpenOnAPlanShowAWholeRunOfPeriods)
{
    const ScopedFixedClock clock(detailTestAt(2026, 1, 20));
    // Built by hand and not through bookedPlan, which would already have run the engine. Here the
    // plan must be stored with nothing booked when the pages open.
    InstallmentBean plan = InstallmentCalculator::from(0, 3600.0, 7, 20);
    plan.cid = 7;
    plan.interest = 360.0;
    plan.periods = 36;
    plan.date = detailTestAt(2024, 1, 10);
    plan = RecycleController::instance().updateInstallment(plan);
    InstallmentDetailPage detail(plan, false);
    FilteredBillListPage list(InstallmentDetailPage::bookedBillsFilter(plan));
    list.resize(400, 600);
    list.show();
    ASSERT_TRUE(detail.progressBar());
    // Confirms the starting point: the pages were opened before the run.
    ASSERT_EQ(detail.progressBar()->layoutNow().paid, 0);

    awaitTask(RecycleController::instance().checkInstallment());

    // 25 periods of 3960 / 36 = 110 make 2750, and 25 × 10 makes 250 of interest. A page that
    // stopped following midway through the run would show smaller sums.
    EXPECT_TRUE(QTest::qWaitFor([&] { return detail.plan().paidPeriod() == 25; }, 5000));
    ASSERT_TRUE(detail.progressBar());
    EXPECT_EQ(detail.progressBar()->layoutNow().paid, 25);
    EXPECT_EQ(
        blockTexts(&detail, QStringLiteral("installmentPaidBlock")),
        (QStringList {QStringLiteral("已入账总额"), QStringLiteral("2,750.00"), QStringLiteral("(含利息250.00)")}));
    EXPECT_TRUE(detail.findChild<QWidget *>(QStringLiteral("installmentBookedBillsRow")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.repository().billList().size() >= 20; }, 5000));
    const QList<BillBean> &shown = list.repository().billList();
    EXPECT_EQ(shown.size(), 20);
    EXPECT_EQ(shown.first().billTime, detailTestAt(2026, 1, 10));
    // Newest first, the first page holds periods 25 down to 6, and the sixth period falls on 10
    // June 2024.
    EXPECT_EQ(shown.last().billTime, detailTestAt(2024, 6, 10));
    if (!list.repository().noMore().get())
        awaitTask(list.repository().loadmore());
    EXPECT_EQ(list.repository().billList().size(), 25);
    // With the second page the list reaches down to the very first period.
    EXPECT_EQ(list.repository().billList().last().billTime, detailTestAt(2024, 1, 10));
}

TEST_F(InstallmentDetailTest, NoBookedBillsRowBeforeTheFirstPeriod)
{
    // The plan starts on 10 January 2024, so on this date the run books nothing and the row would
    // lead to an empty list.
    const ScopedFixedClock clock(detailTestAt(2023, 12, 1));
    InstallmentDetailPage page(bookedPlan(), false);
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("installmentBookedBillsRow")));
}

} // namespace InstallmentDetailTests

namespace InstallmentDetailTests {

// With three of twelve periods booked the rows must show periods 1 to 3 as done, 4 as next and 5
// to 12 as later. A prepayment then ends the schedule at its own period.
TEST_F(InstallmentDetailTest, TheScheduleListsEveryPeriodOrUpToThePrepaidOne)
{
    const ScopedFixedClock clock(detailTestAt(2024, 3, 20));
    const InstallmentBean plan = bookedPlan();
    InstallmentDetailPage page(plan, false);
    PeriodTimelineView *rows = page.schedule();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->rowCount(), 12);
    // The stored ids stand in period order, so the id at index 0 is the bill of period 1.
    const QList<qint64> ids = JsonKinds::idList(plan.rids);
    for (int index = 0; index < 12; ++index) {
        const PeriodTimelineRow::Marker marker = index < 3 ? PeriodTimelineRow::Marker::done
            : index == 3                                   ? PeriodTimelineRow::Marker::next
                                                           : PeriodTimelineRow::Marker::later;
        EXPECT_EQ(rows->row(index).marker, marker) << index;
        EXPECT_EQ(rows->row(index).breakdownLink, index < 3) << index;
        // Rows count from 0 and periods from 1. A period without a bill answers 0, which matches
        // the missing breakdown link.
        EXPECT_EQ(installmentPeriodBillId(plan, index + 1), index < 3 ? ids[index] : 0) << index;
    }
    EXPECT_EQ(rows->row(0).breakdown, QStringLiteral("本金 100.00    利息 10.00"));
    EXPECT_EQ(rows->row(0).title, QStringLiteral("1期"));
    EXPECT_TRUE(rows->row(0).tag.isEmpty());

    InstallmentComponent prepayment;
    prepayment.peroid = 3;
    // Periods 1 and 2 have paid 200 of the 1200, so 1000 is all the principal left at period 3.
    // The prepayment takes the place of that booked period.
    prepayment.amount = 1000;
    prepayment.interest = 30;
    prepayment.prepayment = true;
    const InstallmentBean prepaid = awaitTask(RecycleController::instance().prepayInstallment(plan, prepayment));
    InstallmentDetailPage done(prepaid, false);
    // Periods 4 to 12 are gone, and the last row totals 1000 + 30.
    ASSERT_EQ(done.schedule()->rowCount(), 3);
    EXPECT_EQ(done.schedule()->row(2).tag, QStringLiteral("提前还款"));
    EXPECT_EQ(done.schedule()->row(2).total, QStringLiteral("1,030.00"));
    // Nothing is left to prepay, so the button is not offered again.
    EXPECT_FALSE(done.findChild<QWidget *>(QStringLiteral("installmentPrepayButton")));

    // A mortgage's periods are on its own schedule page.
    InstallmentBean mortgage = InstallmentCalculator::from(2, 100000.0, 7);
    mortgage.periods = 12;
    mortgage.date = detailTestAt(2024, 1, 10);
    InstallmentDetailPage house(mortgage, false);
    EXPECT_EQ(house.schedule(), nullptr);
}

} // namespace InstallmentDetailTests

namespace InstallmentDetailTests {

// Covers the page used with its own title bar: the colour following the theme, the edit button
// reached by keyboard, and the absence of both parts when the page sits in a dialog.
TEST_F(InstallmentDetailTest, ItsOwnTitleBarAnswersTheKeyboardAndFollowsTheTheme)
{
    ScopedFixedClock clock(detailTestAt(2024, 3, 20));
    const InstallmentBean plan = bookedPlan();
    useDarkAppearance(false);
    QList<InstallmentBean> opened;
    // Records the plans the editor is asked to open. The callback refers to a local list, so it is
    // taken out again before the test ends.
    InstallmentEditPage::setOpenObserver(
        [&](const InstallmentBean &shown, const std::optional<BillBean> &) { opened.append(shown); });
    DialogTestWindow window(QSize(500, 900));
    auto *page = new InstallmentDetailPage(plan, true, window.get());
    page->resize(420, 860);
    // The qualified call reaches QWidget's own show() whatever the page's classes declare under
    // that name.
    page->QWidget::show();
    drainEvents();

    auto *title = page->findChild<QLabel *>(QStringLiteral("installmentDetailTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("分期详情"));
    // Keeps the light colour, so the check after the switch can tell a real change from a colour
    // that stayed as it was.
    const QColor light = title->palette().color(QPalette::WindowText);
    EXPECT_EQ(light, ZyContextExtensions::color87(title));
    useDarkAppearance(true);
    EXPECT_TRUE(processEventsUntil(
        [title] { return title->palette().color(QPalette::WindowText) == ZyContextExtensions::color87(title); }));
    EXPECT_NE(title->palette().color(QPalette::WindowText), light);
    // Puts the appearance back to light for what follows.
    useDarkAppearance(false);

    // Tab reaches the edit button; Space and Enter open the editor on the plan.
    auto *edit = page->findChild<QWidget *>(QStringLiteral("installmentDetailEdit"));
    ASSERT_NE(edit, nullptr);
    page->setFocus(Qt::OtherFocusReason);
    // Bounded at forty steps, so a tab order that misses the button ends in the failed check below
    // and not in an endless loop. The page itself gets the key while nothing has the focus.
    for (int step = 0; step < 40 && QApplication::focusWidget() != edit; ++step)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClick(edit, Qt::Key_Return);
    // One opening for Space and one for Return.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.first().insId, plan.insId);
    InstallmentEditPage::setOpenObserver({});

    // Opened as a dialog it leaves the title to the dialog's frame.
    InstallmentDetailPage bare(plan, false);
    EXPECT_FALSE(bare.findChild<QLabel *>(QStringLiteral("installmentDetailTitle")));
    EXPECT_FALSE(bare.findChild<QWidget *>(QStringLiteral("installmentDetailEdit")));
    delete page;
}

} // namespace InstallmentDetailTests
