/*
 * Drives card taps as coroutines against a fresh database and a dialog window, then checks what
 * each tap opened, asked, deleted or repaired. The fixture points the detail hook at a list, so an
 * opened bill shows up as its id in `opened`. `answer` runs a tap to its end while clicking
 * through the question and the tip that may follow; taps expected to ask nothing are simply
 * awaited. Bills are saved before they are tapped, since the checks look them up again by id.
 */
#include "widgets/bill_card/bill_card_hooks.h"

#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/test_database.h"

#include "core/managers/bill_controller.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// Completes with `tap`, telling `ended` once it has (or has failed).
QCoro::Task<> tapEndingOf(QCoro::Task<> tap, bool &ended)
{
    try {
        co_await std::move(tap);
    } catch (...) {
        // Set on failure too, so a wait on `ended` stops; the exception still reaches whoever
        // awaits this task.
        ended = true;
        throw;
    }
    ended = true;
}

class BillCardTapTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        billCardHooks().openBillDetail = [this](qint64 rid) { opened.append(rid); };
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must not stay installed once the fixture is gone.
        billCardHooks() = {};
        window.waitUntilClear();
        FreshDatabaseTest::TearDown();
    }

    template<class View> bool topShows() const { return window.top() && qobject_cast<View *>(window.top()->content()); }

    // Answers the question the tap asks and waits for the tap to end; the
    // question's message, empty when none was asked.
    QString answer(QCoro::Task<> tap, bool agree)
    {
        bool ended = false;
        // The coroutine keeps a reference to `ended`, so the flag has to live until awaitTask
        // below has finished the task.
        QCoro::Task<> watching = tapEndingOf(std::move(tap), ended);
        // A tap that asks nothing ends by itself.
        EXPECT_TRUE(processEventsUntil([&] { return ended || topShows<AlertDialogView>(); }));
        QString text;
        if (auto *view = ended ? nullptr : window.settledView<AlertDialogView>()) {
            const auto *message = view->findChild<QLabel *>(QStringLiteral("DialogMessage"));
            text = message ? message->text() : QString();
            clickCentre(agree ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
            closeTip(ended);
        }
        awaitTask(std::move(watching));
        return text;
    }

    // Closes the tip that follows a repair or a delete, once it shows; a tap
    // that shows none ends (`ended`) without it.
    void closeTip(const bool &ended)
    {
        // A failed ASSERT returns from this helper only, so the caller still goes on to await the
        // tap.
        ASSERT_TRUE(processEventsUntil([&] { return ended || topShows<TipDialogView>(); }));
        if (auto *tip = ended ? nullptr : window.settledView<TipDialogView>())
            clickCentre(tip->okButton());
    }

    bool exists(qint64 rid) const { return BillController::instance().billOf(rid).has_value(); }

    DialogTestWindow window;
    QList<qint64> opened;
};

TEST_F(BillCardTapTest, AnInstallmentBillOutsideItsInstallmentIsDeletedOnlyWhenTheUserAgrees)
{
    BillBean bill;
    bill.income = BillKind::expense;
    bill.insId = 41;
    bill.rid = saveBill(bill);
    // Set after saving, on the bill in hand. The leading 0 brings up the question, while {3, 12}
    // in a later test opens the bill as usual.
    bill.insPeriod = QList<int> {0, 12};

    // Declining comes first: it has to leave the bill in place for the second tap to delete.
    EXPECT_EQ(answer(BillCardTap::onCardTap(bill), false), QStringLiteral("该分期账单数据错误，是否删除该账单？"));
    EXPECT_TRUE(exists(*bill.rid));
    EXPECT_TRUE(opened.isEmpty());

    EXPECT_FALSE(answer(BillCardTap::onCardTap(bill), true).isEmpty());
    EXPECT_FALSE(exists(*bill.rid));
}

TEST_F(BillCardTapTest, AnInstallmentCreationWithoutItsInstallmentIsDeletedOnlyWhenTheUserAgrees)
{
    BillBean bill;
    bill.income = BillKind::auxiliary;
    bill.tid = 495;
    bill.insId = 77;
    bill.rid = saveBill(bill);

    EXPECT_EQ(answer(BillCardTap::onCardTap(bill), false), QStringLiteral("分期不存在，是否删除该账单？"));
    EXPECT_TRUE(exists(*bill.rid));
    answer(BillCardTap::onCardTap(bill), true);
    EXPECT_FALSE(exists(*bill.rid));
}

TEST_F(BillCardTapTest, SubBillsOpenTheirParentAndABrokenOneBecomesAnOrdinaryBill)
{
    BillBean parent;
    parent.rid = saveBill(parent);
    BillBean part;
    // The parent is saved first because the part names it by its id, written as text.
    part.combine = QString::number(*parent.rid);
    part.rid = saveBill(part);
    awaitTask(BillCardTap::onCardTap(part));
    EXPECT_EQ(opened, QList<qint64> {*parent.rid});

    // An installment bill that its installment holds opens as any bill.
    BillBean held;
    held.insId = 41;
    held.rid = saveBill(held);
    held.insPeriod = QList<int> {3, 12};
    awaitTask(BillCardTap::onCardTap(held));
    EXPECT_EQ(opened.last(), *held.rid);

    BillBean orphan;
    orphan.combine = QStringLiteral("987654");
    orphan.rid = saveBill(orphan);
    bool ended = false;
    QCoro::Task<> tap = tapEndingOf(BillCardTap::onCardTap(orphan), ended);
    // The tip is required here; closeTip alone would also accept a tap that ended without one.
    ASSERT_NE(window.settledView<TipDialogView>(), nullptr);
    closeTip(ended);
    awaitTask(std::move(tap));
    const std::optional<BillBean> repaired = BillController::instance().billOf(*orphan.rid);
    ASSERT_TRUE(repaired);
    EXPECT_FALSE(repaired->combine.has_value());
    // Still the parent and the held bill: the tap that repaired the orphan opened nothing.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(BillCardTapTest, ABillWithoutIdOpensNothing)
{
    awaitTask(BillCardTap::onCardTap(BillBean()));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(window.top(), nullptr);
}

} // namespace
