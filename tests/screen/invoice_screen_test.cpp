// The invoice pages as a real X server shows them inside the main window,
// light and dark: the list with a selection, the archived invoices, the
// detail sheet as a dialog and as a page, the editor new and stored, the
// recognition dialog empty, waiting for the mode, failed and with its
// result, and the bill editor's invoice panel on both tabs. What the screen
// holds where a page lies must be what the page paints; each
// picture is kept under build/tests/screen for a person to look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/controllers/invoice_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/http/http_controller.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/invoice/invoice_detail_sheet.h"
#include "features/functions/invoice/invoice_edit_page.h"
#include "features/functions/invoice/invoice_file_ocr_dialog.h"
#include "features/functions/invoice/invoice_hide_page.h"
#include "features/functions/invoice/invoice_link_sheet.h"
#include "features/functions/invoice/invoice_manager_page.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/main_window_test.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/dialogs/zy_dialog.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

// Writes invoices straight into the database, reaches the invoice list by keyboard through the
// home shell, and opens the other invoice pages over that list. For each screen the test starts
// the page's coroutine, waits for the widget in the wanted state, compares it through
// expectPageShown and sends Escape. Recognition talks to a local fake server whose answer is
// changed midway to move from success to failure. The steps share the seeded invoices, the HTTP
// base address and the signed-in user, so their order matters.
class InvoiceScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        if (IsSkipped())
            return;
    }

    // Has to run before openList, so that the rows are there when the list loads. The counts the
    // test waits for follow from these rows: one without a status, and three with status 1 of
    // which one is archived.
    void seed()
    {
        CommonGroupBean shop;
        shop.type = 4;
        shop.name = QStringLiteral("星河咖啡");
        const qint64 merchant = CommonGroupManager::instance().updateGroup(shop).cmgid.value_or(0);
        // Gives amounts 30.5, 61 and 91.5 on 2, 3 and 4 March, with numbers ending in 0, 1 and 2.
        for (int i = 0; i < 3; ++i) {
            InvoiceBean invoice;
            invoice.merchantId = merchant;
            invoice.amount = 30.5 * (i + 1);
            invoice.status = 1;
            invoice.number = QStringLiteral("2431200000001234567%1").arg(i);
            invoice.taxNumber = QStringLiteral("91310000MA1K00000X");
            invoice.invoiceTime = QDateTime(QDate(2025, 3, 2 + i), QTime(9, 30));
            // The third invoice alone is marked with del, which takes it off the normal list and
            // onto the archived page.
            invoice.del = i == 2 ? std::optional<qint64>(1) : std::nullopt;
            // The id is set before the bean is appended, because the test later dereferences invId
            // of the stored copies.
            invoice.invId = dbInstance().dao<InvoiceDao>().insertInvoice(invoice);
            invoices_.append(invoice);
        }
        // Status is left unset, which puts this invoice on the tab the list opens with. It is not
        // added to invoices_, so indexes 0 to 2 there stay the status 1 rows.
        InvoiceBean pending;
        pending.merchantId = merchant;
        pending.amount = 18;
        pending.number = QStringLiteral("24312000000098765432");
        pending.invoiceTime = QDateTime(QDate(2025, 2, 14), QTime(12, 5));
        pending.invId = dbInstance().dao<InvoiceDao>().insertInvoice(pending);
    }

    // Takes the way a user would: the "more" tab, then the invoice entry in its rail. Returns null
    // if a step finds nothing, which the caller must check.
    InvoiceManagerPage *openList()
    {
        HomeShellController::find()->changeTab(Shell::AppPage::more);
        OverviewMore *more = nullptr;
        processEventsUntil([&] {
            more = app->findChild<OverviewMore *>(QStringLiteral("OverviewMore"));
            return more && more->isVisible();
        });
        if (!more)
            return nullptr;
        auto *entry = more->rail()->findChild<AsideScrollAreaItem *>(QStringLiteral("rail.invoiceManager"));
        if (!entry)
            return nullptr;
        // Focus and Return activate the entry without pointer coordinates, so its place in the
        // rail does not matter.
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Return);
        return waitForShown<InvoiceManagerPage>();
    }

    // Sends Escape and drains events, but does not check that the widget has gone. A dialog may
    // still be fading out when the next of its class opens, which is why several waits below look
    // at a widget's state or invoice and not just its type. Null sends no key.
    void closeWithEscape(QWidget *shown)
    {
        if (shown)
            QTest::keyClick(shown, Qt::Key_Escape);
        drainEvents();
    }

    // Indexes 0 and 1 are on the list, 2 is archived; all carry the id returned by the insert.
    QList<InvoiceBean> invoices_;
};

