/*
 * Edits the bill template of a shopping entry in a dialog and uploads its pictures before giving
 * it back. The constructor loads the bill into form_, whose widgets edit it; onSave() reads it
 * from there, waits for the upload, emits saved and closes the dialog. show() catches that signal
 * in shared storage and returns the bill, or none when the dialog is dismissed.
 */
#include "features/functions/shopping/shopping_bill_template_sheet.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_image_mixin.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/zy_text_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// `images` is held by reference and must outlive the sheet and a running upload. The opening
// picture list is kept aside so that onSave() can tell new pictures from ones already there.
ShoppingBillTemplateSheet::ShoppingBillTemplateSheet(BillBean bill, BillImageMixin &images, QWidget *parent)
    : QWidget(parent)
    , form_(new BillTemplateMixin(BillFormHost::shoppingTemplate, this))
    , images_(images)
    , openingPhotoUrls_(bill.photoUrls())
{
    setObjectName(QStringLiteral("ShoppingBillTemplateSheet"));
    form_->formBill.replace(bill);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    auto *cards = new QVBoxLayout(inner);
    cards->setContentsMargins(12, 8, 12, 12);
    cards->setSpacing(12);
    cards->addWidget(BillTemplateMixin::collection(
        {form_->bookWidget(this), form_->cashWidget(this), form_->memberWidget(this), form_->payerWidget(this)}));
    cards->addWidget(
        BillTemplateMixin::collection({form_->tagWidget(this), form_->photoWidget(this), form_->moreWidget()}));
    cards->addStretch();
    auto *scroll = PageKit::plainScroll(inner);
    column->addWidget(scroll);
}

ShoppingBillTemplateSheet::~ShoppingBillTemplateSheet() = default;

QCoro::Task<bool> ShoppingBillTemplateSheet::onSave()
{
    const QPointer<ShoppingBillTemplateSheet> self = this;
    // Works on a copy taken now, so edits made in the form during the upload aren't part of what
    // is saved.
    BillBean bill = form_->formBill.get();
    const QStringList photos = bill.photoUrls();
    for (const QString &photo : photos) {
        if (!openingPhotoUrls_.contains(photo))
            images_.notePickedFile(photo);
    }
    std::optional<QString> uploaded;
    std::optional<QString> failure;
    try {
        // A missing bid counts as 1 here and in the bill below, so the upload and the saved bill
        // agree on it.
        uploaded = co_await images_.uploadImages(photos, openingPhotoUrls_, bill.bid.value_or(1));
    } catch (const AppException &error) {
        failure = translate(error.message());
    } catch (const std::exception &error) {
        logError(QStringLiteral("预设账单图片"), error);
        failure = translate(QStringLiteral("上传图片失败"));
    }
    // Failure is reported before the `self` test: the toast needs nothing of the sheet, so it
    // still appears when the sheet is gone.
    if (failure) {
        showToast(*failure);
        co_return false;
    }
    if (!self)
        co_return false;
    bill.photos = uploaded;
    if (!bill.bid)
        bill.bid = 1;
    // The signal goes first because show() reads the stored bill once the dialog answers.
    Q_EMIT saved(bill);
    closeZyDialog(this, 1);
    co_return true;
}

void ShoppingBillTemplateSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The coroutine runs on after its handle is dropped, and onSave() reports a failed upload
        // itself.
        QCoro::Task<bool> saving = onSave();
        Q_UNUSED(saving);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<BillBean>> ShoppingBillTemplateSheet::show(QWidget *context, BillBean bill,
                                                                     BillImageMixin &images)
{
    auto *sheet = new ShoppingBillTemplateSheet(std::move(bill), images);
    QPointer<ShoppingBillTemplateSheet> guard(sheet);
    auto saved = std::make_shared<std::optional<BillBean>>();
    QObject::connect(sheet, &ShoppingBillTemplateSheet::saved, sheet, [saved](const BillBean &kept) { *saved = kept; });
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("预设账单"));
    ZyDialogStyle style;
    style.bodyPadding = QMargins();
    options.contentDialogStyle = style;
    auto *confirm = new ZyTextButton(new QLabel(translate(QStringLiteral("确定"))), [guard] {
        if (guard) {
            QCoro::Task<bool> saving = guard->onSave();
            Q_UNUSED(saving);
        }
    });
    confirm->setObjectName(QStringLiteral("ShoppingTemplateConfirm"));
    options.actions = {confirm};
    const std::optional<QVariant> answer = co_await showZyDialog(context, sheet, std::move(options));
    if (!answer)
        co_return std::nullopt;
    co_return *saved;
}
