#pragma once

#include "core/beans/invoice_ocr_parsed.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class HttpCancelToken;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ScanningEffect;

enum class InvoicePdfImportMode { undecided, invoiceOnly, invoiceAndBill };

// "智能识别发票": one invoice file chosen (or handed in), recognised and
// confirmed. Writes nothing; completes with what the user confirmed.
class InvoiceFileOcrDialog : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        QDateTime defaultDate;
        std::optional<QString> initialFilePath;
        // A PDF opened from outside: the user chooses invoice only or
        // invoice and bill before anything is recognised.
        bool pdfExternalImport = false;
    };

    explicit InvoiceFileOcrDialog(Inputs inputs, QWidget *parent = nullptr);
    ~InvoiceFileOcrDialog() override;

    static QCoro::Task<std::optional<InvoiceOcrSheetResult>> show(QWidget *context, Inputs inputs);
    static QStringList fileExtensions();

    // State, for the views and for checks.
    const std::optional<QString> &filePath() const { return filePath_; }
    const std::optional<InvoiceOcrParsed> &parsed() const { return parsed_; }
    bool isRecognizing() const { return recognizing_; }
    bool isFailed() const { return failed_; }
    bool isCheckingBillText() const { return checkingBillText_; }
    bool isBillTextAvailable() const { return billTextAvailable_; }
    InvoicePdfImportMode pdfImportMode() const { return pdfImportMode_; }
    InvoicePartyType merchantParty() const { return merchantParty_; }
    InvoicePartyType taxParty() const { return taxParty_; }
    int ocrSeq() const { return ocrSeq_; }
    bool isPdfPath() const;
    bool needsPdfModeChoice() const;
    bool hasReadyResult() const;
    bool hasPartySwitch() const;
    QString merchantDisplay() const;
    QString taxNoDisplay() const;
    QString amountDisplay() const;
    // Which of the cards shows: "mode", "upload" or "result".
    QString shownCard() const;

    QCoro::Task<> pickFile();
    QCoro::Task<> startOcr();
    void retryOcr();
    QCoro::Task<> rechoose();
    void choosePdfMode(InvoicePdfImportMode mode);
    void flipMerchantParty();
    void flipTaxParty();
    void openFilePreviewPage();
    // The record the dialog closes with; none without a result.
    std::optional<InvoiceOcrSheetResult> confirmedResult() const;
    void confirm();
    // Cancels a running recognition and closes without a result.
    void closeWithoutResult();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void takeFile(const QString &path);
    QCoro::Task<> checkPdfBillTextIfNeeded(QString path, bool fromInitState);
    QWidget *buildPreview();
    QWidget *buildModeCard();
    QWidget *buildUploadCard();
    QWidget *buildResultCard();

    Inputs inputs_;
    std::optional<QString> filePath_;
    std::optional<InvoiceOcrParsed> parsed_;
    InvoicePartyType merchantParty_ = InvoicePartyType::seller;
    InvoicePartyType taxParty_ = InvoicePartyType::seller;
    int ocrSeq_ = 0;
    bool recognizing_ = false;
    // The file dialog is open; a second one is not stacked on it.
    bool picking_ = false;
    std::shared_ptr<HttpCancelToken> cancelToken_;
    InvoicePdfImportMode pdfImportMode_ = InvoicePdfImportMode::undecided;
    bool failed_ = false;
    int previewSeq_ = 0;
    bool checkingBillText_ = false;
    bool billTextAvailable_ = false;
    int billCheckSeq_ = 0;
    QStringList billTextLines_;
    QVBoxLayout *content_ = nullptr;
    QWidget *bottomBar_ = nullptr;
    QPushButton *rechooseBottom_ = nullptr;
    QPushButton *confirm_ = nullptr;
    ScanningEffect *scanning_ = nullptr;
    std::shared_ptr<std::optional<InvoiceOcrSheetResult>> outcome_ = std::make_shared<std::optional<InvoiceOcrSheetResult>>();
};
