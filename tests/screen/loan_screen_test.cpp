// The loan pages as a real X server shows them inside the main window, light
// and dark: the list (narrow and from 900 wide), the archived loans, the
// editor, the detail page (open, settled, archived) and both bill pages.
// What the screen holds where a page lies must be what the page paints;
// each picture is kept under build/tests/screen for a person to look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "features/functions/loan/loan_detail_page.h"
#include "features/functions/loan/loan_edit_page.h"
#include "features/functions/loan/loan_manager_page.h"
#include "features/functions/loan/loan_pages.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "support/main_window_test.h"
#include "widgets/aside_scroll_area_item.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

namespace {

// A fixed start for the loans and their bills, so that these dates read the same in the pictures
// of each run.
const QDateTime kDay(QDate(2026, 3, 2), QTime(9, 30));

// Fixture that stores four loans before the window opens and keeps three of them as beans, because
// the detail, editor and bill pages are opened from a bean and not from a row of the list.
class LoanScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        // A skip in the base's SetUp returns only from that function, so without this check the
        // seeding below would still run.
        if (IsSkipped())
            return;
        SqlConnection &sql = DB::instance().sql();
        // The ids matter: storeLoan takes "3" or "4" as a loan's name, which is the id of one of
        // these rows as text.
        sql.execute(QStringLiteral("INSERT INTO common_group (cmgid, type, name) VALUES (3, 2, '张三'), (4, 2, 'Alice')"));
        sql.execute(QStringLiteral("INSERT INTO cash (cid, name, ctid, amount, isCredit, reckon) VALUES (8, '招商银行', 1, 500, 0, 1)"));
        // Its amount is that of the first bill, 1000. The three bills fall on 2, 3 and 4 March,
        // and all carry account 8 from the row above.
        open_ = storeLoan(QStringLiteral("3"), 2, 8, {{501, 1000}, {509, 400}, {503, 20}});
        // Two bills of the same amount, 300 and 300, make this the loan shown as settled.
        settled_ = storeLoan(QStringLiteral("4"), 2, std::nullopt, {{501, 300}, {509, 300}});
        archived_ = storeLoan(QStringLiteral("4"), 2, std::nullopt, {{501, 80}}, 1);
        storeLoan(QStringLiteral("3"), 1, std::nullopt, {{502, 50}});
    }

    // Writes the loan first and its bills after, since each bill refers to the loan by the id that
    // updateLoan gives back. `bills` must not be empty, as the loan's amount is read from its
    // first entry.
    LoanBean storeLoan(const QString &name, qint64 type, std::optional<qint64> cid,
                       QList<std::pair<qint64, double>> bills, std::optional<qint64> del = std::nullopt)
    {
        LoanBean loan;
        loan.name = name;
        loan.loanType = type;
        loan.amount = bills.first().second;
        loan.bid = 1;
        loan.cid = cid;
        loan.date = kDay;
        // Counted from today, unlike the other dates, so the day lies ahead whenever the test
        // runs.
        loan.backDate = QDateTime(QDate::currentDate().addDays(3), QTime(0, 0));
        loan.remark = QStringLiteral("房租押金");
        loan.del = del;
        // The bean is replaced by the returned one, whose `lid` is dereferenced for each bill
        // below.
        loan = CashManager::instance().updateLoan(loan);
        int step = 0;
        for (const auto &[tid, amount] : bills) {
            BillBean bill;
            bill.income = tid == 503 ? 2 : 4;
            bill.tid = tid;
            bill.amount = amount;
            bill.bid = 1;
            bill.cid = cid;
            bill.billTime = kDay.addDays(step++);
            // This text is the bill's tie to its loan: a loan with `lid` 7 gives "7".
            bill.extend3 = QString::number(*loan.lid);
            BillController::instance().createOrUpdateBill(bill);
        }
        return loan;
    }

    LoanManagerPage *openList()
    {
        if (!openMoreRailEntry(QStringLiteral("rail.loan")))
            return nullptr;
        return waitForShown<LoanManagerPage>();
    }

    LoanBean open_;
    LoanBean settled_;
    LoanBean archived_;
};

TEST_P(LoanScreenTest, EveryLoanScreenShowsWhatItPaints)
{
    openMainWindow();
    LoanManagerPage *list = openList();
    ASSERT_NE(list, nullptr);
    expectPageShown(list, QStringLiteral("loan-list-wide"));
    // The More page builds its entry's page anew for another width.
    app->resize(760, 900);
    drainEvents();
    // Looked up again, because the pointer from before the resize may belong to a page that has
    // been replaced.
    list = waitForShown<LoanManagerPage>();
    expectPageShown(list, QStringLiteral("loan-list-narrow"));
    app->resize(1400, 900);
    drainEvents();
    list = waitForShown<LoanManagerPage>();
    ASSERT_NE(list, nullptr);

    // The task is held and not awaited, since the steps that look at the page and close it come
    // after it.
    QCoro::Task<> archive = list->openArchived();
    expectPageShown(waitForShown<LoanHidePage>(), QStringLiteral("loan-archived"));
    QTest::keyClick(waitForShown<LoanHidePage>(), Qt::Key_Escape);
    drainEvents();

    // Each call closes what it opened, so the next lookup of a LoanDetailPage cannot find the
    // previous loan's page. `list` is the one found after the last resize.
    const auto openDetail = [&](const LoanBean &loan, const QString &what) {
        QCoro::Task<bool> opening = LoanDetailPage::pushOrShow(list, loan);
        LoanDetailPage *detail = waitForShown<LoanDetailPage>();
        expectPageShown(detail, QStringLiteral("loan-") + what);
        if (detail)
            QTest::keyClick(detail, Qt::Key_Escape);
        drainEvents();
    };
    openDetail(open_, QStringLiteral("detail-open"));
    openDetail(settled_, QStringLiteral("detail-settled"));
    openDetail(archived_, QStringLiteral("detail-archived"));

    QCoro::Task<std::optional<LoanBean>> editing = LoanEditPage::pushOrShow(list, open_);
    LoanEditPage *editor = waitForShown<LoanEditPage>();
    expectPageShown(editor, QStringLiteral("loan-editor"));
    if (editor)
        QTest::keyClick(editor, Qt::Key_Escape);
    drainEvents();

    QCoro::Task<bool> paying = LoanPayPage::pushOrShow(list, open_);
    LoanBillPage *pay = waitForShown<LoanBillPage>();
    expectPageShown(pay, QStringLiteral("loan-pay"));
    if (pay)
        QTest::keyClick(pay, Qt::Key_Escape);
    drainEvents();

    // This page and the pay page are both looked up as LoanBillPage, so the pay page has to be
    // gone before this one opens.
    QCoro::Task<bool> adding = LoanAddPage::pushOrShow(list, open_);
    LoanBillPage *add = waitForShown<LoanBillPage>();
    expectPageShown(add, QStringLiteral("loan-add"));
    if (add)
        QTest::keyClick(add, Qt::Key_Escape);
    drainEvents();
}

INSTANTIATE_TEST_SUITE_P(Appearance, LoanScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
