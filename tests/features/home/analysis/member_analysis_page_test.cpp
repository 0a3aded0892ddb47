// A member's analysis page in a shown window, read from the member's kept
// figures: its totals, type slices and rows as the member's shares give
// them, for bills in two books and several types with a refunded one; the
// keyboard pages through the rows; a bill of the member saved and one
// deleted elsewhere reach the open page.
#include "features/home/analysis/analyse_bill_list_page.h"

#include "app/data_center.h"
#include "common/num_extension.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_attribute_writes.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/functions/member/member_manager_page.h"
#include "platform/key_value_store.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"
#include "widgets/bill_card/bill_list_view.h"

#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace DictionaryBuilders;

namespace {

class MemberAnalysisPageTest : public ManagerDatabaseTest
{
protected:
    static constexpr qint64 kMember = 7;
    static constexpr qint64 kOther = 8;

    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/store"));
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(2)});
        BillTypeManager::instance().setTypesForTest(
            {makeType(10, 2), makeType(11, 2, 0, 10), makeType(12, 2), makeType(20, 1), makeType(506, 1)});
        for (const auto &[tid, father, income] : {std::tuple {10, 0, 2}, std::tuple {11, 10, 2}, std::tuple {12, 0, 2},
                                                  std::tuple {20, 0, 1}, std::tuple {506, 0, 1}})
            sql().execute(QStringLiteral("INSERT OR IGNORE INTO bill_type (tid, fatherTid, name, income) VALUES (?1, "
                                         "?2, ?3, ?4)"),
                          {qint64(tid), qint64(father), QStringLiteral("type %1").arg(tid), qint64(income)});
        for (const qint64 mid : {kMember, kOther})
            sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (?1, ?2)"),
                          {mid, QStringLiteral("member %1").arg(mid)});
        DataCenter::instance().currentBookId().set(1);
    }

    void TearDown() override
    {
        BookManager::instance().setBookListForTest({});
        ManagerDatabaseTest::TearDown();
    }

    // A bill with its member links: `mine` of it the member's, the rest the
    // other member's.
    static BillBean save(qint64 book, qint64 tid, int income, double amount, double mine, const QDateTime &time)
    {
        BillBean bill;
        bill.bid = book;
        bill.tid = tid;
        bill.income = income;
        bill.amount = amount;
        bill.billTime = time;
        BillMembers split;
        split.calcType = 2;
        split.total = amount;
        split.members.append(BillMember {.mid = kMember, .amount = mine});
        if (amount - mine > 0)
            split.members.append(BillMember {.mid = kOther, .amount = amount - mine});
        bill.members = split;
        return BillAttributeWrites::saveWithLinks(bill);
    }

    // Forty-five expenses of the member in two books and three types over
    // two years, half of each the member's; an income of the member's alone;
    // an expense of 80 the two share, 30 of it refunded, 15 to each.
    void arrange()
    {
        for (int i = 0; i < 45; ++i) {
            const qint64 tid = QList<qint64> {10, 11, 12}.at(i % 3);
            const double amount = 1 + i;
            save(1 + i % 2, tid, 2, amount, amount / 2,
                 QDateTime(QDate(2025 + i % 2, 1 + i % 12, 1 + i % 27), QTime(9, i)));
            expectedPayout_ += amount / 2;
            expectedSlices_[tid] += amount / 2;
        }
        save(2, 20, 1, 100, 100, QDateTime(QDate(2026, 3, 3), QTime(12, 0)));
        BillBean spent = save(1, 12, 2, 80, 40, QDateTime(QDate(2026, 4, 4), QTime(12, 0)));
        BillBean back = save(1, 506, 1, 30, 15, QDateTime(QDate(2026, 4, 5), QTime(12, 0)));
        back.extend2 = QString::number(*spent.rid);
        back = BillAttributeWrites::saveWithLinks(back);
        spent.extend2 = QString::number(*back.rid);
        spent.refundAmount = 30;
        BillAttributeWrites::saveWithLinks(spent);
        expectedPayout_ += 40 - 15;
        expectedSlices_[12] += 40 - 15;
        ASSERT_GT(integers(QStringLiteral("SELECT count(*) FROM bill_member_month_sum WHERE memberId = ?1"), {kMember})
                      .value(0),
                  0);
    }

    // The member's page as the member manager opens it, in a shown window,
    // once its figures and first rows arrived.
    std::unique_ptr<QWidget> openShell()
    {
        MemberBean member;
        member.mid = kMember;
        member.name = QStringLiteral("member 7");
        std::unique_ptr<QWidget> shell(MemberManagerPage::analyseShell(member, {}));
        shell->resize(480, 900);
        shell->show();
        page_ = shell->findChild<AnalyseBillListPage *>();
        EXPECT_NE(page_, nullptr);
        processEventsUntil([&] { return page_ && !page_->trendRows().isEmpty() && !page_->pieItems().isEmpty(); });
        processEventsUntil([&] { return page_ && page_->repository().length() >= 20; });
        return shell;
    }

    QString cell(int index) const { return page_->totals().value(index).second; }

    // The page's figures: expense, income and bill count, and its slices.
    void expectFigures(double payout, double income, qint64 count, const std::map<qint64, double> &slices)
    {
        ASSERT_TRUE(processEventsUntil([&] {
            return cell(0) == NumExtension::numCurrencyWithCode(payout) && cell(3) == QString::number(count);
        })) << cell(0).toStdString()
            << " " << cell(3).toStdString();
        EXPECT_EQ(cell(1), NumExtension::numCurrencyWithCode(income));
        ASSERT_TRUE(processEventsUntil([&] {
            std::map<qint64, double> shown;
            for (const PieChartItem &item : page_->pieItems())
                shown[item.id] = item.value;
            if (shown.size() != slices.size())
                return false;
            for (const auto &[tid, value] : slices) {
                if (std::abs(shown[tid] - value) > 1e-9)
                    return false;
            }
            return true;
        }));
    }

    AnalyseBillListPage *page_ = nullptr;
    double expectedPayout_ = 0;
    std::map<qint64, double> expectedSlices_;
};