TEST_P(InvoiceScreenTest, EveryInvoiceScreenShowsWhatItPaints)
{
    openMainWindow();
    seed();
    InvoiceManagerPage *list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return list->controller().invoiceCount() == 1; }));
    drainEvents();
    expectPageShown(list, QStringLiteral("invoice-list-pending"));
    list->setTab(1);
    // Two of the three status 1 invoices, since the archived one is left out.
    ASSERT_TRUE(processEventsUntil([&] { return list->controller().invoiceCount() == 2; }));
    list->controller().selectedIds.set({*invoices_[0].invId});
    drainEvents();
    expectPageShown(list, QStringLiteral("invoice-list-selection"));
    // Cleared so that the selection does not carry over into the later steps on this list.
    list->controller().selectedIds.set({});

    QCoro::Task<> archived = list->openArchivedPage();
    InvoiceHidePage *hidden = waitForShown<InvoiceHidePage>();
    ASSERT_NE(hidden, nullptr);
    // The archived invoice has status 1, so this filter keeps it in the picture.
    hidden->setStatusFilter(1);
    expectPageShown(hidden, QStringLiteral("invoice-archived"));
    closeWithEscape(hidden);

    QCoro::Task<> detail = InvoiceDetailSheet::show(list, invoices_[0]);
    InvoiceDetailSheet *sheet = waitForShown<InvoiceDetailSheet>();
    ASSERT_NE(sheet, nullptr);
    expectPageShown(sheet, QStringLiteral("invoice-detail"));
    closeWithEscape(sheet);

    // The same sheet pushed as a page beside the list (the closed dialog's
    // sheet may still be fading out: the page is the one of the other row).
    QCoro::Task<> paged = InvoiceDetailSheet::open(list, invoices_[1]);
    // A QPointer, as events run between finding the sheet and using it; the ASSERT after
    // drainEvents catches a sheet deleted in between.
    QPointer<InvoiceDetailSheet> page;
    ASSERT_TRUE(processEventsUntil([&] {
        for (InvoiceDetailSheet *shown : app->findChildren<InvoiceDetailSheet *>()) {
            if (shown->isVisible() && shown->invoice().invId == invoices_[1].invId)
                page = shown;
        }
        return !page.isNull();
    }));
    drainEvents();
    ASSERT_FALSE(page.isNull());
    expectPageShown(page, QStringLiteral("invoice-detail-page"));
    closeWithEscape(page);

    InvoiceBean fresh;
    // A fixed time keeps the picture from changing with the day of the run. The bean has no id,
    // which makes this the new invoice.
    fresh.invoiceTime = QDateTime(QDate(2025, 3, 9), QTime(9, 0));
    QCoro::Task<std::optional<QVariant>> creating = InvoiceEditPage::show(list, fresh);
    InvoiceEditPage *editor = waitForShown<InvoiceEditPage>();
    ASSERT_NE(editor, nullptr);
    expectPageShown(editor, QStringLiteral("invoice-editor-new"));
    closeWithEscape(editor);

    QCoro::Task<std::optional<QVariant>> editing = InvoiceEditPage::show(list, invoices_[1]);
    InvoiceEditPage *stored = waitForShown<InvoiceEditPage>();
    ASSERT_NE(stored, nullptr);
    expectPageShown(stored, QStringLiteral("invoice-editor-stored"));
    closeWithEscape(stored);

    // Empty inputs name no file, so the dialog has nothing to recognise and stays in its starting
    // state.
    QCoro::Task<std::optional<InvoiceOcrSheetResult>> recognising
        = InvoiceFileOcrDialog::show(list, InvoiceFileOcrDialog::Inputs {});
    InvoiceFileOcrDialog *dialog = waitForShown<InvoiceFileOcrDialog>();
    ASSERT_NE(dialog, nullptr);
    expectPageShown(dialog, QStringLiteral("invoice-recognition-empty"));
    closeWithEscape(dialog);

    // A text PDF recognised by the server: the result card with both parties.
    FakeServer util;
    // The setting takes the address with a trailing slash, while the HTTP controller below gets it
    // without one.
    ScopedAppSetting utilHost {"util_host", util.baseUrl() + QLatin1Char('/')};
    // Remembered because the controller outlives this test; the address is put back at the end.
    const QString savedBase = HttpController::instance().baseUrl();
    HttpController::instance().setBaseUrl(util.baseUrl());
    signInForTest(9);
    // Registered before the dialog opens, so the answer is ready when the request arrives. Number
    // and amount agree with the text drawn into the PDF below.
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"),
                       {{"seller_name", "星河咖啡"},
                        {"seller_tax_no", "91310000MA1K00000X"},
                        {"buyer_name", "某某科技"},
                        {"buyer_tax_no", "91310000MA1B00000Y"},
                        {"amount_total", 128.5},
                        {"invoice_no", "24312000000012345678"},
                        {"invoice_time", "2025-03-02"}});
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("invoice.pdf"));
    {
        // The inner scope finishes the file before the dialog reads it: the painter is destroyed
        // first and ends painting, then the writer completes the document.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
        // QPdfWriter defaults to 1200 dots per inch, so the 400 units between the two baselines
        // are a third of an inch, or 24 points, twice the font size.
        painter.drawText(200, 300, QStringLiteral("发票号码：24312000000012345678"));
        painter.drawText(200, 700, QStringLiteral("价税合计 ¥128.50"));
    }
    InvoiceFileOcrDialog::Inputs inputs;
    inputs.initialFilePath = pdf;
    QCoro::Task<std::optional<InvoiceOcrSheetResult>> recognised = InvoiceFileOcrDialog::show(list, inputs);
    InvoiceFileOcrDialog *result = waitForShown<InvoiceFileOcrDialog>();
    ASSERT_NE(result, nullptr);
    // Being visible is not enough, as the dialog is shown while recognition is still running.
    ASSERT_TRUE(processEventsUntil([&] { return result->hasReadyResult(); }));
    drainEvents();
    expectPageShown(result, QStringLiteral("invoice-recognition-result"));
    closeWithEscape(result);

    // The same PDF opened from outside: the mode card waits for the choice.
    inputs.pdfExternalImport = true;
    QCoro::Task<std::optional<InvoiceOcrSheetResult>> importing = InvoiceFileOcrDialog::show(list, inputs);
    QPointer<InvoiceFileOcrDialog> mode;
    ASSERT_TRUE(processEventsUntil([&] {
        for (InvoiceFileOcrDialog *shown : app->findChildren<InvoiceFileOcrDialog *>()) {
            // Also waits for the bill text check to end, so the card is grabbed after it has
            // settled.
            if (shown->isVisible() && shown->shownCard() == QStringLiteral("mode") && !shown->isCheckingBillText())
                mode = shown;
        }
        return !mode.isNull();
    }));
    expectPageShown(mode, QStringLiteral("invoice-recognition-mode"));
    closeWithEscape(mode);

    // The service failing on a text PDF: what the file says, marked for checking.
    util.reply(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), FakeResponse {500, "down", "text/plain"});
    // The inputs are reused from the mode step, so the flag must go back or the dialog would ask
    // for the mode again.
    inputs.pdfExternalImport = false;
    QCoro::Task<std::optional<InvoiceOcrSheetResult>> readLocally = InvoiceFileOcrDialog::show(list, inputs);
    QPointer<InvoiceFileOcrDialog> local;
    ASSERT_TRUE(processEventsUntil([&] {
        for (InvoiceFileOcrDialog *shown : app->findChildren<InvoiceFileOcrDialog *>()) {
            // The hint widget tells this result from the server's earlier one, whose dialog may
            // still be closing.
            if (shown->isVisible() && shown->hasReadyResult()
                && shown->findChild<QWidget *>(QStringLiteral("invoiceOcrCheckHint")))
                local = shown;
        }
        return !local.isNull();
    }));
    drainEvents();
    expectPageShown(local, QStringLiteral("invoice-recognition-read-locally"));
    closeWithEscape(local);

    // A failed run on a PDF that reads as nothing: the failure box with retrying.
    const QString scan = folder.filePath(QStringLiteral("scan.pdf"));
    {
        QPdfWriter writer(scan);
        QPainter painter(&writer);
        // The page holds a picture and no text, so reading the file locally yields nothing. With
        // the server still answering 500, neither source gives a result and the run ends as
        // failed.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        painter.drawImage(QRect(0, 0, 2000, 1000), picture);
    }
    inputs.initialFilePath = scan;
    QCoro::Task<std::optional<InvoiceOcrSheetResult>> failing = InvoiceFileOcrDialog::show(list, inputs);
    QPointer<InvoiceFileOcrDialog> failed;
    ASSERT_TRUE(processEventsUntil([&] {
        for (InvoiceFileOcrDialog *shown : app->findChildren<InvoiceFileOcrDialog *>()) {
            if (shown->isVisible() && shown->isFailed())
                failed = shown;
        }
        return !failed.isNull();
    }));
    drainEvents();
    expectPageShown(failed, QStringLiteral("invoice-recognition-failed"));
    closeWithEscape(failed);

    // The bill editor's invoice panel on both tabs, in a dialog of its own.
    BillBean bill;
    // Amount and time equal those of invoices_[1] (30.5 * 2 = 61, 3 March 9:30), while the panel
    // is handed invoices_[0] as its invoice.
    bill.amount = 61;
    bill.billTime = QDateTime(QDate(2025, 3, 3), QTime(9, 30));
    auto *panel = new InvoiceLinkSheetPanel(bill, invoices_[0], {});
    // Set before showing, so the dialog is laid out with this height from the start.
    panel->setMinimumHeight(520);
    ZyDialogOptions bare;
    bare.showHeader = false;
    QCoro::Task<std::optional<QVariant>> linking = showZyDialog(list, panel, bare);
    expectPageShown(panel, QStringLiteral("invoice-link-panel-issued"));
    // Switches the open panel to the pending tab; the dialog itself is not opened again.
    panel->setStatus(0);
    // The tab's pill slides over first.
    QTest::qWait(500);
    expectPageShown(panel, QStringLiteral("invoice-link-panel-pending"));
    closeWithEscape(panel);
    // Undoes the sign-in and the changed address, then releases the network while the fake server
    // is still in scope.
    signInForTest(0);
    HttpController::instance().setBaseUrl(savedBase);
    EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
}

// Each value gets a fresh fixture, so the light and the dark run both seed and walk through all
// the screens.
INSTANTIATE_TEST_SUITE_P(Appearance, InvoiceScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
