/*
 * Runs the dialog that takes one invoice file through choosing, recognition and confirmation. The
 * file, the parsed record, the recognising flag and the PDF mode are plain members, and rebuild()
 * derives the visible card from them, so a change of state shows only once rebuild() has run. The
 * constructor or pickFile() sets the file, startOcr() fills the parsed record, and confirm() puts
 * the result into outcome_, which show() returns. Coroutines may resume after the dialog is gone,
 * so they check a QPointer before touching members; recognition and the bill text check also
 * compare a sequence number, which keeps a late answer from overwriting a newer run.
 */
#include "features/functions/invoice/invoice_file_ocr_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/http_fetch.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "core/managers/invoice_helper.h"
#include "core/managers/invoice_recognition.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/invoice/invoice_sheet_parts.h"
#include "platform/file_picker.h"
#include "platform/platform_registry.h"
#include "widgets/animation/scanning_effect.h"
#include "widgets/bill_photo_refs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/bill_photo_viewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The dialog's texts wrap in its 330-pixel column.
PageKit::TextLook ocrLook(int pixelSize = 14, bool bold = false)
{
    return PageKit::TextLook {.size = double(pixelSize),
                              .weight = bold ? QFont::Bold : QFont::Normal,
                              .alignment = Qt::AlignLeft | Qt::AlignTop,
                              .wrap = true,
                              .wrapWidth = 330};
}

// The button is made without a parent and gets one from the layout it is added to. The outlined
// style uses %1 twice, and the single arg() call fills both places. The tint is read once, when
// the button is made.
QPushButton *ocrDialogButton(const QString &text, bool filled, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setMinimumHeight(40);
    const QString tint = AppTheme::instance().readableTint().name();
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                                  "padding: 0 14px; } QPushButton:disabled { background: palette(mid); }")
                                       .arg(tint)
                                 : QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; color: %1; "
                                                  "border-radius: 8px; padding: 0 14px; } QPushButton:disabled { color: palette(mid); "
                                                  "border-color: palette(mid); }")
                                       .arg(tint));
    return button;
}

// A missing value and one of blanks only give the same text, which buildResultCard() later
// compares against to dim such rows.
QString ocrTextOrUnrecognized(const std::optional<QString> &text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? translate(QStringLiteral("未识别")) : trimmed;
}

// The picture of the preview box, fitted whole; the broken mark when it does
// not decode.
class OcrPicturePreview : public QWidget
{
public:
    // The file is decoded here, once, and not at each paint. A path that cannot be read, the empty
    // one included, leaves a null image, which paintEvent() turns into the mark.
    explicit OcrPicturePreview(const QString &path)
        : image_(path)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (image_.isNull()) {
            painter.setPen(ZyContextExtensions::color38(this));
            QFont f = font();
            f.setPixelSize(32);
            painter.setFont(f);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("⊘"));
            return;
        }
        // The largest size that keeps the proportions and fits the widget, centred in it: a
        // 400x200 picture in a 300x300 box becomes 300x150 and is drawn at (0, 75). Small pictures
        // are enlarged the same way.
        const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect box(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(box, image_);
    }

private:
    QImage image_;
};

} // namespace

