/*
 * Edits a copy of a bill in a form and hands that copy back through the dialog that shows it.
 * `show` opens the sheet and waits; the confirm button runs `confirm`, which closes the dialog
 * with `result`, and `show` turns that answer back into a bill. The back button closes without a
 * value, which reaches the caller as nullopt. The bill in the form and the text of the remark
 * field stay apart until `result` joins them, so the form's bill alone can hold an outdated
 * remark.
 */
#include "widgets/sheet/system_bill_edit_sheet.h"

#include "common/translation_service.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QLabel>
#include <QVBoxLayout>

SystemBillEditSheet::SystemBillEditSheet(const BillBean &bill, bool showMember, bool showPayer, QWidget *parent)
    : QWidget(parent)
    , form_(new BillTemplateMixin(BillFormHost::systemBillEdit, this))
{
    setObjectName(QStringLiteral("systemBillEditSheet"));
    form_->formBill.replace(bill.copy());
    // A bill without a remark starts with an empty field, so confirming it untouched gives back an
    // empty remark, not a missing one.
    form_->remarkTextController.setText(bill.remark.value_or(QString()));

    auto *column = bareColumn(this);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("编辑"));
    auto *close = new ZyBackButton([this] { closeZyDialog(this); });
    close->setObjectName(QStringLiteral("systemBillEditClose"));
    bar.leading = close;
    auto *confirmButton = new ZyTextButton(new QLabel(translate(QStringLiteral("确定"))), [this] { confirm(); });
    confirmButton->setObjectName(QStringLiteral("systemBillEditConfirm"));
    bar.trailing = confirmButton;
    column->addWidget(new CustomCupertinoPageBar(bar));

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 10);
    rows->setSpacing(0);
    QList<QWidget *> first {form_->typeWidget(this), form_->bookWidget(this)};
    // Amount and discount join the first card only for a transfer whose tid is 498; for other
    // bills neither can be changed here.
    if (bill.income == BillKind::transfer && bill.tid == 498) {
        first.append(form_->amountWidget(this));
        first.append(form_->discountWidget());
    }
    first.append(form_->dateWidget(this));
    if (showMember)
        first.append(form_->memberWidget(this));
    if (showPayer)
        first.append(form_->payerWidget(this));
    rows->addWidget(BillTemplateMixin::collection(first));
    rows->addWidget(BillTemplateMixin::collection(
        {form_->tagWidget(this), form_->moreWidget(), form_->photoWidget(this), form_->remarkWidget(this)}));
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);
}

SystemBillEditSheet::~SystemBillEditSheet() = default;

QCoro::Task<std::optional<BillBean>> SystemBillEditSheet::show(QWidget *context, BillBean bill, bool showMember,
                                                               bool showPayer)
{
    ZyDialogOptions options;
    options.showHeader = false;
    const std::optional<QVariant> answer
        = co_await showZyDialog(context, new SystemBillEditSheet(bill, showMember, showPayer), options);
    // A dismissed dialog may give no answer or one that holds no bill; both count as cancelled.
    if (!answer || !answer->canConvert<BillBean>())
        co_return std::nullopt;
    co_return answer->value<BillBean>();
}

BillBean SystemBillEditSheet::result() const
{
    BillBean edited = form_->formBill.get();
    if (!edited.bid)
        edited.bid = 1;
    edited.remark = form_->remarkTextController.text();
    return edited;
}

void SystemBillEditSheet::confirm()
{
    closeZyDialog(this, QVariant::fromValue(result()));
}
