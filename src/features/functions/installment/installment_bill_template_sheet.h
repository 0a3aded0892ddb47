#pragma once

#include "core/db/beans/bill_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BillTemplateMixin;

// The template bill of a plan, or one booked period bill: type, book,
// account, members, payer, tags, the more row and the remark. It returns the
// edited bill; the caller stores it.
class InstallmentBillTemplateSheet : public QWidget
{
    Q_OBJECT
public:
    explicit InstallmentBillTemplateSheet(BillBean bill, QWidget *parent = nullptr);
    ~InstallmentBillTemplateSheet() override;

    // A dialog titled `title` ("分期账单模板" when empty) with "确定".
    static QCoro::Task<std::optional<BillBean>> show(QWidget *context, BillBean bill, QString title = QString());

    BillTemplateMixin &form() const { return *form_; }
    // The form bill with book 1 when it has none and the remark as typed
    // (empty kept); closes the dialog with it.
    BillBean confirm();

private:
    BillTemplateMixin *form_;
};
