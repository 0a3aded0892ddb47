/*
 * Covers the two ways a recognised PDF from outside enters the app. One saves the invoice with its
 * file uploaded and passes the PDF's text on to bill recognition; the other opens the invoice
 * editor prefilled and leaves saving to the user. The recognition result is built by hand, while
 * the PDF is a real one written during set-up. Both flows wait on dialogs, so a test starts the
 * task, pumps events until the expected state shows, closes what is open and then awaits the task.
 */
#include "features/functions/invoice/invoice_external_import.h"

#include "common/toast.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/http/http_controller.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/invoice_helper.h"
#include "features/functions/invoice/invoice_edit_controller.h"
#include "features/functions/invoice/invoice_edit_page.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_responsive_dialogs.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class InvoiceExternalImportTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        signInForTest(9);
        awaitTask(CommonGroupManager::instance().init());
        pdf = folder.filePath(QStringLiteral("invoice.pdf"));
        // The painter is declared after the writer and so is destroyed first, which finishes the
        // document; the file is complete when SetUp returns.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
        painter.drawText(200, 300, QStringLiteral("发票号码：24312000000012345678"));
        painter.drawText(200, 700, QStringLiteral("价税合计 ¥88.00"));
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // Returns the values the set-up PDF shows plus a seller name that is not in it; withBill picks
    // between the invoice-and-bill and the invoice-only path.
    InvoiceOcrSheetResult recognised(bool withBill)
    {
        InvoiceOcrSheetResult result;
        result.filePath = pdf;
        result.parsed.merchantName = QStringLiteral("Seller Co");
        result.parsed.amount = 88;
        result.parsed.number = QStringLiteral("24312000000012345678");
        result.recognizeBill = withBill;
        return result;
    }

    FakeServer server;
    FakeImageStore store {server, 9};
    RecordingToasts toasts;
    QTemporaryDir folder;
    QString pdf;
    DialogTestWindow window;
};

TEST_F(InvoiceExternalImportTest, InvoiceAndBillSavesTheInvoiceAndHandsTheLinesOn)
{
    QCoro::Task<> importing = InvoiceExternalImport::pdfImportThenAiBill(window.get(), recognised(true), pdf);
    // The lines reach the bill recognition: it finds no bill in them, or opens the bill editor on one.
    const auto recognised = [&] {
        return toasts.messages.contains(QStringLiteral("未识别到账单")) || !window.routes().isEmpty();
    };
    ASSERT_TRUE(processEventsUntil(recognised));
    const QList<InvoiceBean> unlinked = dbInstance().dao<InvoiceDao>().findUnlinked();
    ASSERT_EQ(unlinked.size(), 1);
    EXPECT_EQ(unlinked[0].status, 1);
    ASSERT_EQ(unlinked[0].fileUrls().size(), 1);
    // The result named a local path, so a remote URL in the stored row proves that the file was
    // uploaded as part of saving.
    EXPECT_TRUE(InvoiceHelper::isRemoteAttachmentUrl(unlinked[0].fileUrls()[0]));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("发票创建成功，开始识别账单")));
    // If a bill editor was opened, it is closed here so that the import can finish; when no bill
    // was found, the loop has nothing to do.
    while (ZyDialogRoute *top = window.top()) {
        closeZyDialog(top->content());
        window.waitUntilClear();
    }
    awaitTask(std::move(importing));
}

TEST_F(InvoiceExternalImportTest, InvoiceOnlyOpensTheEditorAndSavesNothing)
{
    InvoiceOcrSheetResult nameless = recognised(false);
    // A name of blanks counts as no merchant. The flow then ends with a message and no dialog,
    // which is why it can be awaited directly.
    nameless.parsed.merchantName = QStringLiteral("  ");
    awaitTask(InvoiceExternalImport::openInvoiceEditFromPdfOcr(window.get(), nameless));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("未识别到商家，无法创建发票"));

    FakeResponsiveDialogs dialogs;
    QCoro::Task<> opening = InvoiceExternalImport::openInvoiceEditFromPdfOcr(window.get(), recognised(false));
    ASSERT_TRUE(processEventsUntil([&] { return dialogs.openCount() == 1; }));
    // The editor page is taken from the faked dialog, giving access to the controller state that a
    // user would see and later save.
    auto *page = qobject_cast<InvoiceEditPage *>(dialogs.last()->content.data());
    ASSERT_NE(page, nullptr);
    const InvoiceBean &shown = page->controller()->invoice.get();
    EXPECT_FALSE(shown.invId.has_value());
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.fileUrls(), QStringList {pdf});
    EXPECT_TRUE(page->controller()->pickedLocalPaths().contains(pdf)) << "the recognised file is uploaded on save";
    ASSERT_TRUE(shown.merchantId);
    EXPECT_TRUE(dbInstance().dao<InvoiceDao>().findUnlinked().isEmpty()) << "nothing is saved before the user saves";
    // The opening task stays pending while the editor is shown, so the dialog is dismissed before
    // the task is awaited.
    dialogs.dismiss(dialogs.last());
    awaitTask(std::move(opening));
}

} // namespace
