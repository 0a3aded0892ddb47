/*
 * Runs deleteInvoiceWithConfirm against a fresh database, a fake server and a real dialog window,
 * and checks what the user's answer leaves behind. The fixture signs in user 9, the id the fake
 * image store is also built with and the attachment URL carries. The test then compares three
 * things after a click: the task's result, the invoice row and the batch-delete requests the
 * server has logged.
 */
#include "features/functions/invoice/invoice_delete.h"

#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/http/http_controller.h"
#include "support/await_task.h"
#include "support/dao_test_support.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/signed_in_user.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"

#include <gtest/gtest.h>

namespace {

class InvoiceDeleteTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(9);
    }
    void TearDown() override
    {
        signInForTest(0);
        FreshDatabaseTest::TearDown();
    }

    int batchDeletes() const
    {
        // The count covers the server's whole log since the test began, so it is a running total
        // and not a per-call figure.
        int count = 0;
        for (const FakeRequest &request : server.requests())
            count += request.path.contains(QStringLiteral("qcloud_batch_delete")) ? 1 : 0;
        return count;
    }

    FakeServer server;
    FakeImageStore store {server, 9};
    DialogTestWindow window;
};

TEST_F(InvoiceDeleteTest, OnlyAnExplicitYesDeletesRowThenFiles)
{
    EXPECT_FALSE(awaitTask(deleteInvoiceWithConfirm(InvoiceBean {})));
    EXPECT_TRUE(window.routes().isEmpty()) << "an unsaved invoice is not asked about";

    InvoiceBean invoice;
    invoice.files = QStringLiteral("https://img.example.com/9/invoice/a.pdf");
    invoice.invId = dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
    // No comes first because the row must survive it for the yes round to delete: the totals go
    // from 0 to 1.
    for (const bool confirm : {false, true}) {
        QCoro::Task<bool> asked = deleteInvoiceWithConfirm(invoice);
        auto *view = window.settledView<AlertDialogView>();
        ASSERT_NE(view, nullptr);
        clickCentre(confirm ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
        EXPECT_EQ(awaitTask(std::move(asked)), confirm);
        EXPECT_EQ(dbInstance().dao<InvoiceDao>().findWithId(*invoice.invId).has_value(), !confirm);
        EXPECT_EQ(batchDeletes(), confirm ? 1 : 0);
    }
}

} // namespace