TEST_F(MemberAnalysisPageTest, ShowsTheMembersSharesPagesByKeyAndFollowsWritesElsewhere)
{
    arrange();
    const std::unique_ptr<QWidget> shell = openShell();
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(page_->income(), 2);
    // 45 expenses, the refunded one and the income; the refund is not counted.
    expectFigures(expectedPayout_, 100, 47, expectedSlices_);
    EXPECT_EQ(page_->repository().length(), 20);

    // The keyboard walks the rows to the end, and the list reads the rest of
    // the member's expenses as it goes.
    auto *rows = page_->findChild<BillListView *>(QStringLiteral("analyseBillListRows"));
    ASSERT_NE(rows, nullptr);
    rows->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return rows->hasFocus(); }));
    for (int presses = 0; presses < 5 && page_->repository().length() < 46; ++presses) {
        const qint64 before = page_->repository().length();
        QTest::keyClick(rows, Qt::Key_End);
        // The last row in view asks for the next page.
        ASSERT_TRUE(processEventsUntil([&] { return page_->repository().length() > before; })) << before;
    }
    EXPECT_EQ(page_->repository().length(), 46);
    const QList<BillBean> listed = page_->repository().billList();
    for (qsizetype i = 1; i < listed.size(); ++i)
        EXPECT_GE(listed.at(i - 1).billTime, listed.at(i).billTime);

    // A bill of the member saved elsewhere: its share reaches the figures,
    // its type's slice and the rows.
    save(2, 11, 2, 9.99, 6.66, QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    expectedSlices_[11] += 6.66;
    expectFigures(expectedPayout_ + 6.66, 100, 48, expectedSlices_);
    ASSERT_TRUE(processEventsUntil([&] { return page_->repository().length() == 47; }));

    // One deleted elsewhere leaves them.
    const qint64 doomed
        = integers(QStringLiteral("SELECT rid FROM bill_record WHERE tid = 10 AND amount = 1")).value(0);
    BillController::instance().deleteBills({*BillController::instance().billOf(doomed)});
    expectedSlices_[10] -= 0.5;
    expectFigures(expectedPayout_ + 6.66 - 0.5, 100, 47, expectedSlices_);
    ASSERT_TRUE(processEventsUntil([&] { return page_->repository().length() == 46; }));
}

} // namespace
