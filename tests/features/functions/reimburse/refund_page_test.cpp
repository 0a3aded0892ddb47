// The refund page on a real database: the outstanding amount it starts
// with, the base-amount rate, the checks before saving, an edit that keeps
// one link, and a failed save that leaves nothing behind.
#include "features/functions/reimburse/refund_page.h"

#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/test_database.h"
#include "support/typed_number_entry.h"
#include "support/widget_actions.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace RefundPageTests {

// Gives the tests a fresh database and two books: bid 1, an ordinary one, and bid 6 with bookType
// 1, which the AA checks and the member and payee rows depend on.
class RefundPageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        BillBookBean normal;
        normal.bid = 1;
        normal.name = QStringLiteral("日常");
        BillBookBean aa;
        aa.bid = 6;
        aa.name = QStringLiteral("AA");
        aa.bookType = 1;
        // BookManager is a singleton that outlives the test, so this list would carry over into
        // later tests if TearDown did not empty it.
        BookManager::instance().setBookListForTest({normal, aa});
    }
    void TearDown() override
    {
        BookManager::instance().setBookListForTest({});
        FreshDatabaseTest::TearDown();
    }
    // Saves an expense in book 1 and returns it with the rid that saveBill gave. The returned bill
    // is a plain copy: it does not follow later saves, so tests read the row again through
    // stored().
    static BillBean expense(double amount, bool reimbursable = false)
    {
        BillBean bill;
        bill.tid = 20;
        bill.bid = 1;
        bill.amount = amount;
        bill.canReimbursement = reimbursable;
        bill.billTime = QDateTime(QDate(2026, 2, 3), QTime(8, 0));
        bill.rid = saveBill(bill);
        return bill;
    }
    // The result of billOf is dereferenced unchecked, so the rid must belong to an existing bill.
    static BillBean stored(qint64 rid) { return *BillController::instance().billOf(rid); }
    // Counts with plain SQL instead of asking BillController, so the number is what the table
    // really holds.
    static qint64 rows()
    {
        const QList<SqlRow> result = dbInstance().database().rawQuery(QStringLiteral("SELECT COUNT(*) FROM bill_record"));
        return *result.first().at(0).integer();
    }
};

TEST_F(RefundPageTest, StartsWithTheOutstandingAmountAndSavesLinkedOnce)
{
    BillBean source = expense(100);
    BillBean first = RefundPage::newRefundOf(source);
    EXPECT_EQ(first.tid, 506);
    EXPECT_EQ(first.income, BillKind::income);
    first.setAmount(30, std::nullopt, false);
    first = RefundPage::saveRefund(stored(*source.rid), first);
    EXPECT_DOUBLE_EQ(stored(*source.rid).refundAmount.value_or(0), 30);

    source = stored(*source.rid);
    BillBean second = RefundPage::newRefundOf(source);
    // 100 spent less the 30 already refunded leaves 70. The source has to be read again first,
    // because the earlier copy does not know about the refund.
    EXPECT_DOUBLE_EQ(second.amount.value_or(0), 70);

    // Editing the first refund keeps one link to it.
    BillBean edited = stored(*first.rid);
    edited.setAmount(40, std::nullopt, false);
    // The edited bill carries the rid of the first refund, so this save replaces it. The source
    // total goes from 30 to 40, not to 70, and the link list still has one entry.
    RefundPage::saveRefund(stored(*source.rid), edited);
    const BillBean after = stored(*source.rid);
    EXPECT_EQ(after.refundRids(), (QList<qint64> {*first.rid}));
    EXPECT_DOUBLE_EQ(after.refundAmount.value_or(0), 40);
    EXPECT_DOUBLE_EQ(stored(*first.rid).amount.value_or(0), 40);
}

TEST_F(RefundPageTest, TypedRefundAmountsReachTheStoredRefundAndItsSource)
{
    // The amount keypad opens empty, for a new refund and for a stored one.
    BillBean source = expense(100);
    DialogTestWindow window;
    std::optional<BillBean> refund;
    // The first pass has no refund and creates one; the second opens the refund stored by the
    // first. Typing 45 must therefore give a total of 45, not 30 + 45 = 75, with still a single
    // link.
    for (const char *typed : {"30", "45"}) {
        SCOPED_TRACE(typed);
        auto *page = new RefundPage(stored(*source.rid), refund);
        window.get()->layout()->addWidget(page);
        drainEvents();
        clickInside(page->findChild<QWidget *>(QStringLiteral("refundAmountRow")));
        retypeInNumberKeypad(QString(), QString::fromLatin1(typed));
        window.waitUntilClear();
        clickInside(page->findChild<QWidget *>(QStringLiteral("refundSave")));
        const double expected = QString::fromLatin1(typed).toDouble();
        // The save finishes after the click returns, so events are pumped until the source row
        // changes. Comparing doubles with == works here because 30 and 45 are exact in binary.
        ASSERT_TRUE(processEventsUntil([&] { return stored(*source.rid).refundAmount.value_or(0) == expected; }))
            << stored(*source.rid).refundAmount.value_or(0);
        const QList<qint64> links = stored(*source.rid).refundRids();
        ASSERT_EQ(links.size(), 1);
        refund = stored(links.first());
        EXPECT_DOUBLE_EQ(refund->amount.value_or(0), expected);
        window.waitUntilClear();
        // The window's layout made the page its child, so without this delete the first page would
        // still be in the window during the second pass.
        delete page;
    }
}

