/*
 * Edits a copy of a bill in a form and hands the result back through the dialog. The constructor
 * loads the bill into BillTemplateMixin, whose row widgets edit formBill, while the remark lives
 * in a separate text controller until confirm() joins the two. confirm() closes the dialog with
 * the bill as its result, which show() is awaiting.
 */
#include "features/functions/installment/installment_bill_template_sheet.h"

#include "app/app_navigator.h"
#include "common/translation_service.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

InstallmentBillTemplateSheet::InstallmentBillTemplateSheet(BillBean bill, QWidget *parent)
    : QWidget(parent)
    , form_(new BillTemplateMixin(BillFormHost::installmentTemplate, this))
{
    setObjectName(QStringLiteral("installmentBillTemplateSheet"));
    // Only a bill that has a rid gets the date row; for others nullptr goes in its place in the
    // list.
    const bool booked = bill.rid.has_value();
    form_->remarkTextController.setText(bill.remark.value_or(QString()));
    // A copy is handed to the form, keeping its edits apart from `bill`.
    form_->formBill.replace(bill.copy());

    auto *column = bareColumn(this);
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 12);
    rows->setSpacing(0);
    rows->addWidget(BillTemplateMixin::collection({form_->typeWidget(this), form_->bookWidget(this),
                                                   form_->cashWidget(this),
                                                   booked ? form_->dateWidget(this) : nullptr,
                                                   form_->memberWidget(this), form_->payerWidget(this)}));
    rows->addWidget(
        BillTemplateMixin::collection({form_->tagWidget(this), form_->moreWidget(), form_->remarkWidget(this)}));
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
}

InstallmentBillTemplateSheet::~InstallmentBillTemplateSheet() = default;

BillBean InstallmentBillTemplateSheet::confirm()
{
    BillBean bill = form_->formBill.get().copy();
    // A bill without a book falls back to book 1, so the result always names one.
    if (!bill.bid)
        bill.bid = 1;
    // The remark is always set: a cleared field gives an empty text, not an absent value.
    bill.remark = form_->remarkTextController.text();
    closeZyDialog(this, QVariant::fromValue(bill));
    return bill;
}

QCoro::Task<std::optional<BillBean>> InstallmentBillTemplateSheet::show(QWidget *context, BillBean bill, QString title)
{
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return std::nullopt;
    auto *sheet = new InstallmentBillTemplateSheet(std::move(bill));
    ZyDialogOptions options;
    options.title = title.isEmpty() ? translate(QStringLiteral("分期账单模板")) : title;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // The action belongs to the dialog, so it must not assume the sheet still exists when it is
    // tapped.
    QPointer<InstallmentBillTemplateSheet> guard(sheet);
    options.actions.append(formDialogAction(AppIcon::check, QStringLiteral("installmentTemplateConfirm"),
                                            translate(QStringLiteral("确定")), [guard] {
                                                if (guard)
                                                    guard->confirm();
                                            }));
    const std::optional<QVariant> result = co_await showZyDialog(over, sheet, options);
    // Closing the dialog without confirming gives no BillBean, and the caller gets nullopt rather
    // than the unedited bill.
    if (!result || !result->canConvert<BillBean>())
        co_return std::nullopt;
    co_return result->value<BillBean>();
}