// The order matters: content_, the bottom bar and its two buttons have to exist before the bill
// text check starts, because that check ends in rebuild(), which uses all of them.
InvoiceFileOcrDialog::InvoiceFileOcrDialog(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("InvoiceFileOcrDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QHBoxLayout *titleRow = nullptr;
    QWidget *titleBar = InvoiceSheetParts::closeTitleBar(
        16, QStringLiteral("invoiceOcrClose"), [this] { closeWithoutResult(); }, titleRow);
    auto *title = PageKit::text(translate(QStringLiteral("智能识别发票")), ocrLook(17, true));
    title->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(title, 1);
    titleRow->addSpacing(32);
    outer->addWidget(titleBar);

    outer->addWidget(InvoiceSheetParts::scrollingColumn(content_, QMargins(16, 0, 16, 16), 12), 1);

    bottomBar_ = new QWidget;
    auto *bottomRow = new QHBoxLayout(bottomBar_);
    bottomRow->setContentsMargins(16, 8, 16, 16);
    rechooseBottom_ = ocrDialogButton(translate(QStringLiteral("重新选择")), false, QStringLiteral("invoiceOcrRechoose"));
    confirm_ = ocrDialogButton(translate(QStringLiteral("确定")), true, QStringLiteral("invoiceOcrConfirm"));
    connect(rechooseBottom_, &QPushButton::clicked, this, [this] {
        // The coroutine starts with the call and goes on after its Task object is dropped, so the
        // click handler returns without waiting for the file dialog.
        QCoro::Task<> choosing = rechoose();
        Q_UNUSED(choosing);
    });
    connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
    bottomRow->addWidget(rechooseBottom_, 1);
    bottomRow->addWidget(confirm_, 1);
    outer->addWidget(bottomBar_);

    const QString initial = inputs_.initialFilePath.value_or(QString()).trimmed();
    if (!initial.isEmpty()) {
        filePath_ = initial;
        // True keeps the check from rebuilding at its start; the rebuild() at the end of the
        // constructor draws that first state.
        QCoro::Task<> checking = checkPdfBillTextIfNeeded(initial, true);
        Q_UNUSED(checking);
        // Only a PDF from outside waits here, until choosePdfMode() starts its recognition. A
        // picture is recognised at once even when pdfExternalImport is set.
        if (!(inputs_.pdfExternalImport && isPdfPath())) {
            // After the first frame, while the dialog is still there.
            QPointer<InvoiceFileOcrDialog> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) {
                    QCoro::Task<> running = self->startOcr();
                    Q_UNUSED(running);
                }
            });
        }
    }
    rebuild();
}

// The request is told that its answer is no longer wanted. When startOcr() resumes, it finds its
// QPointer null and leaves without touching a member.
InvoiceFileOcrDialog::~InvoiceFileOcrDialog()
{
    if (cancelToken_)
        cancelToken_->cancel();
}

QStringList InvoiceFileOcrDialog::fileExtensions()
{
    return {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("gif")};
}

QCoro::Task<std::optional<InvoiceOcrSheetResult>> InvoiceFileOcrDialog::show(QWidget *context, Inputs inputs)
{
    auto *dialog = new InvoiceFileOcrDialog(std::move(inputs));
    // The confirmed record outlives the dialog, which is deleted as it closes.
    const std::shared_ptr<std::optional<InvoiceOcrSheetResult>> outcome = dialog->outcome_;
    ZyDialogOptions options;
    options.showHeader = false;
    QWidget *window = context ? context->window() : nullptr;
    const double height = window ? window->height() : 800;
    // The dialog may take 88 percent of the window's height, and its minimum below is the smaller
    // of that and 520. A window 800 high gives a limit of 704 and a minimum of 520; one 500 high
    // gives 440 for both, so the minimum never passes the limit.
    options.constraints = SizeLimits {0, 400, 0, height * 0.88};
    options.barrierColor = ZyContextExtensions::isDarkAt(context) ? QColor(255, 255, 255, int(255 * 0.24))
                                                                  : QColor(0, 0, 0, int(255 * 0.26));
    options.barrierDismissible = true;
    dialog->setMinimumHeight(int(std::min(height * 0.88, 520.0)));
    const std::optional<QVariant> closed = co_await showZyDialog(context, dialog, options);
    // confirm() closes with true. Any other ending, such as Escape or the close button, carries no
    // true value and gives the caller nothing.
    if (closed && closed->toBool())
        co_return *outcome;
    co_return std::nullopt;
}

// Goes by the ending of the name alone, in upper or lower case; the content of the file is not
// looked at.
bool InvoiceFileOcrDialog::isPdfPath() const
{
    return filePath_ && filePath_->toLower().endsWith(QStringLiteral(".pdf"));
}

bool InvoiceFileOcrDialog::needsPdfModeChoice() const
{
    return inputs_.pdfExternalImport && isPdfPath() && pdfImportMode_ == InvoicePdfImportMode::undecided;
}

