/*
 * Stores one issued and one pending invoice for two bills, then checks which invoice files a
 * bill's card adds to its photos.
 */
#include "widgets/bill_card/base_bill_card.h"

#include "core/controllers/invoice_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "support/dao_test_support.h"

#include <gtest/gtest.h>

namespace {

class BillCardInvoiceTest : public FreshDatabaseTest
{
};

TEST_F(BillCardInvoiceTest, IssuedInvoiceAttachmentsFollowThePhotos)
{
    // Listening starts before the inserts, and the events are drained after them, before a card is
    // asked.
    InvoiceController::instance().restartLinkedBillIdsListening();
    InvoiceBean issued;
    issued.billId = 5;
    issued.status = 1;
    issued.files = QStringLiteral("https://x.com/9/invoice/a.pdf, /home/someone/restored.png");
    dbInstance().dao<InvoiceDao>().insertInvoice(issued);
    InvoiceBean pending;
    pending.billId = 6;
    pending.files = QStringLiteral("https://x.com/9/invoice/b.pdf");
    dbInstance().dao<InvoiceDao>().insertInvoice(pending);
    drainEvents();

    BillBean bill;
    bill.rid = 5;
    bill.photos = QStringLiteral("file:a.jpg");
    const BillRemarkBlock block = BaseBillCard(bill).wRemarkAndImage();
    // The comma-separated files are split and the local path is left out, so one web file joins
    // the bill's own photo. That makes two, enough to go below.
    EXPECT_EQ(block.photos, (QStringList {QStringLiteral("file:a.jpg"), QStringLiteral("https://x.com/9/invoice/a.pdf")}));
    EXPECT_TRUE(block.photosBelow());

    // A pending invoice lends nothing, though the row shows its mark.
    bill.rid = 6;
    bill.photos.reset();
    EXPECT_TRUE(BaseBillCard(bill).wRemarkAndImage().photos.isEmpty());
    EXPECT_TRUE(BaseBillCard(bill).hasExtConent());
}

} // namespace
