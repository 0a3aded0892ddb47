// The system-bill edit sheet works on a copy and gives it back only on "确定".
#include "widgets/sheet/system_bill_edit_sheet.h"

#include "core/db/beans/record_equality.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/test_database.h"
#include "widgets/bill_form/bill_template_mixin.h"

#include <gtest/gtest.h>

namespace SystemBillEditSheetTests {

using namespace DictionaryBuilders;

class SystemBillEditSheetTest : public FreshDatabaseTest
{
protected:
    // The base fixture is set up first and torn down last, so both lists are filled and emptied
    // while what it provides is in place. Two books matter here: the sheet offers the book row for
    // them, and a test that wants the row gone puts in a shorter list.
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        BookManager::instance().setBookListForTest({makeBook(1), makeBook(3)});
        BillTypeManager::instance().setTypesForTest({makeType(503, 2)});
    }
    void TearDown() override
    {
        // The managers are singletons that outlive the test, so their lists are emptied lest the
        // books or the category reach the next test in the process.
        BookManager::instance().setBookListForTest({});
        BillTypeManager::instance().setTypesForTest({});
        FreshDatabaseTest::TearDown();
    }

    // Built anew on each call, so a test can compare the bill it handed out with a fresh one to
    // see that nothing wrote to it. Category 503 and book 3 are both in the lists of SetUp.
    static BillBean interest()
    {
        BillBean bill;
        bill.rid = 40;
        bill.income = BillKind::expense;
        bill.tid = 503;
        bill.bid = 3;
        bill.amount = 5;
        bill.remark = QStringLiteral("利息");
        return bill;
    }
};

TEST_F(SystemBillEditSheetTest, ClosingLeavesTheBillAndConfirmGivesTheEditedCopy)
{
    DialogTestWindow window;
    const BillBean start = interest();
    // The task is kept rather than awaited: it ends when the sheet closes, and the test has to
    // click in between.
    QCoro::Task<std::optional<BillBean>> shown = SystemBillEditSheet::show(window.get(), start, true, true);
    auto *sheet = window.settledView<SystemBillEditSheet>();
    ASSERT_NE(sheet, nullptr);
    // Chip 0 sets noStatistics, which the starting bill leaves unset. The form's own bill has it
    // at once, before any confirm.
    sheet->form().toggleChip(0);
    EXPECT_EQ(sheet->form().formBill.get().noStatistics, std::optional<bool>(true));
    clickCentre(sheet->findChild<QWidget *>(QStringLiteral("systemBillEditClose")));
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    EXPECT_EQ(start, interest()) << "only the copy was edited";
    window.waitUntilClear();

    QCoro::Task<std::optional<BillBean>> again = SystemBillEditSheet::show(window.get(), start, true, true);
    sheet = window.settledView<SystemBillEditSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("BillFormType")), nullptr) << "the category shows";
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("BillFormBook")), nullptr) << "two local books";
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("BillFormPayer")), nullptr);
    sheet->form().toggleChip(0);
    sheet->form().remarkTextController.clear();
    clickCentre(sheet->findChild<QWidget *>(QStringLiteral("systemBillEditConfirm")));
    const std::optional<BillBean> edited = awaitTask(std::move(again));
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->noStatistics, std::optional<bool>(true));
    EXPECT_EQ(edited->remark, std::optional<QString>(QString())) << "a cleared remark, not the old one";
    EXPECT_EQ(edited->rid, start.rid);
}

TEST_F(SystemBillEditSheetTest, BooklessBillsGetBookOneAndTransfersAndSingleBooksHideRows)
{
    BillBean bookless = interest();
    bookless.bid.reset();
    EXPECT_EQ(SystemBillEditSheet(bookless, false, false).result().bid, std::optional<qint64>(1));

    // One book is left, and it is not the bill's own book 3.
    BookManager::instance().setBookListForTest({makeBook(1)});
    BillBean transfer = interest();
    transfer.income = BillKind::transfer;
    transfer.tid = 497;
    SystemBillEditSheet sheet(transfer, false, false);
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("BillFormType")), nullptr);
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("BillFormBook")), nullptr) << "one local book";
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("BillFormMembers")), nullptr);
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("BillFormPayer")), nullptr);
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("BillFormMore")), nullptr) << "no more row for transfers";
    // Book 1 is a default for an unset bid only: 3 is kept even though the list no longer holds
    // it.
    EXPECT_EQ(sheet.result().bid, std::optional<qint64>(3)) << "the book stays as it was";
}

} // namespace SystemBillEditSheetTests