// The result card, the bottom bar and the Enter key all depend on this. It is false during a run,
// so a record cannot be confirmed while it is being replaced.
bool InvoiceFileOcrDialog::hasReadyResult() const
{
    return parsed_ && filePath_ && !filePath_->isEmpty() && !recognizing_;
}

bool InvoiceFileOcrDialog::hasPartySwitch() const
{
    return parsed_ && InvoiceRecognition::hasPartySwitch(*parsed_);
}

QString InvoiceFileOcrDialog::merchantDisplay() const
{
    if (!parsed_)
        return translate(QStringLiteral("未识别"));
    return ocrTextOrUnrecognized(InvoiceRecognition::merchantNameFor(*parsed_, merchantParty_));
}

QString InvoiceFileOcrDialog::taxNoDisplay() const
{
    if (!parsed_)
        return translate(QStringLiteral("未识别"));
    return ocrTextOrUnrecognized(InvoiceRecognition::taxNumberFor(*parsed_, taxParty_));
}

// The amount is shown in the base currency of CashManager. A missing amount reads as unrecognised,
// while a recognised zero is still formatted as an amount.
QString InvoiceFileOcrDialog::amountDisplay() const
{
    if (!parsed_ || !parsed_->amount)
        return translate(QStringLiteral("未识别"));
    return NumExtension::numCurrencyWithCode(*parsed_->amount, CashManager::baseCurrency(), true);
}

// The open question about the PDF mode goes before everything else. The upload card covers the
// rest: no file yet, a run in progress, and a failed run.
QString InvoiceFileOcrDialog::shownCard() const
{
    if (needsPdfModeChoice())
        return QStringLiteral("mode");
    return hasReadyResult() ? QStringLiteral("result") : QStringLiteral("upload");
}

// Drops the record and the failure mark of the previous file. An outside PDF returns to undecided,
// so choosing a second PDF asks for the mode again. The caller starts the text check and the
// recognition.
void InvoiceFileOcrDialog::takeFile(const QString &path)
{
    filePath_ = path;
    parsed_.reset();
    failed_ = false;
    ++previewSeq_;
    if (inputs_.pdfExternalImport && isPdfPath())
        pdfImportMode_ = InvoicePdfImportMode::undecided;
    rebuild();
}

QCoro::Task<> InvoiceFileOcrDialog::pickFile()
{
    // Together the two flags keep a new file from arriving under a running recognition. startOcr()
    // sets recognizing_ before its first wait, so it takes over before picking_ is cleared at the
    // end of this function.
    if (recognizing_ || picking_)
        co_return;
    picking_ = true;
    QPointer<InvoiceFileOcrDialog> self(this);
    // Clears the flag on each way out, the exception included. The pointer is checked because the
    // dialog may have been deleted while the file picker was open.
    const auto done = qScopeGuard([self] {
        if (self)
            self->picking_ = false;
    });
    try {
        FilePickerOptions options;
        options.allowedExtensions = fileExtensions();
        const std::optional<QStringList> picked = co_await PlatformRegistry::instance().get<FilePicker>().pickFiles(options);
        // A cancelled picker changes nothing: the current file and its result stay on show.
        if (!self || !picked || picked->isEmpty() || picked->constFirst().isEmpty())
            co_return;
        const QString path = picked->constFirst();
        takeFile(path);
        // The check is not awaited; it runs beside whatever follows and rebuilds the card when its
        // answer arrives.
        QCoro::Task<> checking = checkPdfBillTextIfNeeded(path, false);
        Q_UNUSED(checking);
        if (inputs_.pdfExternalImport && isPdfPath())
            co_return;
        QCoro::Task<> running = startOcr();
        Q_UNUSED(running);
    } catch (const std::exception &error) {
        logError(QStringLiteral("InvoiceFileOcrSheet"), error);
        showToast(translate(QStringLiteral("选择文件失败")));
    }
}

