// The bills table's quick search takes the keyword as the bill list does:
// plain text, amounts as the rows show them, cut to the same length.
#include "core/managers/bill_where_sql.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_controller.h"
#include "support/search_cases.h"

#include <gtest/gtest.h>

namespace {

// Builds an expense with only the fields these tests need. The date is fixed, so a match can come
// only from the remark, the amount or another value set here.
BillBean tableBill(double amount, const QString &remark)
{
    BillBean bill;
    // The id is the amount in hundredths, so 12.5 gives 1250; two bills of the same amount would
    // share an id.
    bill.rid = qint64(amount * 100);
    bill.income = BillKind::expense;
    bill.tid = 1;
    bill.amount = amount;
    bill.remark = remark;
    bill.billTime = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
    return bill;
}

// Prepares the keyword first and then lower-cases it, because the controller is handed a ready
// keyword, not the typed text.
bool matches(const BillBean &bill, const QString &keyword)
{
    return StatisticsController::billMatchesStatisticsSearch(bill, searchKeywordOf(keyword).toLower());
}

TEST(BillsTableSearchTest, KeywordsArePlainTextAndAmountsAsShownFindTheirBills)
{
    QList<BillBean> bills;
    for (const SearchBill &shown : kSearchBills)
        bills.append(tableBill(shown.amount, QString::fromUtf8(shown.remark)));
    // The found positions are compared as a whole list, so a missing bill, an extra one or a
    // changed order in kSearchBills fails the case.
    for (const SearchCase &c : searchCases()) {
        SCOPED_TRACE(c.keyword.left(40).toStdString());
        QList<int> found;
        for (int index = 0; index < bills.size(); ++index) {
            if (matches(bills.at(index), c.keyword))
                found.append(index);
        }
        EXPECT_EQ(found, c.found);
    }
}

TEST(BillsTableSearchTest, AnAmountThatCannotBeCountedShowsAsDashesAndCountsNothing)
{
    BillBean bill = tableBill(0, QStringLiteral("restored"));
    bill.amount.reset();
    bill.amountCountable = false;
    EXPECT_EQ(AccountDataSource::displayAmount(bill), QStringLiteral("--"));
    EXPECT_EQ(StatisticsController::summaryAmounts(bill), (std::pair<double, double> {0, 0}));
}

} // namespace
