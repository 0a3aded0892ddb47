/*
 * Exercises InvoiceEditController without any page: a test builds a controller from an
 * InvoiceBean, calls it as an editor would, then looks at its invoice value, the stored row, the
 * toasts and the requests. The fixture joins a test database, a fake server with an image store
 * for user 9 and a toast recorder. Merchants come from the shared CommonGroupManager, which is
 * loaded after sign-in and again whenever a test adds one. Covered are the checks on saving,
 * attachment limits, deletion of removed server files, project and bill choices, and the filling
 * in of recognised data.
 */
#include "features/functions/invoice/invoice_edit_controller.h"

#include "common/toast.h"
#include "core/db/app_database.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/common_group_manager.h"
#include "support/await_task.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class InvoiceEditControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        signInForTest(9);
        awaitTask(CommonGroupManager::instance().init());
    }
    void TearDown() override
    {
        // The presenter is a raw pointer to a fixture member, so it is cleared here, before the
        // member is destroyed with the fixture.
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    qint64 merchant(const QString &name)
    {
        CommonGroupBean group;
        group.type = 4;
        group.name = name;
        const qint64 id = dbInstance().dao<CommonGroupDao>().insertFn(group);
        // The row was inserted through the DAO, past the manager, so the manager is initialised
        // again to load it.
        awaitTask(CommonGroupManager::instance().init());
        return id;
    }

    // Writes a file of exactly the given size, filled with 'x', so a ".pdf" made here is no real
    // PDF: the name and the size are what the attachment tests vary. The QFile closes when the
    // method returns, so the full length is on disk by the time the caller uses the path.
    QString fileOf(const QString &name, qint64 size)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    }

    int batchDeletes() const
    {
        int count = 0;
        for (const FakeRequest &request : server.requests())
            count += request.path.contains(QStringLiteral("qcloud_batch_delete")) ? 1 : 0;
        return count;
    }

    FakeServer server;
    FakeImageStore store {server, 9};
    RecordingToasts toasts;
    QTemporaryDir folder;
};

TEST_F(InvoiceEditControllerTest, SaveChecksInOrderAndTakesTheLinkedBillsMerchant)
{
    // With neither a merchant nor a bill, save() yields no invoice and tells the user which of the
    // two to fill in.
    InvoiceEditController none {InvoiceBean {}};
    EXPECT_FALSE(awaitTask(none.save()));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请填写商家或关联账单"));

    // Linked only to a bill that has a merchant: stored with that merchant,
    // the blank number as none.
    const qint64 shop = merchant(QStringLiteral("Shop"));
    const qint64 rid = insertBill(std::nullopt);
    // The merchant sits on the bill alone. The invoice below carries just the billId, so the
    // merchantId found in its row must have been looked up through the bill.
    sql().execute(QStringLiteral("UPDATE bill_record SET merchantId = ?1 WHERE rid = ?2"), {SqlValue(shop), SqlValue(rid)});
    InvoiceBean linked;
    linked.billId = rid;
    linked.number = QStringLiteral("   ");
    // Texts are trimmed before storing: " 9131 " becomes "9131", while the three blanks above
    // leave nothing and are stored as no number.
    linked.taxNumber = QStringLiteral(" 9131 ");
    InvoiceEditController first {linked};
    const std::optional<InvoiceBean> saved = awaitTask(first.save());
    ASSERT_TRUE(saved && saved->invId);
    const std::optional<InvoiceBean> row = dbInstance().dao<InvoiceDao>().findWithId(*saved->invId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->merchantId, shop);
    EXPECT_FALSE(row->number.has_value());
    EXPECT_EQ(row->taxNumber, QStringLiteral("9131"));
    EXPECT_TRUE(row->createTime.has_value());

    // A number another live invoice carries is refused; an archived one's passes.
    InvoiceBean taken;
    taken.merchantId = shop;
    taken.number = QStringLiteral("N1");
    dbInstance().dao<InvoiceDao>().insertInvoice(taken);
    InvoiceBean archived = taken;
    archived.number = QStringLiteral("N2");
    archived.del = 1;
    dbInstance().dao<InvoiceDao>().insertInvoice(archived);
    InvoiceBean again;
    again.merchantId = shop;
    // The padding shows that the duplicate check works on the trimmed number: " N1 " still
    // collides with the stored "N1".
    again.number = QStringLiteral(" N1 ");
    InvoiceEditController clash {again};
    EXPECT_FALSE(awaitTask(clash.save()));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("该发票号已存在"));
    // The one row carrying N2 has del = 1, so the same bean now gets through.
    again.number = QStringLiteral("N2");
    InvoiceEditController archivedNumber {again};
    EXPECT_TRUE(awaitTask(archivedNumber.save()));
}