// Starts a new run and makes the previous one outdated. The flags are set and drawn before the
// wait, so the dialog shows the running state at once; after the wait nothing is stored until the
// dialog and the run have been checked.
QCoro::Task<> InvoiceFileOcrDialog::startOcr()
{
    if (!filePath_ || filePath_->isEmpty())
        co_return;
    // Each run keeps its own number. If run 1 is still waiting when run 2 starts, ocrSeq_ is 2 and
    // run 1 no longer matches, so its answer is dropped.
    const int seq = ++ocrSeq_;
    if (cancelToken_)
        cancelToken_->cancel();
    // The local copy lets this run ask about its own token even after cancelToken_ has been
    // replaced by a later run.
    auto token = std::make_shared<HttpCancelToken>();
    cancelToken_ = token;
    recognizing_ = true;
    parsed_.reset();
    failed_ = false;
    rebuild();
    QPointer<InvoiceFileOcrDialog> self(this);
    std::optional<InvoiceOcrParsed> result;
    bool errored = false;
    try {
        result = co_await InvoiceHelper::parseLocalFile(*filePath_, token, inputs_.defaultDate);
    } catch (const std::exception &error) {
        errored = true;
        logError(QStringLiteral("InvoiceFileOcrSheet"), error);
        // An error that follows from cancelling, or that belongs to an outdated run, is logged but
        // not shown to the user.
        if (self && seq == self->ocrSeq_ && !token->isCancelled()) {
            showToast(translate(QStringLiteral("识别发票信息失败")));
            // Unlike a silent end, a failed run offers retrying.
            self->failed_ = true;
        }
    }
    if (!self)
        co_return;
    const bool current = seq == ocrSeq_ && !token->isCancelled();
    // An empty result without an exception also counts as failed, but without a toast. On success
    // both party choices start from the one the recognition picked; the user can then flip each on
    // its own.
    if (current && !errored) {
        if (!result) {
            failed_ = true;
        } else {
            parsed_ = result;
            merchantParty_ = result->party;
            taxParty_ = result->party;
        }
    }
    // Only the run's own token is dropped; one that belongs to a newer run has to stay so that it
    // can still be cancelled.
    if (seq == ocrSeq_ && cancelToken_ == token)
        cancelToken_.reset();
    // A cancelled run that is still the latest has to clear the flag too, or the buttons would
    // stay locked. An outdated run leaves it to its successor.
    if (seq == ocrSeq_) {
        recognizing_ = false;
        rebuild();
    }
}

void InvoiceFileOcrDialog::retryOcr()
{
    if (recognizing_)
        return;
    QCoro::Task<> running = startOcr();
    Q_UNUSED(running);
}

QCoro::Task<> InvoiceFileOcrDialog::rechoose()
{
    if (recognizing_)
        co_return;
    if (cancelToken_)
        cancelToken_->cancel();
    co_await pickFile();
}

// The mode has to be stored before the rebuild: once it is decided, shownCard() leaves the mode
// card and the upload card shows the running recognition. The choice is kept for
// confirmedResult().
void InvoiceFileOcrDialog::choosePdfMode(InvoicePdfImportMode mode)
{
    if (recognizing_)
        return;
    pdfImportMode_ = mode;
    rebuild();
    QCoro::Task<> running = startOcr();
    Q_UNUSED(running);
}

// Changes only the choice, not the parsed record, so flipping twice returns to the first name. The
// tax number has a choice of its own and does not follow; confirmedResult() applies both.
void InvoiceFileOcrDialog::flipMerchantParty()
{
    if (!hasPartySwitch())
        return;
    merchantParty_ = merchantParty_ == InvoicePartyType::seller ? InvoicePartyType::buyer : InvoicePartyType::seller;
    rebuild();
}

void InvoiceFileOcrDialog::flipTaxParty()
{
    if (!hasPartySwitch())
        return;
    taxParty_ = taxParty_ == InvoicePartyType::seller ? InvoicePartyType::buyer : InvoicePartyType::seller;
    rebuild();
}

