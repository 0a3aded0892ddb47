// The mortgage records and plan page on a real database: the choices by loan
// kind, the numbers typed into them, the rows of both forms, and the changes
// stored through the bill engine with their question.
#include "features/functions/installment/installment_repayment_page.h"

#include "common/action_sheet_dialog.h"
#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/beans/json_kinds.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/installment/installment_pages.h"
#include "features/functions/installment/installment_progress.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/queued_number_dialog.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/period_timeline.h"
#include "widgets/zy_bottom_actions.h"

#include <QTest>

#include <gtest/gtest.h>

namespace InstallmentRepaymentTests {

using namespace DictionaryBuilders;

// Fixes the time of day at 09:00, so plan dates and the pinned clock share the same hour and only
// the calendar day decides whether a period is due.
QDateTime repaymentTestAt(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(9, 0));
}

// Replaces the toast, action sheet and confirm dialogs with scripted ones, so page code that waits
// on a user runs to its end inside a test. Tests queue the answers before the call and read the
// recorded texts afterwards.
class InstallmentRepaymentTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // 496 is the id that the plans built below pass to InstallmentCalculator::from, so it has
        // to be registered before any of them is booked.
        BillTypeManager::instance().setTypesForTest({makeType(496, 2)});
        setToastPresenter(&toasts);
        // The presenter captures this and writes to the fixture's members, so it may not outlive
        // the test; TearDown replaces it with an empty one.
        setActionSheetPresenter([this](const QString &title, const QList<ActionSheetItem> &items)
                                    -> QCoro::Task<std::optional<int>> {
            sheetTitles << title;
            QStringList texts;
            for (const ActionSheetItem &item : items)
                texts << item.text;
            sheetItems << texts;
            std::optional<int> answer;
            // Each sheet takes one answer from the front of the queue. With nothing queued it
            // returns nullopt, meaning no row was picked.
            if (!sheetAnswers.isEmpty())
                answer = sheetAnswers.takeFirst();
            co_return answer;
        });
        // Unlike the sheet answers, confirmAnswer isn't used up: the same reply goes to every
        // question until a test changes it.
        setConfirmDialogPresenter([this](const QString &, const QString &message, const QString &okText,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            questions << message;
            confirmTexts << okText;
            co_return confirmAnswer;
        });
    }

    void TearDown() override
    {
        // The hooks go first and the base class last, the reverse of SetUp, so nothing global
        // still points at this fixture or its toasts once its members are destroyed.
        setConfirmDialogPresenter({});
        setActionSheetPresenter({});
        setToastPresenter(nullptr);
        BillTypeManager::instance().setTypesForTest({});
        FreshDatabaseTest::TearDown();
    }

    // A mortgage from 10 January 2023 of `periods` periods at 4.9 %: 1,000,000
    // commercial (and `fund` housing fund at 3.1 % for a combined loan), run
    // up to the test's clock (20 December 2023: 12 periods booked).
    static InstallmentBean bookedMortgage(int loanType, int periods = 240, double fund = 0)
    {
        // The caller must hold a ScopedFixedClock already, because the clock decides how many
        // periods are booked. From 10 January to 20 December 2023 the 10th comes round 12 times,
        // hence 12 periods.
        InstallmentBean plan = InstallmentCalculator::from(2, 1000000.0, std::nullopt, 496);
        plan.periods = periods;
        plan.date = repaymentTestAt(2023, 1, 10);
        MortgageInfo info;
        info.type = loanType;
        // The two principals travel in separate fields: amount holds the commercial part and
        // interest the housing fund part. A pure fund loan (kind 1) therefore moves the whole
        // 1,000,000 into interest and leaves amount at 0.
        if (loanType == 1) {
            plan.interest = plan.amount;
            plan.amount = 0;
            info.gjjRate = 3.1;
        } else {
            plan.interest = fund;
            info.rate = 4.9;
            // With no fund principal the fund rate stays 0, so a purely commercial loan carries no
            // second rate.
            info.gjjRate = fund > 0 ? 3.1 : 0;
        }
        InstallmentCalculator::setMortgage(plan, info);
        // The returned plan replaces the local one because its insId is needed for the read at the
        // end; the optional is dereferenced there without a check.
        plan = RecycleController::instance().updateInstallment(plan);
        awaitTask(RecycleController::instance().excuteInstallment(plan));
        // Reads the row again so that callers start from the stored paid totals, components and
        // bill ids rather than from the plan as it was typed in.
        return *RecycleController::instance().installmentNow(*plan.insId);
    }

    // Reads the plan's current row on each call. Tests compare this with the bean they kept from
    // before a change.
    static InstallmentBean stored(const InstallmentBean &plan)
    {
        return *RecycleController::instance().installmentNow(*plan.insId);
    }

    RecordingToasts toasts;
    QStringList sheetTitles;
    QList<QStringList> sheetItems;
    // Holds choice values as returned by adjustChoices, not row positions. For a commercial loan 5
    // selects the rate, although that sheet has only four rows.
    QList<int> sheetAnswers;
    QStringList questions;
    QStringList confirmTexts;
    std::optional<bool> confirmAnswer = true;
};