TEST_F(InvoiceEditControllerTest, AttachmentsKeepTheirLimitsAndMarkTheInvoiceIssued)
{
    InvoiceEditController edit {InvoiceBean {}};
    struct Case
    {
        const char *name;
        qint64 size;
        bool taken;
    };
    // 1'048'576 bytes is 1024 * 1024, so a PDF of exactly that size is accepted and one byte more
    // is refused. The upper-case suffix of the second name must not get it past the limit. The
    // picture is almost three times as large and still accepted, because this limit is for PDFs.
    // Two of the three files are kept.
    for (const Case &c : {Case {"exact.pdf", 1'048'576, true}, Case {"over.PDF", 1'048'577, false},
                          Case {"big.png", 3'000'000, true}}) {
        EXPECT_EQ(edit.addAttachmentPath(fileOf(QString::fromLatin1(c.name), c.size)), c.taken) << c.name;
    }
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("PDF文件不能超过1MB: over.PDF")));
    EXPECT_EQ(edit.invoice.get().status, 1);
    EXPECT_EQ(edit.invoice.get().fileUrls().size(), 2);
    // This is the third attachment and fills the list; the fourth is refused for the count, since
    // ten bytes cannot break a size limit.
    EXPECT_TRUE(edit.addAttachmentPath(fileOf(QStringLiteral("c.jpg"), 10)));
    EXPECT_FALSE(edit.addAttachmentPath(fileOf(QStringLiteral("d.jpg"), 10)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("附件数量已达上限 (3个)"));
    EXPECT_EQ(edit.invoice.get().fileUrls().size(), 3);

    // Index 0 is removed three times because the remaining entries move down after a removal.
    for (int i = 0; i < 3; ++i)
        edit.removeAttachment(0);
    EXPECT_FALSE(edit.invoice.get().files.has_value()) << "an emptied list is none, not the empty text";
}

TEST_F(InvoiceEditControllerTest, SavingAStoredInvoiceDeletesOnlyRemovedServerFiles)
{
    const QString remote = QStringLiteral("https://img.example.com/9/invoice/a.pdf");
    const QString kept = QStringLiteral("https://img.example.com/9/invoice/b.pdf");
    const QString restoredLocal = QStringLiteral("/home/someone/old.png");
    InvoiceBean stored;
    stored.merchantId = merchant(QStringLiteral("Shop"));
    stored.setFileUrls({remote, kept, restoredLocal});
    stored.invId = dbInstance().dao<InvoiceDao>().insertInvoice(stored);

    // Removing and leaving without saving deletes nothing.
    {
        InvoiceEditController leaving {stored};
        // The controller goes out of scope without save(), so the removal stays a pending edit and
        // the server file must remain.
        leaving.removeAttachment(0);
    }
    EXPECT_EQ(batchDeletes(), 0);

    // A removed local entry causes no server call.
    InvoiceEditController local {stored};
    // Index 2 is the local path; the two server files stay in the list and so must not be deleted.
    local.removeAttachment(2);
    ASSERT_TRUE(awaitTask(local.save()));
    EXPECT_EQ(batchDeletes(), 0);

    // A removed server file goes after the update.
    stored.setFileUrls({remote, kept});
    InvoiceEditController edit {stored};
    edit.removeAttachment(0);
    ASSERT_TRUE(awaitTask(edit.save()));
    EXPECT_EQ(dbInstance().dao<InvoiceDao>().findWithId(*stored.invId)->fileUrls(), QStringList {kept});
    // The total is 1 because the two earlier steps added no request.
    EXPECT_EQ(batchDeletes(), 1);
}

