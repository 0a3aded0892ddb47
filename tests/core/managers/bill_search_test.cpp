// The search keyword is plain text in the bill list and its totals: "%", "_"
// and "\" match themselves, an amount written as the rows show it finds its
// bills, and a keyword of any length is cut and still answers.
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "support/bill_fixture.h"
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
    const qint64 percent = bill(3, QStringLiteral("tip 15% off"));
    const qint64 underscore = bill(4, QStringLiteral("file_name"));
    const qint64 backslash = bill(5, QStringLiteral("C:\\docs"));
    const qint64 plain = bill(6, QStringLiteral("lunch 15 off, filexname"));
    const qint64 ten = bill(10, QStringLiteral("taxi"));
    const qint64 thousand = bill(1234.5, QStringLiteral("rent"));
    const struct
    {
        QString keyword;
        QList<qint64> rids;
    } cases[] = {
        {QStringLiteral("%"), {percent}},
        {QStringLiteral("15%"), {percent}},
        {QStringLiteral("_"), {underscore}},
        {QStringLiteral("file_"), {underscore}},
        {QStringLiteral("\\"), {backslash}},
        {QStringLiteral("C:\\d"), {backslash}},
        {QStringLiteral("10.00"), {ten}},
        {QStringLiteral("1,234.50"), {thousand}},
        {QStringLiteral("1234.5"), {thousand}},
        {QStringLiteral("off"), {percent, plain}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword.toStdString());
        QList<qint64> expected = c.rids;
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
