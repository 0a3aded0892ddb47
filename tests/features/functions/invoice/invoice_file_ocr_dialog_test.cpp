/*
 * Tests the invoice recognition dialog with real PDFs written to a temporary folder and a fake
 * server answering /ai/ocr_invoice/. An ordinary file is recognised on its own soon after the
 * dialog is built, whereas an externally imported PDF first waits for the choice between invoice
 * only and invoice with bill. Recognition is asynchronous, so the tests pump events until the
 * dialog reports a state and then read its displayed values or confirmedResult(). They also cover
 * swapping seller and buyer, falling back to the file's own text, retrying, and replaced or closed
 * runs that must stay silent.
 */
#include "features/functions/invoice/invoice_file_ocr_dialog.h"

#include "common/toast.h"
#include "core/http/http_controller.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

class InvoiceFileOcrDialogTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(util.baseUrl());
        setToastPresenter(&toasts);
        signInForTest(9);
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // Writes a one-page PDF. With lines, it draws them as text from y = 300 in steps of 400, so
    // the two default lines land at 300 and 700. Without lines, it draws just a filled picture,
    // which gives a PDF that has no text to extract.
    QString writePdf(const QString &name, const QStringList &lines)
    {
        const QString path = folder.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        if (lines.isEmpty()) {
            QImage picture(200, 100, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            painter.drawImage(QRect(0, 0, 2000, 1000), picture);
        } else {
            painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
            int y = 300;
            for (const QString &line : lines) {
                painter.drawText(200, y, line);
                y += 400;
            }
        }
        painter.end();
        return path;
    }

    // Name and tax number differ between seller and buyer, so a test can tell which party a
    // displayed row was taken from.
    static Json bothParties()
    {
        return Json {{"seller_name", "Seller Co"}, {"seller_tax_no", "91310000SELLER"},
                     {"buyer_name", "Buyer Ltd"},  {"buyer_tax_no", "91310000BUYER"},
                     {"amount_total", 88},         {"invoice_no", "24312000000012345678"}};
    }

    FakeServer util;
    // This must stay below the server member: members are initialised in order, and the setting
    // needs the server's address. The setting takes the address with a trailing slash.
    ScopedAppSetting utilHost {"util_host", util.baseUrl() + QLatin1Char('/')};
    QTemporaryDir folder;
    RecordingToasts toasts;
    const QStringList textLines {QStringLiteral("发票号码：24312000000012345678"), QStringLiteral("价税合计 ¥88.00")};
};

TEST_F(InvoiceFileOcrDialogTest, AnOpenedPdfWaitsForTheModeAndOffersTheBillOnlyWithText)
{
    // The answer is registered before the dialog exists, since the dialog may send its request
    // without further prompting.
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"), bothParties());
    InvoiceFileOcrDialog::Inputs inputs;
    inputs.initialFilePath = writePdf(QStringLiteral("text.pdf"), textLines);
    inputs.pdfExternalImport = true;
    InvoiceFileOcrDialog dialog(inputs);
    EXPECT_EQ(dialog.shownCard(), QStringLiteral("mode"));
    // Whether the PDF holds usable text is found out in the background, and the bill button can be
    // judged after that check has ended.
    processEventsUntil([&] { return !dialog.isCheckingBillText(); });
    EXPECT_EQ(dialog.ocrSeq(), 0) << "nothing is recognised before the choice";
    EXPECT_TRUE(util.requestsTo(QStringLiteral("/ai/ocr_invoice/")).isEmpty());
    ASSERT_TRUE(dialog.isBillTextAvailable());
    auto *both = dialog.findChild<QPushButton *>(QStringLiteral("invoiceOcrWithBill"));
    ASSERT_NE(both, nullptr);
    both->click();
    processEventsUntil([&] { return dialog.hasReadyResult(); });
    const std::optional<InvoiceOcrSheetResult> result = dialog.confirmedResult();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->recognizeBill);
    ASSERT_TRUE(result->textLines);
    EXPECT_FALSE(result->textLines->isEmpty());

    // A picture-only PDF: the note, and no way to the bill.
    inputs.initialFilePath = writePdf(QStringLiteral("scan.pdf"), {});
    InvoiceFileOcrDialog scan(inputs);
    processEventsUntil([&] { return !scan.isCheckingBillText(); });
    EXPECT_FALSE(scan.isBillTextAvailable());
    EXPECT_EQ(scan.findChild<QPushButton *>(QStringLiteral("invoiceOcrWithBill")), nullptr);
    EXPECT_NE(scan.findChild<QWidget *>(QStringLiteral("invoiceOcrNoBillText")), nullptr);
    // The mode is chosen by a direct call. Without text the result carries no lines at all, which
    // differs from an empty list.
    scan.choosePdfMode(InvoicePdfImportMode::invoiceOnly);
    processEventsUntil([&] { return scan.hasReadyResult(); });
    EXPECT_FALSE(scan.confirmedResult()->recognizeBill);
    EXPECT_FALSE(scan.confirmedResult()->textLines.has_value());
}