TEST_F(InvoiceEditControllerTest, ProjectAndNewBillChoicesFollowTheirRules)
{
    InvoiceBean start;
    start.rgId = 7;
    InvoiceEditController edit {start};
    // The choice has three outcomes: no value means the chooser was closed, a group without an id
    // means "none" was picked, and a group with an id would be the new project.
    edit.applyGroupChoice(std::nullopt);
    EXPECT_EQ(edit.invoice.get().rgId, 7) << "closing the chooser changes nothing";
    edit.applyGroupChoice(CommonGroupBean {});
    EXPECT_FALSE(edit.invoice.get().rgId.has_value()) << "\"不选择\" clears the project";

    BillBean bill;
    bill.rid = 42;
    bill.amount = 30;
    bill.income = BillKind::expense;
    struct Case
    {
        std::optional<double> amount;
        double expected;
    };
    // A missing amount and 0.0 both count as not filled in and take the bill's 30, while 12.5 was
    // entered and is kept. Reading with value_or(-1) makes a missing amount fail the comparison.
    for (const Case &c : {Case {std::nullopt, 30}, Case {0.0, 30}, Case {12.5, 12.5}}) {
        InvoiceBean invoice;
        invoice.amount = c.amount;
        InvoiceEditController linking {invoice};
        linking.applyNewBill(bill);
        EXPECT_EQ(linking.invoice.get().billId, 42);
        EXPECT_DOUBLE_EQ(linking.invoice.get().amount.value_or(-1), c.expected);
    }
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("关联账单已添加"));
    // The copy differs from the accepted bill in its income value alone, so the refusal can come
    // from nothing else.
    BillBean transfer = bill;
    transfer.income = 3;
    InvoiceEditController refused {InvoiceBean {}};
    refused.applyNewBill(transfer);
    EXPECT_FALSE(refused.invoice.get().billId.has_value());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("发票只能关联收支类型的账单"));
}

TEST_F(InvoiceEditControllerTest, RecognisedFilesKeepThreeAndFindTheirMerchant)
{
    InvoiceBean full;
    // The list starts at its limit of three, so the recognised file is left out while the other
    // recognised values are still applied.
    full.setFileUrls({QStringLiteral("https://x/1.pdf"), QStringLiteral("https://x/2.pdf"), QStringLiteral("https://x/3.pdf")});
    InvoiceEditController edit {full};
    InvoiceOcrSheetResult result;
    result.filePath = fileOf(QStringLiteral("new.pdf"), 10);
    // No merchant of this name was set up, so applying the result has to create one, under the
    // trimmed name "Cafe".
    result.parsed.merchantName = QStringLiteral("  Cafe  ");
    result.parsed.amount = 8.5;
    result.parsed.number = QStringLiteral("123");
    edit.applyOcrSheetResult(result);
    const InvoiceBean &after = edit.invoice.get();
    EXPECT_EQ(after.fileUrls().size(), 3);
    EXPECT_FALSE(after.fileUrls().contains(result.filePath));
    EXPECT_EQ(after.status, 1);
    EXPECT_DOUBLE_EQ(after.amount.value_or(0), 8.5);
    ASSERT_TRUE(after.merchantId);
    // The invoice has its merchant id at once, but the manager may learn of the new group later,
    // so the lookup is given time before it is checked.
    processEventsUntil([&] { return CommonGroupManager::instance().groupOf(after.merchantId).has_value(); });
    ASSERT_TRUE(CommonGroupManager::instance().groupOf(after.merchantId));
    EXPECT_EQ(CommonGroupManager::instance().groupOf(after.merchantId)->name, QStringLiteral("Cafe"));
}

} // namespace