// Finds out whether the PDF has text for bill recognition, which decides if the mode card offers
// the second button. Other files, and imports not from outside, just have the bill state cleared.
// The path is taken by value because it is used in a coroutine that can outlive the caller's
// string.
QCoro::Task<> InvoiceFileOcrDialog::checkPdfBillTextIfNeeded(QString path, bool fromInitState)
{
    const bool pdf = path.toLower().endsWith(QStringLiteral(".pdf"));
    if (!(inputs_.pdfExternalImport && pdf)) {
        checkingBillText_ = false;
        billTextAvailable_ = false;
        billTextLines_.clear();
        if (!fromInitState)
            rebuild();
        co_return;
    }
    // Numbered apart from the recognition runs, since both can be under way at once and must not
    // make each other outdated.
    const int seq = ++billCheckSeq_;
    checkingBillText_ = true;
    billTextAvailable_ = false;
    billTextLines_.clear();
    if (!fromInitState)
        rebuild();
    QPointer<InvoiceFileOcrDialog> self(this);
    const QStringList lines = co_await InvoiceHelper::textLinesForAiParse(path);
    // If a second PDF was chosen during the wait, its check has raised the number, and the lines
    // of the first are thrown away here.
    if (!self || seq != billCheckSeq_)
        co_return;
    checkingBillText_ = false;
    billTextAvailable_ = !lines.isEmpty();
    billTextLines_ = lines;
    rebuild();
}

void InvoiceFileOcrDialog::openFilePreviewPage()
{
    if (filePath_ && !filePath_->isEmpty())
        BillPhotoViewer::open(this, 0, {*filePath_}, QStringLiteral("invoice_file_ocr_preview_"));
}

// Builds the record anew from the current choices at each call and changes no state, so it can be
// asked for at any time.
std::optional<InvoiceOcrSheetResult> InvoiceFileOcrDialog::confirmedResult() const
{
    if (!parsed_ || !filePath_ || filePath_->isEmpty())
        return std::nullopt;
    InvoiceOcrSheetResult result;
    result.parsed = InvoiceRecognition::withParties(*parsed_, merchantParty_, taxParty_);
    result.filePath = *filePath_;
    const bool both = pdfImportMode_ == InvoicePdfImportMode::invoiceAndBill;
    // The bill step needs all three: an import from outside, a PDF and the choice of both. The
    // lines read by the check go along so that the importer need not read the file again.
    result.recognizeBill = inputs_.pdfExternalImport && isPdfPath() && both;
    if (both)
        result.textLines = billTextLines_;
    return result;
}

void InvoiceFileOcrDialog::confirm()
{
    const std::optional<InvoiceOcrSheetResult> result = confirmedResult();
    if (!result)
        return;
    *outcome_ = *result;
    // outcome_ is filled before closing, because show() reads it as soon as the dialog has closed.
    closeZyDialog(this, QVariant(true));
}

void InvoiceFileOcrDialog::closeWithoutResult()
{
    if (cancelToken_)
        cancelToken_->cancel();
    closeZyDialog(this);
}

void InvoiceFileOcrDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same way as the close button, so that a running recognition is cancelled as
    // well.
    if (event->key() == Qt::Key_Escape) {
        closeWithoutResult();
        return;
    }
    // Return and the keypad's Enter confirm only a finished result; otherwise they go to the base
    // class like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && hasReadyResult()) {
        confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Needs filePath_ to be set. The mode card has it because it shows only for a PDF path, and the