TEST_F(InvoiceFileOcrDialogTest, PartiesSwapOneRowAtATime)
{
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"), bothParties());
    InvoiceFileOcrDialog::Inputs inputs;
    inputs.initialFilePath = writePdf(QStringLiteral("a.pdf"), textLines);
    InvoiceFileOcrDialog dialog(inputs);
    // Outside the PDF mode the run starts after the first frame.
    processEventsUntil([&] { return dialog.hasReadyResult(); });
    ASSERT_TRUE(dialog.hasPartySwitch());
    EXPECT_EQ(dialog.merchantDisplay(), QStringLiteral("Seller Co"));
    // Flipping the merchant row leaves the tax row alone, so a mixed pair is valid: the buyer's
    // name with the seller's tax number. The confirmed result has to repeat that pair, and its
    // party follows the name.
    dialog.flipMerchantParty();
    EXPECT_EQ(dialog.merchantDisplay(), QStringLiteral("Buyer Ltd"));
    EXPECT_EQ(dialog.taxNoDisplay(), QStringLiteral("91310000SELLER"));
    const InvoiceOcrSheetResult result = *dialog.confirmedResult();
    EXPECT_EQ(result.parsed.merchantName, QStringLiteral("Buyer Ltd"));
    EXPECT_EQ(result.parsed.taxNumber, QStringLiteral("91310000SELLER"));
    EXPECT_EQ(result.parsed.party, InvoicePartyType::buyer);
    EXPECT_FALSE(result.recognizeBill);

    // One party only: no switch.
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"),
                       Json {{"seller_name", "Seller Co"}, {"amount_total", 5}});
    dialog.retryOcr();
    processEventsUntil([&] { return dialog.hasReadyResult(); });
    EXPECT_FALSE(dialog.hasPartySwitch());
    EXPECT_EQ(dialog.taxNoDisplay(), QStringLiteral("未识别"));
}