// Odd values 1, 3 and 5 act on the commercial part, even values 2, 4 and 6 on the housing fund
// part, and 7 is shared. A single loan gets its own half plus 7, with plain labels, since there is
// no second part to tell apart.
TEST(InstallmentRepaymentChoices, TheSheetOffersSevenChoicesForACombinedLoanAndFourForASingleOne)
{
    const auto values = [](int type) {
        QList<int> found;
        for (const auto &[text, value] : InstallmentRepaymentPage::adjustChoices(type))
            found << value;
        return found;
    };
    const auto texts = [](int type) {
        QStringList found;
        for (const auto &[text, value] : InstallmentRepaymentPage::adjustChoices(type))
            found << text;
        return found;
    };
    EXPECT_EQ(values(2), (QList<int> {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(texts(2).first(), QStringLiteral("商业贷款提前还款"));
    EXPECT_EQ(values(0), (QList<int> {1, 3, 5, 7}));
    EXPECT_EQ(texts(0), (QStringList {QStringLiteral("提前还款"), QStringLiteral("贷款期数"),
                                      QStringLiteral("贷款利率"), QStringLiteral("本金/利息")}));
    EXPECT_EQ(values(1), (QList<int> {2, 4, 6, 7}));
    // The loan kind comes first and the choice second. Both are plain ints, so swapping them would
    // still compile.
    EXPECT_EQ(InstallmentRepaymentPage::choiceTitle(2, 1), QStringLiteral("商业贷款提前还款金额"));
    EXPECT_EQ(InstallmentRepaymentPage::choiceTitle(1, 2), QStringLiteral("提前还款金额"));
}

TEST_F(InstallmentRepaymentTest, NumbersTypedIntoAChoiceAreCheckedAgainstThePlan)
{
    const ScopedFixedClock clock(repaymentTestAt(2023, 12, 20));
    const InstallmentBean plan = bookedMortgage(0, 360);
    ASSERT_EQ(plan.paidPeriod(), 12);
    // What is left after the stored components up to period 12.
    const double left = plan.amount - plan.getMortgagePaidAmountByPeriod(12);
    // Guards the table below: the accepted entry of 10 means 100,000 and must fit well within what
    // is left.
    ASSERT_GT(left, 900000);
    struct Case
    {
        int choice;
        // The unit depends on the choice: ten thousands of currency for 1 and 2, a number of
        // periods for 3 and 4, a percentage for 5 and 6.
        double value;
        // nullopt means the number is accepted and check runs; otherwise this is the exact text
        // expected back.
        std::optional<QString> refusal;
        // Left empty for refused cases. Calling an empty std::function throws, so it is only
        // reached when refusal is unset.
        std::function<bool(const MortgageAdjuestLog &)> check;
    };
    // The entry belongs to period 12, which is what the new number of periods is measured against:
    // 12 is refused and 13 accepted.
    const MortgageAdjuestLog start {.period = 12};
    // The values sit on the edges. A prepayment may equal the rest, but 0.01 more (100 in
    // currency) is too much. Choice 2 fails even at 1 because this plan has no fund principal.
    // Periods lose their fraction before the range check: 240.9 becomes 240, while 0.5 becomes 0
    // and is refused. Rates must be above 0 and may reach exactly 100. Checks such as !l.periods
    // make sure a choice leaves its counterpart for the other part unset.
    const std::vector<Case> cases {
        {1, 10, std::nullopt, [](const MortgageAdjuestLog &l) { return l.amount == 100000.0 && !l.gjj; }},
        {1, left / 10000.0, std::nullopt, [left](const MortgageAdjuestLog &l) { return std::abs(*l.amount - left) < 1e-6; }},
        {1, left / 10000.0 + 0.01, QStringLiteral("提前还款金额不能大于剩余还款本金"), {}},
        {1, 0, QStringLiteral("请输入有效金额"), {}},
        {1, -5, QStringLiteral("请输入有效金额"), {}},
        {2, 1, QStringLiteral("提前还款金额不能大于剩余还款本金"), {}},
        {3, 600, std::nullopt, [](const MortgageAdjuestLog &l) { return l.periods == 600; }},
        {3, 240.9, std::nullopt, [](const MortgageAdjuestLog &l) { return l.periods == 240; }},
        {3, 601, QStringLiteral("分期数范围为 1 ～ 600"), {}},
        {3, 0.5, QStringLiteral("分期数范围为 1 ～ 600"), {}},
        {3, 0, QStringLiteral("分期数范围为 1 ～ 600"), {}},
        {3, 12, QStringLiteral("调整后的贷款期数不能小于当前期数"), {}},
        {4, 13, std::nullopt, [](const MortgageAdjuestLog &l) { return l.gjjPeriods == 13 && !l.periods; }},
        {5, 0, QStringLiteral("请输入有效利率（0~100）"), {}},
        {5, 100.5, QStringLiteral("请输入有效利率（0~100）"), {}},
        {5, 3.85, std::nullopt, [](const MortgageAdjuestLog &l) { return l.rate == 3.85; }},
        {6, 100, std::nullopt, [](const MortgageAdjuestLog &l) { return l.gjjRate == 100.0; }},
    };
    for (const Case &c : cases) {
        const std::string name = std::to_string(c.choice) + " " + std::to_string(c.value);
        const auto result = InstallmentRepaymentPage::applyChoice(plan, start, c.choice, c.value);
        if (c.refusal) {
            // The variant holds either the refusal text or the changed entry. Asserting the
            // alternative first matters, since std::get on the wrong one throws; a failure here
            // also ends the remaining cases.
            ASSERT_TRUE(std::holds_alternative<QString>(result)) << name;
            EXPECT_EQ(std::get<QString>(result), *c.refusal) << name;
        } else {
            ASSERT_TRUE(std::holds_alternative<MortgageAdjuestLog>(result)) << name;
            EXPECT_TRUE(c.check(std::get<MortgageAdjuestLog>(result))) << name;
        }
    }
    // The dialog opens with the stored prepayment in ten thousands.
    MortgageAdjuestLog stored {.period = 12};
    // 100,000 divided by 10,000 gives the 10.0 expected below. A field that was never set, like
    // periods here, gives no default at all.
    stored.amount = 100000;
    EXPECT_EQ(InstallmentRepaymentPage::choiceDefault(stored, 1), 10.0);
    EXPECT_EQ(InstallmentRepaymentPage::choiceDefault(stored, 3), std::nullopt);
}

TEST_F(InstallmentRepaymentTest, ChipsNameTheFieldsSetInTheirOrder)
{
    const ScopedFixedClock clock(repaymentTestAt(2023, 12, 20));
    const InstallmentBean single = bookedMortgage(0, 24);
    MortgageAdjuestLog log {.period = 3};
    // The fields are filled in a different order from the one expected, so the chip order has to
    // come from ajuestLogChips: prepayment, then rates, then periods.
    log.rate = 3.85;
    log.periods = 30;
    log.amount = 100000;
    EXPECT_EQ(InstallmentRepaymentPage::ajuestLogChips(log, single),
              (QStringList {QStringLiteral("提前还款 ") + NumExtension::numCurrencyWithCode(100000),
                            QStringLiteral("利率更变为 3.85%"), QStringLiteral("贷款期数更变为 30期")}));
    // The same entry is reused, so its three commercial fields carry over and two fund fields join
    // them, making five chips. The wording follows the plan's loan kind, not the fields that are
    // set.
    const InstallmentBean combined = bookedMortgage(2, 24, 300000);
    log.gjjRate = 3.1;
    log.gjjPeriods = 20;
    EXPECT_EQ(InstallmentRepaymentPage::ajuestLogChips(log, combined),
              (QStringList {QStringLiteral("商业提前还款 ") + NumExtension::numCurrencyWithCode(100000),
                            QStringLiteral("商业利率变更为 3.85%"), QStringLiteral("公积金利率变更为 3.1%"),
                            QStringLiteral("商业贷款期数变更为 30期"), QStringLiteral("公积金贷款期数变更为 20期")}));
}

TEST_F(InstallmentRepaymentTest, ThePlanListsThePeriodsToComeAndTheRecordsTheBookedOnesNewestFirst)
{
    const ScopedFixedClock clock(repaymentTestAt(2023, 12, 20));
    const InstallmentBean plan = bookedMortgage(2, 240, 300000);
    ASSERT_EQ(plan.paidPeriod(), 12);

    // The second argument picks the form: true lists the periods still to come, false the booked
    // ones.
    InstallmentRepaymentPage future(plan, true);
    const QList<int> coming = future.periods();
    // 240 periods less the 12 booked leaves 228, numbered 13 to 240 in ascending order.
    ASSERT_EQ(coming.size(), 228);
    EXPECT_EQ(coming.first(), 13);
    EXPECT_EQ(coming.last(), 240);
    PeriodTimelineView *list = future.list();
    ASSERT_EQ(list->rowCount(), 228);
    // Rows are built when asked for, not all at once.
    EXPECT_LT(list->builtRows(), 228);
    // Only the first coming period is marked as next; the one after it is already a later one.
    EXPECT_EQ(list->row(0).marker, PeriodTimelineRow::Marker::next);
    EXPECT_EQ(list->row(1).marker, PeriodTimelineRow::Marker::later);
    EXPECT_FALSE(list->row(0).breakdownLink);
    EXPECT_TRUE(list->row(0).breakdown.startsWith(QStringLiteral("商业")));
    const auto header = future.headerColumns();
    ASSERT_EQ(header.size(), 2);
    // Just the start is compared, because for a combined loan the cell goes on after the total
    // with the housing fund share.
    EXPECT_TRUE(header[0].second.startsWith(NumExtension::numCurrencyWithCode(plan.remainTotal())));
    EXPECT_TRUE(header[0].second.contains(QStringLiteral("公积金")));
    EXPECT_EQ(header[1].second, QStringLiteral("228期"));

    InstallmentRepaymentPage records(plan, false);
    EXPECT_EQ(records.periods(), (QList<int> {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(records.list()->row(0).marker, PeriodTimelineRow::Marker::done);
    EXPECT_TRUE(records.list()->row(0).breakdownLink);
    const InstallmentComponent twelfth = *InstallmentCalculator::getComponentByPeriod(plan, 12, false);
    EXPECT_EQ(records.list()->row(0).total, NumExtension::numCurrencyWithCode(twelfth.total(), plan.currency));
    const auto paid = records.headerColumns();
    ASSERT_EQ(paid.size(), 3);
    EXPECT_TRUE(paid[0].second.startsWith(NumExtension::numCurrencyWithCode(plan.paidAmount + plan.paidInterest)));
    // The expected interest is summed from the plan's stored components, independently of the
    // page, and must match the second column.
    double interest = 0;
    for (const InstallmentComponent &component : *plan.components)
        interest += component.interest;
    EXPECT_EQ(paid[1].second, NumExtension::numCurrencyWithCode(interest));
    EXPECT_EQ(paid[2].second, QStringLiteral("12期"));
    // The records form carries the tip; adjust mode is only there.
    EXPECT_TRUE(records.findChild<QWidget *>(QStringLiteral("repaymentTip")));
    EXPECT_FALSE(future.findChild<QWidget *>(QStringLiteral("repaymentTip")));
    // Toggling is ignored on the plan form, so the mode stays off rather than switching on.
    future.toggleAdjust();
    EXPECT_FALSE(future.adjustMode());
}

TEST_F(InstallmentRepaymentTest, TheNewestPeriodChangesAtOnceAnOlderOneAfterTheQuestion)
{
    const ScopedFixedClock clock(repaymentTestAt(2023, 12, 20));
    const InstallmentBean plan = bookedMortgage(0, 240);
    // Bill ids are in period order, so index 11 is period 12. Comparing slices of this list shows
    // which bills were kept and which were booked again.
    const QList<qint64> ids = JsonKinds::idList(plan.rids);
    InstallmentRepaymentPage page(plan, false);
    page.toggleAdjust();
    ASSERT_TRUE(page.adjustMode());
    // Each onAdjust call needs two answers queued beforehand: the choice in sheetAnswers and the
    // typed number here. awaitTask then runs the whole chain of dialogs.
    QueuedNumberDialog numbers;

    // Period 12, the newest: 10 (ten thousands) is stored as 100,000 without a question.
    sheetAnswers << 1;
    numbers.answers << 10;
    // The component is taken from page.plan() because the page replaces its plan after a change,
    // while the local plan stays as first booked.
    awaitTask(page.onAdjust(installmentPeriodComponent(page.plan(), 12)));
    EXPECT_EQ(sheetTitles.last(), QStringLiteral("第 12 期"));
    EXPECT_EQ(sheetItems.last().size(), 4);
    EXPECT_TRUE(questions.isEmpty());
    InstallmentBean saved = stored(plan);
    ASSERT_TRUE(saved.mortgage().adjuestLogs);
    ASSERT_EQ(saved.mortgage().adjuestLogs->size(), 1);
    EXPECT_EQ(saved.mortgage().adjuestLogs->first().amount, 100000.0);
    EXPECT_EQ(saved.paidPeriod(), 12);
    // Periods 1 to 11 keep their bills and only the bill of period 12 gets a new id.
    EXPECT_EQ(JsonKinds::idList(saved.rids).mid(0, 11), ids.mid(0, 11));
    EXPECT_NE(JsonKinds::idList(saved.rids).at(11), ids.at(11));
    // The prepayment counts as paid principal on top of the regular share of period 12, so the
    // paid amount grows by the full 100,000.
    EXPECT_NEAR(saved.paidAmount - plan.paidAmount, 100000, 0.01);
    // The page shows what was stored: the chip on period 12, and the dialog
    // opens with the stored value next time.
    EXPECT_EQ(page.list()->row(0).chips.size(), 1);
    numbers.answers << 10;
    sheetAnswers << 1;
    awaitTask(page.onAdjust(installmentPeriodComponent(page.plan(), 12)));
    EXPECT_EQ(numbers.requests.last().def, 10.0);
    // The same entry again changes nothing.
    EXPECT_EQ(JsonKinds::idList(stored(plan).rids), JsonKinds::idList(saved.rids));

    // Period 10, older: declined, nothing changes.
    confirmAnswer = false;
    sheetAnswers << 5;
    numbers.answers << 3.85;
    awaitTask(page.onAdjust(installmentPeriodComponent(page.plan(), 10)));
    // Exactly one question so far, so neither change to period 12 asked; the older period did
    // because later bills depend on it.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.last().startsWith(QStringLiteral("10期之后")));
    EXPECT_EQ(confirmTexts.last(), QStringLiteral("继续"));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    EXPECT_EQ(stored(plan).rids, saved.rids);

    // Confirmed: the bills from period 10 are booked again and the later
    // entry (period 12's chip) is gone.
    confirmAnswer = true;
    sheetAnswers << 5;
    numbers.answers << 3.85;
    awaitTask(page.onAdjust(installmentPeriodComponent(page.plan(), 10)));
    const InstallmentBean changed = stored(plan);
    // Still one entry, but a different one: changing period 10 drops the entries after it, so the
    // 100,000 prepayment of period 12 is no longer in force.
    ASSERT_EQ(changed.mortgage().adjuestLogs->size(), 1);
    EXPECT_EQ(changed.mortgage().adjuestLogs->first().period, 10);
    EXPECT_EQ(changed.mortgage().adjuestLogs->first().rate, 3.85);
    EXPECT_EQ(changed.paidPeriod(), 12);
    // Periods 1 to 9 come before the change and keep their bills.
    EXPECT_EQ(JsonKinds::idList(changed.rids).mid(0, 9), ids.mid(0, 9));
    // Index 11 is period 12. It was booked again too, now at 3.85 % in place of 4.9 %, so its
    // interest falls.
    EXPECT_LT(changed.components->at(11).interest, saved.components->at(11).interest);
    // Rows run newest first: row 0 is period 12, which lost its chip, and row 2 is period 10,
    // which gained one.
    EXPECT_EQ(page.list()->row(0).chips.size(), 0);
    EXPECT_EQ(page.list()->row(2).chips, (QStringList {QStringLiteral("利率更变为 3.85%")}));

    // A refused number toasts and stores nothing.
    sheetAnswers << 3;
    numbers.answers << 601;
    awaitTask(page.onAdjust(installmentPeriodComponent(page.plan(), 12)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("分期数范围为 1 ～ 600"));
    EXPECT_EQ(stored(plan).rids, changed.rids);
}

TEST_F(InstallmentRepaymentTest, RemovingTheOnlyChipDropsTheEntryAndBooksAtTheFiguresInForce)
{
    const ScopedFixedClock clock(repaymentTestAt(2023, 12, 20));
    const InstallmentBean plan = bookedMortgage(0, 240);
    // Period 12's principal before any prepayment, kept to show later that removing the chip
    // restores it.
    const double twelfthBefore = plan.components->at(11).amount;
    MortgageAdjuestLog prepay {.period = 12};
    prepay.amount = 50000;
    // The prepayment is stored through the controller, so the page below opens with the chip
    // already in place.
    awaitTask(RecycleController::instance().mortgageAdjust(plan, prepay, std::nullopt));

    InstallmentRepaymentPage page(stored(plan), false);
    ASSERT_EQ(page.list()->row(0).chips.size(), 1);
    // Outside adjust mode the chips do nothing.
    Q_EMIT page.list()->chipRemoved(0, 0);
    EXPECT_EQ(stored(plan).mortgage().adjuestLogs->size(), 1);
    page.toggleAdjust();
    Q_EMIT page.list()->chipRemoved(0, 0);
    // The signal hands back no task to await, so the event loop runs until the stored log list is
    // empty. The list itself must still be there, as the optional is dereferenced.
    ASSERT_TRUE(processEventsUntil([&] { return stored(plan).mortgage().adjuestLogs->isEmpty(); }));
    const InstallmentBean after = stored(plan);
    // Without the 50,000 the principal of period 12 returns to its old figure, within half a cent.
    // The period is booked again, not undone, so 12 periods remain paid.
    EXPECT_NEAR(after.components->at(11).amount, twelfthBefore, 0.005);
    EXPECT_EQ(after.paidPeriod(), 12);
    EXPECT_TRUE(page.list()->row(0).chips.isEmpty());
}

TEST_F(InstallmentRepaymentTest, AMortgageDetailPageOpensItsRecordsAndPlanFromTheBottomBar)
{
    const ScopedFixedClock clock(repaymentTestAt(2023, 12, 20));
    const InstallmentBean plan = bookedMortgage(0, 24);
    InstallmentDetailPage page(plan, false);
    // A mortgage's detail page has no schedule of its own; it carries the bottom bar instead. The
    // consumer plan below checks the opposite on both counts.
    EXPECT_EQ(page.schedule(), nullptr);
    auto *bar = page.findChild<ZyBottomActions *>(QStringLiteral("mortgageBottomBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->cancelButton(), nullptr);

    // This plan is never stored or booked. It starts on 10 January 2024, after the test's clock,
    // and its schedule still lists all 12 periods.
    InstallmentBean consumer = InstallmentCalculator::from(0, 1200.0, std::nullopt, 496);
    consumer.periods = 12;
    consumer.date = repaymentTestAt(2024, 1, 10);
    InstallmentDetailPage installment(consumer, false);
    EXPECT_FALSE(installment.findChild<ZyBottomActions *>(QStringLiteral("mortgageBottomBar")));
    ASSERT_NE(installment.schedule(), nullptr);
    EXPECT_EQ(installment.schedule()->rowCount(), 12);
}

} // namespace InstallmentRepaymentTests