// upload card calls this only in the branch with a file.
QWidget *InvoiceFileOcrDialog::buildPreview()
{
    QWidget *window = this->window();
    // The width follows the window between 240 and 368, the height is nine sixteenths of the
    // window's width but at least 120, and the final height is capped at 260. A window 400 wide
    // gives 336 and 225; one 600 wide gives 368 and 337, cut to 260.
    const int width = std::max(240, std::min(368, window ? window->width() - 64 : 368));
    const int height = std::max(120, (window ? window->width() : width) * 9 / 16);
    QWidget *inner = nullptr;
    if (isPdfPath()) {
        // The pages of the local file, one under the other.
        auto *pages = new QWidget;
        auto *pagesColumn = new QVBoxLayout(pages);
        pagesColumn->setContentsMargins(0, 0, 0, 0);
        const QList<QImage> images = renderPdfPages(*filePath_, 48);
        // At most five pages are shown, each scaled to the preview's width less 24 pixels. Fewer
        // images simply end the loop sooner.
        for (int i = 0; i < std::min<qsizetype>(images.size(), 5); ++i) {
            auto *page = new QLabel;
            page->setPixmap(QPixmap::fromImage(images.at(i).scaledToWidth(width - 24, Qt::SmoothTransformation)));
            pagesColumn->addWidget(page);
        }
        // With no page rendered, the empty path gives a null image and so the same broken mark
        // that an undecodable picture gets.
        if (images.isEmpty())
            pagesColumn->addWidget(new OcrPicturePreview(QString()));
        inner = PageKit::plainScroll(pages);
    } else {
        inner = new OcrPicturePreview(*filePath_);
    }
    inner->setObjectName(QStringLiteral("invoiceOcrPreview"));
    ScanningEffectOptions scanOptions;
    // The effect wraps the preview and is told at creation whether a run is going on; startOcr()
    // rebuilds at both ends of a run, which makes a new one with the right state.
    scanning_ = new ScanningEffect(inner, recognizing_, scanOptions);
    scanning_->setFixedHeight(std::min(height, 260));
    scanning_->setStyleSheet(QStringLiteral("border-radius: 12px;"));
    return scanning_;
}

QWidget *InvoiceFileOcrDialog::buildModeCard()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("invoiceOcrModeCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(PageKit::text(translate(QStringLiteral("请选择处理方式")), ocrLook(15, true)));
    column->addWidget(
        PageKit::text(translate(QStringLiteral("可先预览 PDF，再决定是否识别票面或同时用 AI 解析账单")), ocrLook(12)));
    column->addWidget(buildPreview());
    auto *only = ocrDialogButton(translate(QStringLiteral("仅识别发票")), true, QStringLiteral("invoiceOcrOnlyInvoice"));
    only->setEnabled(!recognizing_);
    connect(only, &QPushButton::clicked, this, [this] { choosePdfMode(InvoicePdfImportMode::invoiceOnly); });
    column->addWidget(only);
    // Three states of the text check: still running, text found, or none found. The check rebuilds
    // the card when it ends, so the waiting line gives way to the button or the note without
    // further work here.
    if (checkingBillText_) {
        column->addWidget(
            PageKit::text(QStringLiteral("⟳ ") + translate(QStringLiteral("正在检查是否可识别账单")), ocrLook(12)));
    } else if (billTextAvailable_) {
        auto *both = ocrDialogButton(translate(QStringLiteral("识别发票与账单")), false, QStringLiteral("invoiceOcrWithBill"));
        both->setEnabled(!recognizing_);
        connect(both, &QPushButton::clicked, this, [this] { choosePdfMode(InvoicePdfImportMode::invoiceAndBill); });
        column->addWidget(both);
    } else {
        QLabel *note = PageKit::text(translate(QStringLiteral("当前 PDF 未提取到文本，暂不支持识别账单")), ocrLook(12));
        note->setAlignment(Qt::AlignCenter);
        note->setObjectName(QStringLiteral("invoiceOcrNoBillText"));
        column->addWidget(note);
    }
    only->setFocus();
    return card;
}

