// The bill mover: its refusals in order, a personal move, and a shared
// source that moves only through the shared-book service.
#include "features/functions/book/book_bill_move_sheet.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "features/functions/book/book_settle_controller.h"
#include "core/managers/book_manager.h"
#include "support/bill_rows.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pin_code_field.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace BookBillMoveTests {

// Fixture for the mover on a fresh database. A move runs from onConfirm through the code dialog to
// either the local database or the shared-book service, and the tests follow it by toasts, by the
// bill counts of both books and by the bill events collected in kinds.
class BookBillMoveSheetTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(BookManager::instance().init());
        setToastPresenter(&toasts);
        // The dialog would otherwise ask for a code the test cannot know; this must match the
        // digits that typeCode types.
        PinCodeConfirmDialog::setCodeSource([] { return 1234; });
        // Keeps the kind of each bill event in order of arrival, so a test can tell one event for
        // a whole move from one event per bill.
        events = AppEventBus::instance().listen<EventBill>(&context, [this](const EventBill &event) {
            kinds.append(event.kind);
        });
    }
    void TearDown() override
    {
        window.waitUntilClear();
        PinCodeConfirmDialog::setCodeSource({});
        // The shared-book test installs a function that refers to its local variables, so it must
        // not outlive that test.
        resetBookShareOperations();
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Stores a book and returns it with the id it got, which the tests then dereference. A given
    // sBid makes it a shared book.
    static BillBookBean book(const QString &name, std::optional<QString> sBid = std::nullopt)
    {
        BillBookBean made;
        made.name = name;
        made.sBid = std::move(sBid);
        made = BookManager::instance().updateBillBook(made);
        // Lets the events caused by storing the book pass before the test looks at anything.
        drainEvents();
        return made;
    }

    // Returns void because ASSERT_NE needs it. A failed assertion leaves this helper but not the
    // calling test.
    void typeCode()
    {
        auto *dialog = window.settledView<PinCodeConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        // The keys go to whichever widget has the focus, so typing before the field has it would
        // send them elsewhere. The fourth digit confirms by itself; no button is clicked.
        processEventsUntil([dialog] { return dialog->field()->hasFocus(); });
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
    }

    DialogTestWindow window;
    RecordingToasts toasts;
    QObject context;
    quint64 events = 0;
    QList<BillChange> kinds;
};

// Several cases break more than one rule, and the toast shows which check comes first. Shared to
// shared is also a shared target, yet reports the same book; Empty to Shared also has no bills,
// yet reports the shared target.
TEST_F(BookBillMoveSheetTest, RefusalsComeInTheirOrder)
{
    const BillBookBean empty = book(QStringLiteral("Empty"));
    const BillBookBean shared = book(QStringLiteral("Shared"), QStringLiteral("sb-2"));
    BookBillMoveSheet sheet;
    EXPECT_FALSE(sheet.isArrowActive()) << "both slots start empty";
    const struct
    {
        const char *name;
        std::optional<BillBookBean> from;
        std::optional<BillBookBean> to;
        QString toast;
    } cases[] = {
        {"nothing chosen", std::nullopt, std::nullopt, QStringLiteral("请选择迁入/迁出账本")},
        {"no target", empty, std::nullopt, QStringLiteral("请选择迁入/迁出账本")},
        {"the same book, before any count", shared, shared, QStringLiteral("迁入迁出不能为同一个账本")},
        {"a shared target", empty, shared, QStringLiteral("不能迁移账单至共享账本")},
        {"a source without bills", empty, BookManager::instance().bookOf(1), QStringLiteral("没有可迁出的账单")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the comparison below proves exactly one toast.
        toasts.messages.clear();
        sheet.source().replace(c.from);
        sheet.target().replace(c.to);
        awaitTask(sheet.onConfirm());
        EXPECT_EQ(toasts.messages, QStringList {c.toast});
        EXPECT_EQ(window.routes().size(), 0) << "no confirmation was asked";
    }
    // The last case filled both slots, so the arrow is active although the move itself was
    // refused.
    EXPECT_TRUE(sheet.isArrowActive());
}

TEST_F(BookBillMoveSheetTest, APersonalMoveRebooksEveryBillAtOnce)
{
    const BillBookBean trip = book(QStringLiteral("Trip"));
    for (int index = 0; index < 3; ++index)
        insertBillRow({.amount = 10.0 + index, .bid = *trip.bid});
    // A bill already in the target: after the move it must hold 3 + 1 = 4, so its own bill is
    // neither lost nor replaced.
    insertBillRow({.amount = 99, .bid = 1});
    BookBillMoveSheet sheet(trip);
    EXPECT_EQ(sheet.sourceCount()->text(), QStringLiteral("共 3 笔账单"));
    sheet.target().replace(BookManager::instance().bookOf(1));
    // Cancelling the code changes nothing.
    QCoro::Task<> cancelled = sheet.onConfirm();
    auto *dialog = window.settledView<PinCodeConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    clickCentre(dialog->cancelButton());
    awaitTask(std::move(cancelled));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    EXPECT_EQ(BookManager::instance().countOfBook(*trip.bid), 3);

    // Drops the events so far, so that the list below shows the move alone: one broad event for
    // three bills.
    kinds.clear();
    QCoro::Task<> moving = sheet.onConfirm();
    typeCode();
    awaitTask(std::move(moving));
    // Late events are delivered before the check, or a surplus one would go unnoticed.
    drainEvents();
    EXPECT_EQ(BookManager::instance().countOfBook(*trip.bid), 0);
    EXPECT_EQ(BookManager::instance().countOfBook(1), 4);
    EXPECT_EQ(kinds, QList<BillChange> {BillChange::broad});
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("账单迁移成功"));
    EXPECT_TRUE(BookManager::instance().getBookFromDB(*trip.bid).has_value()) << "the source book stays";
}

// The service is tried with a refusal and with a success. The local count stays 1 both times, and
// the success toast follows the service's answer.
TEST_F(BookBillMoveSheetTest, ASharedSourceMovesOnlyThroughTheSharedBookService)
{
    const BillBookBean shared = book(QStringLiteral("Flat"), QStringLiteral("sb-3"));
    insertBillRow({.amount = 25, .bid = *shared.bid});
    for (const bool accepts : {false, true}) {
        SCOPED_TRACE(accepts);
        int calls = 0;
        // The function captures calls by reference, which is valid within this pass of the loop;
        // the move is awaited before the pass ends.
        bookShareOperations().moveBookBills = [&](BillBookBean from, BillBookBean to) -> QCoro::Task<bool> {
            ++calls;
            EXPECT_EQ(from.sBid, QStringLiteral("sb-3"));
            EXPECT_EQ(to.bid, 1);
            co_return accepts;
        };
        toasts.messages.clear();
        BookBillMoveSheet sheet(shared, true);
        EXPECT_FALSE(sheet.sourceTile()->isEnabled()) << "a locked source does not react";
        sheet.target().replace(BookManager::instance().bookOf(1));
        QCoro::Task<> moving = sheet.onConfirm();
        typeCode();
        awaitTask(std::move(moving));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(BookManager::instance().countOfBook(*shared.bid), 1) << "nothing is moved locally";
        EXPECT_EQ(toasts.messages.contains(QStringLiteral("账单迁移成功")), accepts);
        // Waits for the code dialog to go, so that the next pass finds its own dialog and not this
        // one.
        window.waitUntilClear();
    }
}

} // namespace BookBillMoveTests