TEST_F(RefundPageTest, RefundsAboveTheAmountStartAtZeroAndAreRefused)
{
    BillBean source = expense(20);
    BillBean refund = RefundPage::newRefundOf(source);
    refund.setAmount(25, std::nullopt, false);
    RefundPage::saveRefund(source, refund);
    source = stored(*source.rid);
    const BillBean next = RefundPage::newRefundOf(source);
    // 20 - 25 would be -5, but a new refund starts at 0. The fallback of -1 keeps a missing amount
    // from passing as zero.
    EXPECT_DOUBLE_EQ(next.amount.value_or(-1), 0);
    // The message speaks of amounts below 0, yet an amount of exactly 0 is refused with it too.
    EXPECT_EQ(RefundPage::refusalOf(next), QStringLiteral("金额不能小于0"));
}

TEST_F(RefundPageTest, AaBooksNeedAPayeeAndMembers)
{
    BillBean source = expense(50);
    BillBean refund = RefundPage::newRefundOf(source);
    refund.bid = 6;
    // The payee is checked before the members: with both missing only the payee message comes
    // back, and the members message appears once a payer is set.
    EXPECT_EQ(RefundPage::refusalOf(refund), QStringLiteral("AA账本收款人为必填项"));
    refund.payer = QStringLiteral("4");
    EXPECT_EQ(RefundPage::refusalOf(refund), QStringLiteral("AA账本成员为必填项"));
    refund.members = BillMembers::fromMember(4, 50);
    EXPECT_FALSE(RefundPage::refusalOf(refund).has_value());
}

TEST_F(RefundPageTest, BaseAmountSetsTheRate)
{
    BillAmountEnvironment &environment = BillAmountEnvironment::current();
    // Puts the shared environment back when the test ends, also when a failed ASSERT returns
    // early. The first member refers to the live object and the second is a copy, so it must be
    // built before the changes below.
    struct Restore
    {
        BillAmountEnvironment &target;
        BillAmountEnvironment saved;
        ~Restore() { target = saved; }
    } restore {environment, environment};
    environment.currencyEnable = true;
    environment.baseCurrency = QStringLiteral("CNY");
    BillBean source = expense(100);
    BillBean refund = RefundPage::newRefundOf(source);
    refund.baseCode = QStringLiteral("CNY");
    refund.currencyCode = QStringLiteral("USD");
    refund.exchangerate = 1;
    refund.setAmount(100, std::nullopt, false);
    // The rate is the base amount divided by the entered amount: 700 / 100 = 7. The bill's amount
    // then becomes the base value, 700.
    ASSERT_TRUE(RefundPage::applyBaseAmount(refund, 700));
    EXPECT_DOUBLE_EQ(refund.exchangerate.value_or(0), 7);
    EXPECT_DOUBLE_EQ(refund.amount.value_or(0), 700);
    // A base amount of 0 is turned down with false, and the rate of 7 from the call before stays.
    EXPECT_FALSE(RefundPage::applyBaseAmount(refund, 0));
    EXPECT_DOUBLE_EQ(refund.exchangerate.value_or(0), 7);
}

