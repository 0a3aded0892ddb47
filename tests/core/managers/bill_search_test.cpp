// The search keyword is plain text in the bill list and its totals: "%", "_"
// and "\" match themselves, an amount written as the rows show it finds its
// bills, and a keyword of any length is cut and still answers.
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/bill_fixture.h"
#include "support/search_cases.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

class BillSearchTest : public FreshDatabaseTest
{
protected:
    static qint64 bill(double amount, const QString &remark)
    {
        BillBean bill;
        bill.income = BillKind::expense;
        bill.tid = 1;
        bill.amount = amount;
        bill.remark = remark;
        return saveBill(bill);
    }

    static QList<qint64> found(const QString &keyword)
    {
        BillQuery query;
        query.keyword = keyword;
        QList<qint64> rids;
        for (const BillBean &row : BillController::instance().queryBills(query))
            rids.append(*row.rid);
        std::sort(rids.begin(), rids.end());
        return rids;
    }
};

TEST_F(BillSearchTest, KeywordsArePlainTextAndAmountsAsShownFindTheirBills)
{
    QList<qint64> rids;
    for (const SearchBill &stored : kSearchBills)
        rids.append(bill(stored.amount, QString::fromUtf8(stored.remark)));
    for (const SearchCase &c : searchCases()) {
        SCOPED_TRACE(c.keyword.left(40).toStdString());
        QList<qint64> expected;
        for (int index : c.found)
            expected.append(rids.at(index));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found(c.keyword), expected);
        // The totals count what the list lists.
        IncomeQuery totals;
        totals.groupEnable = false;
        totals.keyword = c.keyword;
        const QList<SQLIncomeBean> rows = BillController::instance().queryIncome(totals);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().count, expected.size());
    }
}

TEST_F(BillSearchTest, AKeywordOfAnyLengthIsCutAndStillAnswers)
{
    const QString head(kSearchKeywordLimit, QLatin1Char('a'));
    const qint64 match = bill(7, head + QStringLiteral("tail"));
    bill(8, QStringLiteral("other"));
    const QString huge = head + QString(100'000, QLatin1Char('b'));
    EXPECT_TRUE(isSearchKeywordCut(huge));
    EXPECT_FALSE(isSearchKeywordCut(head));
    EXPECT_EQ(searchKeywordOf(huge), head);
    QList<qint64> rids;
    ASSERT_NO_THROW(rids = found(huge));
    EXPECT_EQ(rids, QList<qint64> {match}) << "the first 200 characters are searched";
    // A character outside the basic plane is never cut in two.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString cutInside = QString(kSearchKeywordLimit - 1, QLatin1Char('a')) + emoji;
    EXPECT_EQ(searchKeywordOf(cutInside), QString(kSearchKeywordLimit - 1, QLatin1Char('a')));
}

} // namespace