TEST_F(InvoiceFileOcrDialogTest, AFailedRunOffersRetryingAndTheRetryRecognises)
{
    util.reply(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"),
               FakeResponse {500, "server down", "text/plain"});
    InvoiceFileOcrDialog::Inputs inputs;
    inputs.initialFilePath = writePdf(QStringLiteral("c.pdf"), textLines);
    InvoiceFileOcrDialog dialog(inputs);
    // The service failed: what the file itself says is kept (the file too),
    // marked for checking, and recognition can be asked again.
    ASSERT_TRUE(processEventsUntil([&] { return dialog.hasReadyResult(); }));
    // The server sent no data, so the 88 checked below can have come from nowhere but the PDF's
    // own text line "价税合计 ¥88.00".
    EXPECT_NE(dialog.findChild<QWidget *>(QStringLiteral("invoiceOcrCheckHint")), nullptr);
    const auto *amount = dialog.findChild<QLabel *>(QStringLiteral("invoiceOcrAmountValue"));
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->text().contains(QStringLiteral("88"))) << amount->text().toStdString();
    EXPECT_NE(dialog.findChild<QWidget *>(QStringLiteral("invoiceOcrRetry")), nullptr);

    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"), bothParties());
    dialog.retryOcr();
    // Waiting for hasReadyResult() would prove nothing here, because the fallback result was
    // already ready; the seller's name is in the server's answer alone and so marks the end of the
    // retry.
    ASSERT_TRUE(processEventsUntil([&] { return dialog.merchantDisplay() == QStringLiteral("Seller Co"); }));
    EXPECT_FALSE(dialog.isFailed());
    // Widgets dropped with deleteLater() stay findable until their deferred delete event is
    // handled, so those events are delivered now, before the checks that the retry button and hint
    // are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog.findChild<QWidget *>(QStringLiteral("invoiceOcrRetry")), nullptr);
    EXPECT_EQ(dialog.findChild<QWidget *>(QStringLiteral("invoiceOcrCheckHint")), nullptr);
    EXPECT_EQ(dialog.merchantDisplay(), QStringLiteral("Seller Co"));
}

TEST_F(InvoiceFileOcrDialogTest, ClosingCancelsTheRunWithoutAMessageAndStaleRunsChangeNothing)
{
    // Held requests stay unanswered until releaseHeld(), which keeps a run in progress for as long
    // as the test needs to replace it or close the dialog.
    util.holdAnswers(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), [&](const FakeRequest &) {
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), Json {{"seller_name", "New"}}),
                             "application/json"};
    });
    const QString pdf = writePdf(QStringLiteral("b.pdf"), textLines);
    {
        InvoiceFileOcrDialog::Inputs inputs;
        inputs.initialFilePath = pdf;
        InvoiceFileOcrDialog dialog(inputs);
        // The first run must have reached the server before the second starts; otherwise no
        // request would be in flight to replace.
        processEventsUntil([&] { return util.heldCount() == 1; });
        // A second run replaces the first: its token is cancelled.
        QCoro::Task<> second = dialog.startOcr();
        processEventsUntil([&] { return util.requestsTo(QStringLiteral("/ai/ocr_invoice/")).size() == 2; });
        EXPECT_TRUE(dialog.isRecognizing());
        EXPECT_FALSE(dialog.isFailed()) << "the replaced run ends silently";
        util.releaseHeld();
        awaitTask(std::move(second));
        ASSERT_TRUE(dialog.hasReadyResult());
        EXPECT_EQ(dialog.merchantDisplay(), QStringLiteral("New"));
        // The sequence number rises by one per run: 1 for the automatic run, 2 for the one started
        // here.
        EXPECT_EQ(dialog.ocrSeq(), 2);
    }
    EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(QLatin1Char('|')).toStdString();

    DialogTestWindow window;
    InvoiceFileOcrDialog::Inputs inputs;
    inputs.initialFilePath = pdf;
    QCoro::Task<std::optional<InvoiceOcrSheetResult>> shown = InvoiceFileOcrDialog::show(window.get(), inputs);
    auto *dialog = window.settledView<InvoiceFileOcrDialog>();
    ASSERT_NE(dialog, nullptr);
    // The dialog is closed while its request is truly pending, so that cancelling has a run to
    // stop.
    processEventsUntil([&] { return dialog->isRecognizing() && util.heldCount() == 1; });
    dialog->closeWithoutResult();
    EXPECT_FALSE(awaitTask(std::move(shown)).has_value());
    // The late answer is released after the dialog has closed, and the events are drained so that
    // any message it caused would show up in the final check. The dialog pointer is no longer used
    // from here on.
    util.releaseHeld();
    drainEvents();
    EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(QLatin1Char('|')).toStdString();
}

} // namespace