TEST_F(RefundPageTest, OnlyAFiniteRateAboveZeroReplacesTheOldOne)
{
    BillBean refund;
    refund.exchangerate = 7;
    const double inf = std::numeric_limits<double>::infinity();
    // Each refused rate must leave the 7 in place. The toast is the message that came with the
    // rate, or nothing when that message is empty.
    const struct
    {
        const char *name;
        std::optional<double> rate;
        QString message;
        std::optional<QString> toast;
    } refused[] = {
        {"no rate", std::nullopt, QStringLiteral("网络错误"), QStringLiteral("网络错误")},
        {"no rate, no message", std::nullopt, QString(), std::nullopt},
        {"zero", 0.0, QString(), std::nullopt},
        {"negative", -2.0, QStringLiteral("bad"), QStringLiteral("bad")},
        {"infinite", inf, QString(), std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), QString(), std::nullopt},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefundPage::applyExchangeRate(refund, c.rate, c.message), c.toast);
        EXPECT_DOUBLE_EQ(refund.exchangerate.value_or(0), 7);
    }
    // With a usable rate the message is dropped: "ok" produces no toast.
    EXPECT_EQ(RefundPage::applyExchangeRate(refund, 0.14, QStringLiteral("ok")), std::nullopt);
    EXPECT_DOUBLE_EQ(refund.exchangerate.value_or(0), 0.14);
}

TEST_F(RefundPageTest, ReimbursableSourceGivesAMoneyBackPageAndAFailedSaveStoresNothing)
{
    BillBean source = expense(80, true);
    RefundPage page(source, std::nullopt);
    EXPECT_TRUE(page.isReimburse());
    // A reimbursable source gives tid 507, where an ordinary expense gives 506.
    EXPECT_EQ(page.refund().tid, 507);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("refundTitle"))->text(), QStringLiteral("报销"));
    EXPECT_EQ(page.findChild<QPushButton *>(QStringLiteral("refundSave"))->text(), QStringLiteral("报 销"));
    EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("refundAmountRow"))->text().contains(u"报销金额"));

    // Taken after the source was saved, so the source is part of the count.
    const qint64 before = rows();
    // The trigger aborts updates of bill_record but lets inserts through. A refund row inserted
    // before the failing update would raise the count, so an equal count shows that nothing of the
    // save was kept.
    dbInstance().database().execute(QStringLiteral("CREATE TRIGGER refund_fail BEFORE UPDATE ON bill_record "
                                                   "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    EXPECT_ANY_THROW(RefundPage::saveRefund(stored(*source.rid), page.refund()));
    dbInstance().database().execute(QStringLiteral("DROP TRIGGER refund_fail"));
    EXPECT_EQ(rows(), before);
    // Both an unset and an empty extend2 pass.
    EXPECT_FALSE(stored(*source.rid).extend2.has_value() && !stored(*source.rid).extend2->isEmpty());
}

} // namespace RefundPageTests

namespace RefundPageTests {

TEST_F(RefundPageTest, OtherRowsFollowTheSourceAndTheBookAndStoredPhotosStayWithoutUpload)
{
    {
        const BillBean plain = expense(50);
        RefundPage page(plain, std::nullopt);
        // The page is never shown, so isVisible() would be false for every row; isHidden() tells
        // whether the row itself was hidden.
        EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("refundMembersRow"))->isHidden());
        EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("refundPayeeRow"))->isHidden());
        EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("refundTagsRow"))->isHidden());
        EXPECT_EQ(page.findChild<QPushButton *>(QStringLiteral("refundPhotoRow"))->text(), QStringLiteral("图片    无"));
    }
    BillBean shared;
    shared.tid = 20;
    // Book 6 together with the members, payer and tags set here brings out the three rows that the
    // plain expense keeps hidden.
    shared.bid = 6;
    shared.amount = 80;
    shared.tags = QStringLiteral("3");
    shared.members = BillMembers::fromMembers({1, 2}, 80);
    shared.payer = QStringLiteral("1");
    shared.billTime = QDateTime(QDate(2026, 2, 3), QTime(8, 0));
    shared.rid = saveBill(shared);
    RefundPage page(stored(*shared.rid), std::nullopt);
    EXPECT_FALSE(page.findChild<QPushButton *>(QStringLiteral("refundMembersRow"))->isHidden());
    EXPECT_FALSE(page.findChild<QPushButton *>(QStringLiteral("refundPayeeRow"))->isHidden());
    EXPECT_FALSE(page.findChild<QPushButton *>(QStringLiteral("refundTagsRow"))->isHidden());

    // A web picture put back into the list is saved as it is: nothing was
    // picked in this edit, so nothing is uploaded.
    const QString web = QStringLiteral("https://images.example.com/42/bill/a.webp");
    page.setPhotos({web});
    EXPECT_EQ(page.findChild<QPushButton *>(QStringLiteral("refundPhotoRow"))->text(), QStringLiteral("图片    1"));
    awaitTask(page.onSaveBtn());
    // The page's refund has a rid only after a successful save, so this is checked before the rid
    // is used to read the row.
    ASSERT_TRUE(page.refund().rid.has_value());
    EXPECT_EQ(stored(*page.refund().rid).photos, web);
}

} // namespace RefundPageTests