QWidget *InvoiceFileOcrDialog::buildUploadCard()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("invoiceOcrUploadCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(PageKit::text(translate(QStringLiteral("上传单张发票图片或 PDF")), ocrLook(15, true)));
    column->addWidget(PageKit::text(translate(QStringLiteral("将自动识别金额、税号、发票号码等信息")), ocrLook(12)));
    // Without a file the card is one large button for picking; with a file the preview takes its
    // place, and the button does not come back while the file is set.
    if (!filePath_) {
        auto *area = new QPushButton(QStringLiteral("⇪\n") + translate(QStringLiteral("点击上传发票，将自动识别票面信息")));
        area->setObjectName(QStringLiteral("invoiceOcrPickArea"));
        area->setMinimumHeight(140);
        area->setStyleSheet(QStringLiteral("QPushButton { border: 1px dashed palette(mid); border-radius: 12px; }"));
        connect(area, &QPushButton::clicked, this, [this] {
            QCoro::Task<> picking = pickFile();
            Q_UNUSED(picking);
        });
        column->addWidget(area);
        area->setFocus();
    } else {
        column->addWidget(buildPreview());
    }
    if (recognizing_) {
        QLabel *running
            = PageKit::text(QStringLiteral("⟳ ") + translate(QStringLiteral("正在识别发票信息")), ocrLook(13));
        running->setObjectName(QStringLiteral("invoiceOcrRunning"));
        running->setAlignment(Qt::AlignCenter);
        column->addWidget(running);
    }
    // The failure box comes with both ways out, another file or the same one again. Focus goes to
    // the retry button, so the keyboard repeats the run first.
    if (failed_ && !recognizing_) {
        QLabel *box = PageKit::text(
            QStringLiteral("⚠ ") + translate(QStringLiteral("识别失败，请重新选择文件或重试识别")), ocrLook(13));
        box->setObjectName(QStringLiteral("invoiceOcrFailure"));
        box->setContentsMargins(12, 10, 12, 10);
        box->setStyleSheet(QStringLiteral("QLabel { color: #D32F2F; background: rgba(229, 57, 53, 30); border-radius: 8px; }"));
        column->addWidget(box);
        auto *row = new QHBoxLayout;
        auto *again = ocrDialogButton(translate(QStringLiteral("重新选择")), false, QStringLiteral("invoiceOcrFailedRechoose"));
        auto *retry = ocrDialogButton(translate(QStringLiteral("重新识别")), true, QStringLiteral("invoiceOcrRetry"));
        connect(again, &QPushButton::clicked, this, [this] {
            QCoro::Task<> choosing = rechoose();
            Q_UNUSED(choosing);
        });
        connect(retry, &QPushButton::clicked, this, [this] { retryOcr(); });
        row->addWidget(again, 1);
        row->addWidget(retry, 1);
        column->addLayout(row);
        retry->setFocus();
    }
    return card;
}

// Reads parsed_ and filePath_ without checking them. rebuild() calls this only when shownCard()
// says "result", which hasReadyResult() allows only with both present.
QWidget *InvoiceFileOcrDialog::buildResultCard()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("invoiceOcrResultCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new QHBoxLayout;
    heading->addWidget(PageKit::text(translate(QStringLiteral("识别结果")), ocrLook(15, true)), 1);
    auto *thumb = new QPushButton(isPdfPath() ? QStringLiteral("PDF") : QString());
    thumb->setObjectName(QStringLiteral("invoiceOcrThumbnail"));
    thumb->setAccessibleName(translate(QStringLiteral("预览")));
    thumb->setFixedSize(40, 40);
    if (isPdfPath()) {
        thumb->setStyleSheet(QStringLiteral("QPushButton { color: #E53935; font-weight: bold; border-radius: 6px; "
                                            "background: rgba(229, 57, 53, 30); }"));
    } else {
        const QImage image(*filePath_);
        if (!image.isNull()) {
            // Scaled to cover the square, then cut from the middle: a 200x100 picture becomes
            // 80x40, and the copy starts at x = 20, y = 0. An undecodable picture leaves the
            // button without an icon.
            const QImage cropped = image.scaled(40, 40, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            thumb->setIcon(QPixmap::fromImage(cropped.copy((cropped.width() - 40) / 2, (cropped.height() - 40) / 2, 40, 40)));
            thumb->setIconSize(QSize(40, 40));
        }
    }
    connect(thumb, &QPushButton::clicked, this, [this] { openFilePreviewPage(); });
    heading->addWidget(thumb);
    column->addLayout(heading);
    if (parsed_->readLocallyOnly) {
        // Read from the file alone, without the recognition service: to be
        // checked, and the service can be asked again.
        auto *hintRow = new QHBoxLayout;
        QLabel *check = PageKit::text(translate(QStringLiteral("仅从文件读取，请核对")), ocrLook(12));
        check->setObjectName(QStringLiteral("invoiceOcrCheckHint"));
        check->setStyleSheet(QStringLiteral("color: #E65100;"));
        hintRow->addWidget(check, 1);
        auto *retry = ocrDialogButton(translate(QStringLiteral("重新识别")), false, QStringLiteral("invoiceOcrRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { retryOcr(); });
        hintRow->addWidget(retry);
        column->addLayout(hintRow);
    }
    const QString unknown = translate(QStringLiteral("未识别"));
    const QColor dim = ZyContextExtensions::color54(this);
    // Adds one line and its divider to the card. The locals are captured by reference, which holds
    // because the rows are all made before this function returns; the swap functions stay with
    // their buttons and capture only the dialog.
    const auto row = [&](const QString &label, const QString &value, std::function<void()> swap, const QString &name) {
        auto *line = new QWidget;
        line->setObjectName(name);
        line->setMinimumHeight(44);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel *caption = PageKit::text(label, ocrLook(14));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(caption);
        QLabel *shown = PageKit::text(value, ocrLook(14));
        shown->setObjectName(name + QStringLiteral("Value"));
        shown->setWordWrap(false);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Works by comparing texts: the display functions return the same translated word for a
        // missing value. The colour is written with its alpha, so the dimming survives in the
        // style sheet.
        if (value == unknown)
            shown->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb)));
        layout->addWidget(shown, 1);
        // An empty function means there is nothing to switch, and the row gets no button.
        if (swap) {
            auto *button = new QPushButton(QStringLiteral("⇄"));
            button->setObjectName(name + QStringLiteral("Swap"));
            button->setAccessibleName(translate(QStringLiteral("切换")));
            button->setFixedSize(28, 28);
            button->setFlat(true);
            connect(button, &QPushButton::clicked, this, std::move(swap));
            layout->addWidget(button);
        }
        column->addWidget(line);
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: palette(midlight);"));
        column->addWidget(divider);
    };
    // One answer serves both rows: the merchant and the tax number get their swap buttons together
    // or not at all, though each flips alone.
    const bool swap = hasPartySwitch();
    row(translate(QStringLiteral("商家")), merchantDisplay(), swap ? std::function<void()>([this] { flipMerchantParty(); }) : nullptr,
        QStringLiteral("invoiceOcrMerchant"));
    row(translate(QStringLiteral("税号")), taxNoDisplay(), swap ? std::function<void()>([this] { flipTaxParty(); }) : nullptr,
        QStringLiteral("invoiceOcrTax"));
    row(translate(QStringLiteral("金额")), amountDisplay(), nullptr, QStringLiteral("invoiceOcrAmount"));
    row(translate(QStringLiteral("开票日期")),
        parsed_->invoiceTime ? formatDate(*parsed_->invoiceTime) : unknown, nullptr, QStringLiteral("invoiceOcrDate"));
    row(translate(QStringLiteral("发票号码")), ocrTextOrUnrecognized(parsed_->number), nullptr,
        QStringLiteral("invoiceOcrNumber"));
    return card;
}

// Throws the current card away and builds a new one from the state. Widgets inside the card must
// therefore not be kept across a call; the title and the bottom bar are made once and only
// updated.
void InvoiceFileOcrDialog::rebuild()
{
    // Has to be asked before the card is cleared, because the focused widget may be one of those
    // that go with it.
    QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = focused && isAncestorOf(focused);
    // The effect belongs to the old card, so the pointer is dropped before the card is cleared and
    // does not point to a deleted widget.
    scanning_ = nullptr;
    PageKit::clearLayout(content_);
    QWidget *card = nullptr;
    const QString shown = shownCard();
    if (shown == QStringLiteral("mode"))
        card = buildModeCard();
    else if (shown == QStringLiteral("result"))
        card = buildResultCard();
    else
        card = buildUploadCard();
    content_->addWidget(card);
    content_->addStretch(1);
    const bool ready = hasReadyResult();
    bottomBar_->setVisible(ready);
    rechooseBottom_->setEnabled(!recognizing_);
    confirm_->setEnabled(!recognizing_);
    // Focus moves to the confirm button only if it was inside the dialog before; a result that
    // arrives while the user is working elsewhere does not take it away.
    if (ready && hadFocus)
        confirm_->setFocus();
}
